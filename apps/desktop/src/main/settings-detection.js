// Settings → Detection: the engine row with the full-model download, the OCR
// language top-up, the source-file model, the detection intensity and the
// countries whose national-ID formats are detected.
import { $, h } from "./dom.js";
import { invoke } from "./bridge.js";
import { notify, onNotice } from "./notices.js";
import { setStatus } from "./frame.js";
import { record } from "./usage.js";
import {
  cancelDlDismiss,
  claimDownload,
  dismissDlPanelsSoon,
  downloadRunning,
  fullInstalled,
  panels,
  releaseDownload,
  resetBar,
  setBar,
  startModelDownload,
  stopBar,
} from "./downloads.js";
import { lastStatus } from "./readiness.js";
import { paintChoice, onChoice } from "./settings.js";

const AVAILABLE_COUNTRIES = [
  ["ES", "Spain"],
  ["US", "United States"],
  ["GB", "United Kingdom"],
  ["FR", "France"],
  ["DE", "Germany"],
  ["TR", "Türkiye"],
  ["IT", "Italy"],
  ["ZA", "South Africa"],
  ["NG", "Nigeria"],
  ["KE", "Kenya"],
];

// `fullReady` of the last settings reply.
let fullReady = false;

const plural = (n, word) => `${n} ${word}${n === 1 ? "" : "s"}`;

function engineText(status) {
  if (fullInstalled(status))
    return "Full: local AI model plus OCR. Detects names, addresses and organizations on top of structured identifiers.";
  if (status?.modelInstalled === true)
    return "Full: local AI model. OCR for scans and images is not installed yet: download again to add it (files already here are only checked).";
  if (status?.modelDamaged === true && !downloadRunning())
    return "The full model's files no longer match what was downloaded, so it is not used. Download it again to repair it.";
  return "Lite: regex rules only (emails, phones, IDs). Download the full AI model to also catch names and addresses.";
}

function paintEngine(status) {
  const installed = fullInstalled(status);
  $("engineFullPill").hidden = !installed;
  $("dl").hidden = installed || downloadRunning();
  $("engineState").textContent = engineText(status);
  refreshOcrLangs();
}

async function refreshOcrLangs() {
  const row = $("ocrLangRow");
  if (lastStatus()?.modelInstalled !== true) {
    row.hidden = true;
    return;
  }
  let missing;
  try {
    missing = await invoke("ocr_lang_status");
  } catch {
    row.hidden = true;
    return;
  }
  if (!Array.isArray(missing) || missing.length === 0) {
    row.hidden = true;
    return;
  }
  $("ocrLangState").textContent = `${plural(missing.length, "language pack")} available (${missing.join(", ")}).`;
  row.hidden = false;
}

// The Settings panel alone, for the two top-ups; the model download feeds both panels.
function openPanel(title) {
  cancelDlDismiss();
  const p = panels().find((x) => x.panel.id === "dlPanel2");
  p.panel.hidden = false;
  p.title.textContent = title;
  resetBar(p.bar);
  return p;
}

// One top-up at a time, and never beside the model download.
async function topUp({ button, title, working, op, call, done, failPrefix, after }) {
  if (!claimDownload()) return;
  button.disabled = true;
  const p = openPanel(title);
  setStatus(working, "working");
  const started = performance.now();
  record({ op, phase: "start" });
  try {
    const reply = await invoke(call);
    setBar(p.bar, 1);
    const [msg, status] = done(reply);
    p.msg.textContent = msg;
    setStatus(status, "success");
    dismissDlPanelsSoon();
    record({ op, phase: "done", ok: true, ms: Math.round(performance.now() - started) });
  } catch (e) {
    stopBar(p.bar);
    p.msg.textContent = `${failPrefix}${e}`;
    setStatus(`${failPrefix}${e}`, "error");
    record({ op, phase: "done", ok: false, ms: Math.round(performance.now() - started), error: String(e) });
  } finally {
    releaseDownload();
    button.disabled = false;
    await after();
  }
}

function topupOcrLangs() {
  return topUp({
    button: $("ocrTopup"),
    title: "Updating OCR languages…",
    working: "Downloading OCR language packs…",
    op: "ocrLangTopup",
    call: "topup_ocr_langs",
    done: (n) => [`Added ${plural(Number(n) || 0, "language pack")}.`, "OCR languages updated."],
    failPrefix: "Language update failed: ",
    after: refreshOcrLangs,
  });
}

