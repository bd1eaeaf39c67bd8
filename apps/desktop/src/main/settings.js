// The Settings view's frame: five groups behind sub-tabs, the open one
// remembered across launches. The groups' rows live in their own modules.
import { $, storageGet, storageSet, showTab, wireArrowKeys } from "./dom.js";

const GROUPS = ["detection", "data", "connect", "app", "diagnostics"];
const TABS = GROUPS.map((g) => `stab-${g}`);

function selectSettingsGroup(group) {
  const chosen = GROUPS.includes(group) && $(`stab-${group}`) ? group : "detection";
  showTab(TABS, `stab-${chosen}`);
  storageSet("oskra.settingsTab", chosen);
  return chosen;
}

export function wireSettingsFrame() {
  for (const g of GROUPS) {
    $(`stab-${g}`).addEventListener("click", () => {
      selectSettingsGroup(g);
      $("panel-settings").scrollTop = 0;
    });
  }
  // The keys switch without scrolling, unlike a click.
  wireArrowKeys(TABS, (tabId) => selectSettingsGroup(tabId.slice("stab-".length)));
  selectSettingsGroup(storageGet("oskra.settingsTab"));
}

/** Marks the one step of a segmented choice whose `attr` equals value. */
export function paintChoice(seg, attr, value) {
  for (const step of seg.querySelectorAll(`[${attr}]`)) {
    const on = step.getAttribute(attr) === value;
    step.classList.toggle("is-selected", on);
    step.setAttribute("aria-pressed", on ? "true" : "false");
  }
}

/** Calls fn with the value of the step clicked inside a segmented choice. */
export function onChoice(seg, attr, fn) {
  seg.addEventListener("click", (e) => {
    const step = e.target.closest(`[${attr}]`);
    if (!step || !seg.contains(step) || step.disabled) return;
    fn(step.getAttribute(attr), step);
  });
}

/**
 * A switch that can hurt the user only turns on through its confirmation
 * card (`asking` runs as the card opens); turning it off needs no
 * confirmation of the card's.
 */
export function guardSwitch({ toggle, card, cancel, enable, apply, asking = () => {} }) {
  toggle.addEventListener("change", () => {
    if (toggle.checked) {
      toggle.checked = false;
      asking();
      card.hidden = false;
      enable.focus();
    } else {
      card.hidden = true;
      apply(false);
    }
  });
  cancel.addEventListener("click", () => {
    card.hidden = true;
    toggle.focus();
  });
  enable.addEventListener("click", () => {
    card.hidden = true;
    apply(true);
  });
}
