// Settings → Diagnostics: the log path, the usage report, developer mode and
// the factory reset it unlocks.
import { $ } from "./dom.js";
import { bridge, invoke, pickFolder } from "./bridge.js";
import { reflectDevBanner, setStatus } from "./frame.js";
import { devModeOn, record, setDevMode } from "./usage.js";
import { guardSwitch } from "./settings.js";

const LOG_NOTE = "Logs never contain document text, only counts and shapes.";
let logPath = "";

export function loadLogPath() {
  invoke("log_path").then(
    (path) => {
      if (typeof path !== "string" || !path) return;
      logPath = path;
      $("logState").textContent = `${LOG_NOTE} ${path}`;
    },
    () => {},
  );
}

async function copyLogPath() {
  if (!logPath) return;
  try {
    await bridge().clipboard.writeText(logPath);
    setStatus("Log path copied.", "success");
  } catch {
    setStatus("Couldn't copy the log path.", "error");
  }
}

async function exportReport() {
  try {
    const dest = await pickFolder("Choose a folder for the usage report");
    if (!dest) return;
    // The default report never holds the trace: it contains the real text the user masked.
    let reply = await invoke("export_report", { dest, includeTraces: false });
    if (reply?.tracePresent === true) {
      const include = await bridge()
        .dialog.ask(
          "A developer trace exists on this device. It contains the actual text you anonymized and restored — real personal data.\n\n" +
            "The report just saved does NOT include it. Add the trace to the export?",
          {
            title: "Include the developer trace?",
            kind: "warning",
            okLabel: "Include it",
            cancelLabel: "Leave it out",
          },
        )
        .catch(() => false);
      if (include === true) reply = await invoke("export_report", { dest, includeTraces: true });
    }
    const n = Array.isArray(reply?.files) ? reply.files.length : 0;
    const withTrace = reply?.tracesIncluded === true;
    const exported = `Exported ${n} file(s) → ${reply?.dir ?? dest}${withTrace ? " (includes the developer trace — contains real text)" : ""}`;
    // A file that could not be put in place is named with the reason, never left out in silence.
    const skipped = Array.isArray(reply?.skipped) ? reply.skipped : [];
    if (skipped.length) {
      const why = skipped.map((s) => `${s?.file}: ${s?.reason}`).join("; ");
      setStatus(`${exported}. Not written: ${why}.`, "error");
    } else {
      setStatus(exported, withTrace ? "working" : "success");
    }
  } catch (e) {
    setStatus(`Export failed: ${e}`, "error");
  }
}

async function setDev(enabled) {
  try {
    await invoke("set_dev_mode", { enabled });
    setDevMode(enabled);
    reflectDev();
    if (enabled) setStatus("Developer mode ON. Full document content is being logged locally for analysis.", "working");
    else setStatus("Developer mode off. Only anonymous metrics are logged.", "success");
    record({ op: "settingChange", setting: "devMode", value: enabled });
  } catch (e) {
    setDevMode(false);
    reflectDev();
    setStatus(`Couldn't toggle developer mode: ${e}`, "error");
  }
}

/** Paints developer mode wherever it shows: the bar over the window and this group's rows. */
export function reflectDev() {
  reflectDevBanner(devModeOn());
  reflectDevControls(devModeOn());
}

function reflectDevControls(on) {
  $("devToggle").checked = on;
  $("resetRow").hidden = !on;
  // An open reset card must not outlive the gate that revealed it.
  if (!on) $("resetConfirm").hidden = true;
}

async function factoryReset() {
  const includeModels = $("resetModels").checked;
  $("resetConfirm").hidden = true;
  setStatus("Resetting to factory state…", "working");
  try {
    await invoke("factory_reset", { includeModels });
    // Onboarding completion lives in local storage and only the page can clear it.
    try {
      window.localStorage.clear();
    } catch {
      /* nothing stored then */
    }
    setStatus("Reset complete. Relaunching…", "success");
    await invoke("relaunch_after_update");
  } catch (e) {
    setStatus(`Reset failed: ${e}`, "error");
  }
}

export function wireDiagnosticsGroup() {
  $("copyLog").addEventListener("click", copyLogPath);
  $("exportReport").addEventListener("click", exportReport);
  guardSwitch({
    toggle: $("devToggle"),
    card: $("devConfirm"),
    cancel: $("devCancel"),
    enable: $("devEnable"),
    apply: setDev,
  });
  $("resetBtn").addEventListener("click", () => {
    $("resetModels").checked = false;
    $("resetConfirm").hidden = false;
    $("resetCancel").focus();
  });
  $("resetCancel").addEventListener("click", () => {
    $("resetConfirm").hidden = true;
    $("resetBtn").focus();
  });
  $("resetGo").addEventListener("click", factoryReset);
  reflectDevControls(devModeOn());
}
