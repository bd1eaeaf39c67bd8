// What every view stands on: theme, platform class, status line, tabs, header
// dragging, the engine badge and the developer bar.
import { $, h, icon, storageGet, showTab, wireArrowKeys } from "./dom.js";
import { bridge } from "./bridge.js";
import { notify } from "./notices.js";
import { themePin, badgeLook, problemLine } from "./logic/labels.js";

export function applyTheme(stored) {
  const root = document.documentElement;
  const pin = themePin(stored);
  if (pin) {
    root.setAttribute("data-theme", pin);
    root.style.colorScheme = pin;
  } else {
    root.removeAttribute("data-theme");
    root.style.colorScheme = "light dark";
  }
}

export function applyStoredTheme() {
  applyTheme(storageGet("oskra.theme"));
}

export function applyPlatformClass() {
  const win = /Windows/.test(navigator.userAgent);
  document.documentElement.classList.add(win ? "win" : "mac");
}

const STATUS_ICON = { success: "i-check", error: "i-alert", working: "i-download", "": "i-shield" };

export function setStatus(message, kind = "") {
  const line = $("status");
  if (!line) return;
  line.className = kind ? `status ${kind}` : "status";
  line.replaceChildren(icon(STATUS_ICON[kind] ?? "i-shield"), h("span", { text: String(message) }));
}

const TABS = ["tab-text", "tab-files", "tab-dash", "tab-audit", "tab-settings"];

export function selectTab(id) {
  showTab(TABS, id);
}

function openTab(id) {
  selectTab(id);
  notify("tab-opened", id);
}

export function wireTabs() {
  for (const id of TABS) $(id).addEventListener("click", () => openTab(id));
  wireArrowKeys(TABS, openTab);
}

const CONTROL = 'button, a, input, [role="tab"], [role="button"]';

export function wireHeaderDrag() {
  const header = $("header");
  header.addEventListener("mousedown", (e) => {
    if (e.button !== 0 || e.detail > 1 || e.target.closest(CONTROL)) return;
    bridge()
      .window.startDragging()
      .catch(() => {});
  });
  header.addEventListener("dblclick", (e) => {
    if (e.target.closest(CONTROL)) return;
    bridge()
      .window.toggleMaximize()
      .catch(() => {});
  });
}

export function setBadge(reply) {
  const look = badgeLook(reply);
  const badge = $("tierBadge");
  badge.className = look.cls;
  $("tierText").textContent = look.text;
  badge.title = problemLine(reply);
}

export function reflectDevBanner(devMode) {
  $("devBanner").hidden = !devMode;
}
