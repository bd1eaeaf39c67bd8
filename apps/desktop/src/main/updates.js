// Updates: when to look, the question, the bar while the update downloads and installs, and the
// relaunch. The shell's updater plug-in does the network work and checks every package's signature.
import { $, storageGet, storageSet } from "./dom.js";
import { bridge, invoke } from "./bridge.js";
import { setStatus } from "./frame.js";
import { record } from "./usage.js";
import { paintChoice, onChoice } from "./settings.js";
import {
  UPDATE_MODES,
  errorText,
  launchCheckDue,
  lastCheckLabel as label,
  storedCheckTime,
  updateProgress,
  updateQuestion,
} from "./logic/updates.js";

const LAST_CHECK = "oskra.lastUpdateCheck";

let mode = "launch";
let updating = false;

function lastCheckLabel() {
  return label(storedCheckTime(storageGet(LAST_CHECK)));
}

export function renderUpdateMode() {
  const seg = $("updateSeg");
  if (seg) paintChoice(seg, "data-update", mode);
  const state = $("updateState");
  if (state) state.textContent = lastCheckLabel();
}

export function setUpdateMode(next) {
  mode = next;
  renderUpdateMode();
}

async function chooseMode(next) {
  if (!UPDATE_MODES.includes(next) || next === mode) return;
  try {
    await invoke("set_update_check", { mode: next });
  } catch (e) {
    setStatus(`Couldn't change the update setting: ${e}`, "error");
    return;
  }
  setUpdateMode(next);
  record({ op: "settingChange", setting: "updateCheck", value: next });
}

function fill() {
  return $("updateBar_fill");
}

function indeterminate() {
  fill().classList.add("indeterminate");
  fill().style.transform = "";
}

function showUpdateBar(title) {
  $("updateTitle").textContent = title;
  $("updateMsg").textContent = "Starting…";
  indeterminate();
  $("updateBar").hidden = false;
}

function setUpdateProgress(got, total) {
  const { scale, message } = updateProgress(got, total);
  if (scale === null) indeterminate();
  else {
    fill().classList.remove("indeterminate");
    fill().style.transform = `scaleX(${scale})`;
  }
  $("updateMsg").textContent = message;
}

function hideUpdateBar() {
  $("updateBar").hidden = true;
  fill().classList.remove("indeterminate");
  fill().style.transform = "";
}

function message(text, title, kind) {
  return bridge()
    .dialog.message(text, { title, kind })
    .catch(() => {});
}

/** Downloads, installs and restarts; true once the restart is under way. */
async function install(offer) {
  const downloading = `Downloading Oskra ${offer.version}…`;
  showUpdateBar(downloading);
  setStatus(downloading, "working");
  let total = 0;
  let got = 0;
  const onEvent = (e) => {
    if (e?.event === "Started") {
      total = Number(e.data?.contentLength) || 0;
      setUpdateProgress(0, total);
    } else if (e?.event === "Progress") {
      got += Number(e.data?.chunkLength) || 0;
      setUpdateProgress(got, total);
    } else if (e?.event === "Finished") {
      $("updateTitle").textContent = "Installing update…";
      fill().classList.remove("indeterminate");
      fill().style.transform = "scaleX(1)";
      $("updateMsg").textContent = "Verifying and installing…";
      setStatus("Installing update…", "working");
    }
  };
  try {
    await bridge().updater.downloadAndInstall(onEvent);
  } catch (e) {
    console.error("[oskra-desktop] update install failed:", e);
    hideUpdateBar();
    setStatus("Update failed.", "error");
    await message(`Update failed: ${errorText(e)}`, "Update failed", "error");
    return false;
  }
  $("updateTitle").textContent = "Restarting Oskra…";
  setStatus("Restarting…", "working");
  try {
    await invoke("relaunch_after_update");
    return true;
  } catch (e) {
    console.error("[oskra-desktop] relaunch failed:", e);
    hideUpdateBar();
    await message("Update installed. Please reopen Oskra from Applications.", "Update installed", "info");
    return false;
  }
}

export async function checkForUpdates({ manual }) {
  if (updating) {
    if (manual) setStatus("An update is already in progress.", "working");
    return;
  }
  updating = true;
  // Left set once the restart is under way: this page is about to go.
  let restarting = false;
  try {
    storageSet(LAST_CHECK, String(Date.now()));
    renderUpdateMode();
    if (manual) setStatus("Checking for updates…", "working");

    let offer;
    try {
      offer = await bridge().updater.check();
    } catch (e) {
      console.error("[oskra-desktop] update check failed:", e);
      if (manual) {
        setStatus("Couldn't check for updates.", "error");
        await message(`Couldn't reach the update server.\n\n${errorText(e)}`, "Update check failed", "error");
      }
      return;
    }
    if (!offer) {
      if (manual) {
        setStatus("Oskra is up to date.", "success");
        await message("You're on the latest version (current).", "You're up to date", "info");
      }
      return;
    }
    let yes = false;
    try {
      yes = await bridge().dialog.ask(updateQuestion(offer), {
        title: "Update available",
        kind: "info",
        okLabel: "Update",
        cancelLabel: "Later",
      });
    } catch {
      /* a box that cannot be shown is a "Later" */
    }
    if (yes === true) restarting = await install(offer);
  } finally {
    if (!restarting) updating = false;
  }
}

export function maybeCheckOnLaunch() {
  if (launchCheckDue(mode, storedCheckTime(storageGet(LAST_CHECK)), Date.now())) checkForUpdates({ manual: false });
}

export function wireUpdates() {
  const seg = $("updateSeg");
  if (seg) onChoice(seg, "data-update", chooseMode);
  $("checkUpdateNow")?.addEventListener("click", () => checkForUpdates({ manual: true }));
  renderUpdateMode();
}
