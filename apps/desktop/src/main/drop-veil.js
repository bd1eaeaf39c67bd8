// The drop veil: a file dragged over the window is announced in the words of the Files view's
// mode, and a drop hands every path to that view wherever the user dropped it.
import { $, h } from "./dom.js";
import { bridge } from "./bridge.js";
import { selectTab } from "./frame.js";
import { fileMode, handlePath, setDropHover } from "./files.js";

function code(text) {
  return h("code", { text });
}

function paintVeil() {
  const mode = fileMode();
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
    setDropHover(false);
  };
  return bridge().onDragDrop((ev) => {
    const type = ev?.type;
    if (type === "enter" || type === "over") {
      if (app.hidden) return;
      paintVeil();
      veil.hidden = false;
      setDropHover(true);
    } else if (type === "leave") {
      hide();
    } else if (type === "drop") {
      hide();
      const paths = Array.isArray(ev.paths) ? ev.paths.filter((p) => typeof p === "string" && p) : [];
      if (!paths.length) return;
      if (!app.hidden) selectTab("tab-files");
      for (const p of paths) handlePath(p);
    }
  });
}
