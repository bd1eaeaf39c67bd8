// Settings → App: the theme pin and where the application lives.
import { $, storageGet, storageSet } from "./dom.js";
import { invoke } from "./bridge.js";
import { applyTheme, setStatus } from "./frame.js";
import { record } from "./usage.js";
import { themePin } from "./logic/labels.js";
import { paintChoice, onChoice } from "./settings.js";

// Held here too, so a storage that refuses writes still shows the choice made.
let theme = themePin(storageGet("oskra.theme")) ?? "system";
// `menubarOnly` as the native side last confirmed it.
let menubarOnly = false;

function renderTheme() {
  paintChoice($("themeSeg"), "data-theme-choice", theme);
}

/** The presence the settings reply gives, painted. */
export function setPresence(onlyMenubar) {
  menubarOnly = onlyMenubar;
  renderPresence();
}

export function renderPresence() {
  paintChoice($("presenceSeg"), "data-presence", menubarOnly ? "menubar" : "both");
}

function chooseTheme(choice) {
  theme = choice;
  storageSet("oskra.theme", choice);
  applyTheme(choice);
  renderTheme();
  setStatus(choice === "system" ? "Theme follows your system appearance." : `Theme pinned to ${choice}.`, "success");
  record({ op: "settingChange", setting: "theme", value: choice });
}

async function choosePresence(choice) {
  const enabled = choice === "menubar";
  if (enabled === menubarOnly) return;
  try {
    await invoke("set_menubar_only", { enabled });
    menubarOnly = enabled;
    renderPresence();
    setStatus(
      enabled
        ? "Oskra now lives in the menu bar only. Click the menu bar icon to open it."
        : "Oskra shows in the Dock and the menu bar.",
      "success",
    );
    record({ op: "settingChange", setting: "menubarOnly", value: enabled });
  } catch (e) {
    setStatus(`Couldn't change where Oskra lives: ${e}`, "error");
  }
}

export function wireAppGroup() {
  onChoice($("themeSeg"), "data-theme-choice", chooseTheme);
  onChoice($("presenceSeg"), "data-presence", choosePresence);
  renderTheme();
  renderPresence();
}
