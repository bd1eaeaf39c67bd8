// The two download panels (onboarding's and Settings') and the one download at a time that the
// model download and the two top-ups of Settings share.
import { $ } from "./dom.js";
import { progressPercent } from "./logic/labels.js";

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