function addPfModel() {
  return topUp({
    button: $("pfAddBtn"),
    title: "Downloading source-file model (~1.7 GB)…",
    working: "Downloading the source-file model…",
    op: "pfDownload",
    call: "download_pf_model",
    done: () => ["Source-file model added.", "Source-file model added."],
    failPrefix: "Source-file model download failed: ",
    // The command restarts the service, so the page reads what is in force now.
    after: () => invoke("get_settings").then(renderIntensity, () => {}),
  });
}

function intensityHint(requested, effective, pf) {
  if (requested === "maximum" && !fullReady)
    return "Maximum needs the full model. Running at High until it's installed.";
  if (effective !== requested) return `Running at ${effective} (model not ready for ${requested}).`;
  if (effective === "maximum" && pf)
    return "Strongest protection, lowest leak. Documents run on the full model, source files on a faster one built for code.";
  if (effective === "maximum")
    return "Strongest protection, lowest leak. Everything runs on the full model. Add the source-file model below to speed up code.";
  if (effective === "high")
    return "Regex plus on-device AI. Fast, but lighter protection (~1% residual leak, up to 2.6% on Catalan). Choose Maximum for the lowest leak.";
  return "Pattern rules only (emails, IDs, cards). Instant, no AI, lightest protection.";
}

function renderIntensity(reply) {
  const s = reply && typeof reply === "object" ? reply : {};
  const requested = s.intensity ?? "high";
  const effective = s.effectiveIntensity ?? requested;
  fullReady = s.fullReady === true;
  const pf = s.pfReady === true;
  $("pfRow").hidden = !(fullReady && !pf);
  notify("intensity", s);
  const seg = $("intensitySeg");
  paintChoice(seg, "data-level", requested);
  seg.querySelector('[data-level="maximum"]').disabled = !fullReady;
  $("intensityHint").textContent = intensityHint(requested, effective, pf);
}

async function chooseIntensity(level) {
  setStatus(`Switching to ${level} intensity…`, "working");
  try {
    await invoke("set_intensity", { level });
    const reply = await invoke("get_settings");
    renderIntensity(reply);
    record({ op: "settingChange", setting: "intensity", value: level });
    setStatus(`Detection intensity: ${reply?.effectiveIntensity ?? level}`, "success");
  } catch (e) {
    setStatus(`Couldn't change intensity: ${e}`, "error");
  }
}

let countriesPainted = false;

function renderCountries(saved) {
  countriesPainted = true;
  const list = Array.isArray(saved) ? saved : [];
  const checked = new Set(list.length ? list : AVAILABLE_COUNTRIES.map(([code]) => code));
  const grid = $("countryList");
  grid.replaceChildren(
    ...AVAILABLE_COUNTRIES.map(([code, name]) => {
      const box = h("input", { type: "checkbox", value: code });
      box.checked = checked.has(code);
      return h("label", { class: "country" }, box, h("span", { text: name }));
    }),
  );
}

async function countriesChanged() {
  const codes = [...$("countryList").querySelectorAll("input:checked")].map((b) => b.value);
  try {
    await invoke("set_countries", { countries: codes });
    setStatus(codes.length ? `Detecting IDs for: ${codes.join(", ")}` : "Detecting all countries", "success");
    record({ op: "settingChange", setting: "countries", value: codes.length });
  } catch (e) {
    setStatus(`Couldn't update countries: ${e}`, "error");
  }
}

export function wireDetectionGroup() {
  $("dl").addEventListener("click", () => startModelDownload("settings"));
  $("ocrTopup").addEventListener("click", topupOcrLangs);
  $("pfAddBtn").addEventListener("click", addPfModel);
  onChoice($("intensitySeg"), "data-level", chooseIntensity);
  $("countryList").addEventListener("change", countriesChanged);
  onNotice("status", paintEngine);
  onNotice("model-download", ({ phase }) => {
    // A failure offers the button again; after a success the engine row hides it.
    if (phase === "start") $("dl").disabled = true;
    else if (phase === "failed") $("dl").disabled = false;
    // Maximum can be chosen now: the intensity row and the Files view's redaction gate read
    // what is installed from the settings.
    else if (phase === "done") invoke("get_settings").then(paintSettings, () => {});
  });
}

/**
 * Paints a settings reply: the intensity every time (boot, a finished download, the Files
 * view's own switch), the countries once, at boot.
 */
export function paintSettings(reply) {
  renderIntensity(reply);
  if (!countriesPainted) renderCountries(Array.isArray(reply?.countries) ? reply.countries : []);
}

/** What shows when the settings could not be read at boot. */
export function paintSettingsUnread() {
  renderIntensity({});
  renderCountries([]);
}
