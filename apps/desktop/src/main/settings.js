// The Settings view's frame: five groups behind sub-tabs, the open one
// remembered across launches. The groups' rows live in their own modules.
import { $, storageGet, storageSet } from "./dom.js";

const GROUPS = ["detection", "data", "connect", "app", "diagnostics"];
const subtab = (group) => $(`stab-${group}`);

export function selectSettingsGroup(group) {
  const chosen = GROUPS.includes(group) && subtab(group) ? group : "detection";
  for (const g of GROUPS) {
    const tab = subtab(g);
    if (!tab) continue;
    const on = g === chosen;
    tab.setAttribute("aria-selected", on ? "true" : "false");
    tab.tabIndex = on ? 0 : -1;
    const panel = $(tab.getAttribute("aria-controls"));
    if (panel) panel.hidden = !on;
  }
  storageSet("oskra.settingsTab", chosen);
  return chosen;
}

export function wireSettingsFrame() {
  for (const g of GROUPS) {
    const tab = subtab(g);
    tab.addEventListener("click", () => {
      selectSettingsGroup(g);
      $("panel-settings").scrollTop = 0;
    });
    tab.addEventListener("keydown", (e) => {
      if (e.key !== "ArrowLeft" && e.key !== "ArrowRight") return;
      e.preventDefault();
      const i = GROUPS.indexOf(g);
      const next = GROUPS[(i + (e.key === "ArrowRight" ? 1 : GROUPS.length - 1)) % GROUPS.length];
      selectSettingsGroup(next);
      subtab(next).focus({ preventScroll: true });
    });
  }
  selectSettingsGroup(storageGet("oskra.settingsTab"));
}
