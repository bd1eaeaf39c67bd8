// First run: welcome, engine choice, ready.
import { $, prefersReducedMotion, storageSet } from "./dom.js";
import { onNotice } from "./notices.js";
import { record } from "./usage.js";
import { paintToken, playSweep } from "./sweep.js";
import { lastStatus } from "./readiness.js";
import { applyPersist } from "./persist.js";
import { persistOn } from "./session-mapping.js";
import { fullInstalled, startModelDownload } from "./downloads.js";
import { startCoach } from "./coach.js";

const FULL_READY =
  "Full model is installed, so names, addresses and organizations are detected too. Paste text or drop a file to anonymize it.";
const FULL_DOWNLOADING =
  "The full models are downloading in the background. Oskra already masks emails, phones and ID numbers, and starts catching names and addresses as soon as the download finishes.";
const READY_TITLE = "You're all set.";

// The engine card chosen, for the completion row.
let onboardEngine = "full";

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

function gotoStep(n) {
  for (const step of document.querySelectorAll(".onboard-step")) step.hidden = Number(step.dataset.step) !== n;
  document.querySelectorAll(".rail-dot").forEach((dot, i) => dot.classList.toggle("active", i === n));
}

export function showApp() {
  $("onboarding").hidden = true;
  $("app").hidden = false;
  startCoach();
}

function enterApp() {
  storageSet("oskra.onboarded", "1");
  const choice = $("obPersist").checked;
  record({ op: "onboardComplete", engine: onboardEngine, persistChoice: choice });
  if (choice !== persistOn()) applyPersist(choice);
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
    onboardEngine = "lite";
    $("readyTitle").textContent = READY_TITLE;
    $("readyLede").textContent =
      "Running in Lite mode. Regex rules catch emails, phones and ID numbers. You can download the full AI model later from Settings.";
    gotoStep(2);
  });
  $("engineFull").addEventListener("click", () => {
    onboardEngine = "full";
    if (fullInstalled(lastStatus())) {
      paintReady("done");
      gotoStep(2);
      return;
    }
    $("engineFull").classList.add("is-selected");
    gotoStep(2);
    startModelDownload("onboard");
  });
  $("dlRetry").addEventListener("click", () => startModelDownload("onboard"));
  $("enterApp").addEventListener("click", enterApp);
  onNotice("model-download", ({ phase, origin }) => {
    if (origin !== "onboard") return;
    paintReady(phase === "start" ? "downloading" : phase);
    if (phase === "failed") $("engineFull").classList.remove("is-selected");
  });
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
