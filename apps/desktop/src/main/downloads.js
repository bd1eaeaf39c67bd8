// The model download that onboarding and Settings start, the two download panels (onboarding's
// and Settings') it feeds, and the one download at a time that it and the two top-ups of
// Settings share.
import { $ } from "./dom.js";
import { invoke } from "./bridge.js";
import { notify } from "./notices.js";
import { setStatus } from "./frame.js";
import { record } from "./usage.js";
import { refreshStatus } from "./readiness.js";
import { progressPercent } from "./logic/labels.js";

// The full engine is there: the document model and the OCR that comes with it. A download whose
// OCR stage failed leaves the model without OCR, and is offered again.
export function fullInstalled(status) {
  return status?.modelInstalled === true && status?.ocrInstalled !== false;
}

let running = false;

/** Whether a download of any kind runs. */
export function downloadRunning() {
  return running;
}

/** Takes the one download slot: false, and nothing taken, while another download runs. */
export function claimDownload() {
  if (running) return false;
  running = true;
  return true;
}

export function releaseDownload() {
  running = false;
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

/** The full model's download, from `origin` ("onboard" or "settings"); each step is told as a
 * "model-download" notice. Nothing starts while another download runs. */
export async function startModelDownload(origin) {
  if (!claimDownload()) return;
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
  } catch (e) {
    for (const p of panels()) {
      stopBar(p.bar);
      p.msg.textContent = `Download failed: ${e}`;
    }
    notify("model-download", { phase: "failed", origin });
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
    releaseDownload();
    refreshStatus();
  }
}
