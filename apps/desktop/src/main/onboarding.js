// First run: welcome, engine choice, ready; and the model download that
// onboarding and Settings share.
import { $, prefersReducedMotion, storageSet } from "./dom.js";
import { invoke } from "./bridge.js";
import { S } from "./state.js";
import { notify, onNotice } from "./notices.js";
import { record, setStatus } from "./frame.js";
import { progressPercent } from "./logic/labels.js";
import { paintToken, playSweep } from "./sweep.js";
import { refreshStatus } from "./readiness.js";
import { applyPersist } from "./persist.js";
import { startCoach } from "./coach.js";

const FULL_READY =
  "Full model is installed, so names, addresses and organizations are detected too. Paste text or drop a file to anonymize it.";
const FULL_DOWNLOADING =
  "The full models are downloading in the background. Oskra already masks emails, phones and ID numbers, and starts catching names and addresses as soon as the download finishes.";
const READY_TITLE = "You're all set.";

// The full engine is there: the document model and the OCR that comes with it. A download whose
// OCR stage failed leaves the model without OCR, and is offered again.
export function fullInstalled(status) {
  return status?.modelInstalled === true && status?.ocrInstalled !== false;
}

// The ready step while the onboarding download runs, after it succeeded, and after it failed:
// never "all set" beside a failure.
function paintReady(state) {
  const title = $("readyTitle");
  const lede = $("readyLede");
  $("dlRetry").hidden = state !== "failed";
  if (state === "failed") {
    title.textContent = "Ready, without the full model.";
    lede.textContent =
      "The full model could not be downloaded (the reason is below). Oskra works without it and already masks emails, phones and ID numbers. Retry below, or later from Settings → Detection.";
    return;
  }
  title.textContent = READY_TITLE;
  lede.textContent = state === "done" ? FULL_READY : FULL_DOWNLOADING;
}

export function gotoStep(n) {
  for (const step of document.querySelectorAll(".onboard-step")) step.hidden = Number(step.dataset.step) !== n;
  document.querySelectorAll(".rail-dot").forEach((dot, i) => dot.classList.toggle("active", i === n));
}

export function panels() {
  return [1, 2]
    .map((k) => {
      const s = k === 1 ? "" : "2";
      return { panel: $(`dlPanel${s}`), title: $(`dlTitle${s}`), bar: $(`dlBar${s}`), msg: $(`dlMsg${s}`) };
    })
    .filter((p) => p.panel);
}

// Empty and indeterminate, as every download starts.
export function resetBar(bar) {
  bar.dataset.scale = "0";
  bar.style.transform = "";
  bar.classList.add("indeterminate");
}

// A failed download leaves its bar where it got to, still: nothing moves over an error.
export function stopBar(bar) {
  setBar(bar, Number(bar.dataset.scale || 0));
}

export function setBar(bar, scale) {
  bar.classList.remove("indeterminate");
  bar.dataset.scale = String(scale);
  bar.style.transform = `scaleX(${scale})`;
}

export function setDlProgress(line) {
  const text = String(line);
  const pct = progressPercent(text);
  for (const p of panels()) {
    if (pct !== null) setBar(p.bar, Math.min(100, pct) / 100);
    else if (!Number(p.bar.dataset.scale || 0)) {
      p.bar.style.transform = "";
      p.bar.classList.add("indeterminate");
    }
    p.msg.textContent = text;
  }
}

let dismissTimer = null;
export function cancelDlDismiss() {
  clearTimeout(dismissTimer);
  dismissTimer = null;
}
export function dismissDlPanelsSoon() {
  cancelDlDismiss();
  dismissTimer = setTimeout(() => {
    for (const p of panels()) p.panel.hidden = true;
  }, 2600);
}

export async function startDownload(origin) {
  if (S.downloading) return;
  S.downloadOrigin = origin;
  S.downloading = true;
  if (origin === "onboard") paintReady("downloading");
  notify("model-download", { phase: "start", origin });
  cancelDlDismiss();
  for (const p of panels()) {
    p.panel.hidden = false;
    p.title.textContent = "Downloading models + OCR (~2.9 GB)…";
    resetBar(p.bar);
  }
  setStatus("Downloading the full model…", "working");
  const started = performance.now();
  record({ op: "modelDownload", phase: "start", origin });
  try {
    await invoke("download_model");
    record({ op: "modelDownload", phase: "done", origin, ok: true, ms: Math.round(performance.now() - started) });
    for (const p of panels()) {
      setBar(p.bar, 1);
      p.msg.textContent = "Installed. Switching to the full engine.";
    }
    setStatus("Full model installed.", "success");
    dismissDlPanelsSoon();
    notify("model-download", { phase: "done", origin });
    if (origin === "onboard") paintReady("done");
  } catch (e) {
    if (origin === "onboard") paintReady("failed");
    for (const p of panels()) {
      stopBar(p.bar);
      p.msg.textContent = `Download failed: ${e}`;
    }
    notify("model-download", { phase: "failed", origin });
    $("engineFull").classList.remove("is-selected");
    setStatus(`Download failed: ${e}`, "error");
    record({
      op: "modelDownload",
      phase: "done",
      origin,
      ok: false,
      ms: Math.round(performance.now() - started),
      error: String(e),
    });
  } finally {
    S.downloading = false;
    refreshStatus();
  }
}

export function showApp() {
  $("onboarding").hidden = true;
  $("app").hidden = false;
  startCoach();
}

export function enterApp() {
  storageSet("oskra.onboarded", "1");
  const choice = $("obPersist").checked;
  record({ op: "onboardComplete", engine: S.onboardEngine, persistChoice: choice });
  if (choice !== S.persistMappings) applyPersist(choice);
  showApp();
}

function startDemoLoop() {
  const line = $("demoLine");
  const toks = [...line.querySelectorAll(".tok")];
  if (prefersReducedMotion() || toks.length === 0) return;
  let masked = true;
  setInterval(() => {
    if ($("onboarding").hidden) return;
    masked = !masked;
    playSweep(line, 120);
    toks.forEach((tok, i) => {
      setTimeout(
        () => {
          const label = tok.querySelector(".tok-t");
          if (masked) paintToken(label, tok.dataset.token);
          else label.replaceChildren(tok.dataset.plain);
        },
        i * 120 + 310,
      );
    });
  }, 5200);
}

export function wireOnboarding() {
  for (const btn of document.querySelectorAll("[data-go]")) {
    btn.addEventListener("click", () => gotoStep(Number(btn.dataset.go)));
  }
  $("engineLite").addEventListener("click", () => {
    S.onboardEngine = "lite";
    $("readyTitle").textContent = READY_TITLE;
    $("readyLede").textContent =
      "Running in Lite mode. Regex rules catch emails, phones and ID numbers. You can download the full AI model later from Settings.";
    gotoStep(2);
  });
  $("engineFull").addEventListener("click", () => {
    S.onboardEngine = "full";
    if (fullInstalled(S.lastStatus)) {
      paintReady("done");
      gotoStep(2);
      return;
    }
    $("engineFull").classList.add("is-selected");
    gotoStep(2);
    startDownload("onboard");
  });
  $("dlRetry").addEventListener("click", () => startDownload("onboard"));
  $("enterApp").addEventListener("click", enterApp);
  onNotice("persist", (on) => {
    $("obPersist").checked = on;
  });
}

export function showOnboarding() {
  $("app").hidden = true;
  $("onboarding").hidden = false;
  gotoStep(0);
  startDemoLoop();
}
