// What every view stands on: theme, platform class, status line, usage rows,
// tabs, header dragging, the drop veil and the engine badge.
import { $, h, icon, storageGet, showTab, wireArrowKeys } from "./dom.js";
import { bridge, invoke } from "./bridge.js";
import { S, hooks } from "./state.js";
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

export function newId() {
  if (globalThis.crypto?.randomUUID) return crypto.randomUUID();
  return `${Date.now()}-${Math.random().toString(16).slice(2)}`;
}

export const session = newId();

const STATUS_ICON = { success: "i-check", error: "i-alert", working: "i-download", "": "i-shield" };

export function setStatus(message, kind = "") {
  const line = $("status");
  if (!line) return;
  line.className = kind ? `status ${kind}` : "status";
  line.replaceChildren(icon(STATUS_ICON[kind] ?? "i-shield"), h("span", { text: String(message) }));
}

/** One local usage row; never fails, callers fire and carry on. */
export async function record(metrics, trace) {
  try {
    const eventId = newId();
    const tier = typeof S.lastStatus?.tier === "string" ? S.lastStatus.tier : "";
    const row = { eventId, session, ...metrics, tier, pseudoMode: S.pseudoMode, persist: S.persistMappings };
    const traceRow = S.devMode && trace ? { eventId, session, ...trace } : null;
    await invoke("record_event", { metrics: row, trace: traceRow });
  } catch {
    // Telemetry never interrupts an operation.
  }
}

const TABS = ["tab-text", "tab-files", "tab-dash", "tab-audit", "tab-settings"];

export function selectTab(id) {
  showTab(TABS, id);
}

function openTab(id) {
  selectTab(id);
  if (id === "tab-dash") hooks.refreshProtection();
  if (id === "tab-audit") hooks.openAudit();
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

export function reflectDevBanner() {
  $("devBanner").hidden = !S.devMode;
}

function code(text) {
  return h("code", { text });
}

function paintVeil() {
  const mode = hooks.filesMode();
  const title = $("dropTitle");
  const sub = $("dropSub");
  if (mode === "burn") {
    title.textContent = "Drop to redact permanently";
    sub.replaceChildren("pdf · png · jpg · webp · cannot be undone");
  } else if (mode === "unmask") {
    title.textContent = "Drop to restore";
    sub.replaceChildren("a ", code(".masked.md"), " file → ", code(".unmasked.md"));
  } else {
    title.textContent = "Drop to anonymize";
    sub.replaceChildren("pdf · docx · md · txt · csv · rtf → ", code(".masked.md"));
  }
}

export function wireDropVeil() {
  const veil = $("dropveil");
  const app = $("app");
  const hide = () => {
    veil.hidden = true;
    hooks.setDropHover(false);
  };
  return bridge().onDragDrop((ev) => {
    const type = ev?.type;
    if (type === "enter" || type === "over") {
      if (app.hidden) return;
      paintVeil();
      veil.hidden = false;
      hooks.setDropHover(true);
    } else if (type === "leave") {
      hide();
    } else if (type === "drop") {
      hide();
      const paths = Array.isArray(ev.paths) ? ev.paths.filter((p) => typeof p === "string" && p) : [];
      if (!paths.length) return;
      if (!app.hidden) selectTab("tab-files");
      for (const p of paths) hooks.handlePath(p);
    }
  });
}
