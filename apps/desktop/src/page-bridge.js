// Defines window.oskra, the pages' one way to the native side (docs/page-bridge.md). The program
// compiles this file in as it stands and injects it at document start into the pages it serves;
// it is no part of the pages' bundles. Rejections are plain strings so that pages can show them
// after their own prefix.
(() => {
  "use strict";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.oskra;
  if (!handler || window.oskra) return;
  const postMessage = handler.postMessage.bind(handler);
  const text = (e) => (typeof e === "string" ? e : String((e && e.message) || e));

  // The answer comes as the JSON text of an envelope {ok: true, value} or {ok: false, error}:
  // parsed here, an object keeps the order of its keys, which a value handed over whole does not.
  const envelope = (reply) => {
    if (typeof reply !== "string") return null;
    try {
      return JSON.parse(reply);
    } catch {
      return null;
    }
  };
  const post = (kind, name, args) => {
    let sent;
    try {
      sent = postMessage({ kind, name, args });
    } catch (e) {
      return Promise.reject(text(e));
    }
    return Promise.resolve(sent).then(
      (reply) => {
        const answer = envelope(reply);
        if (answer && answer.ok === true) return answer.value;
        return Promise.reject(answer && typeof answer.error === "string" ? answer.error : "no answer from Oskra");
      },
      (e) => Promise.reject(text(e)),
    );
  };
  const shell = (name, args) => post("shell", name, args || {});
  const objectOr = (v) => (v && typeof v === "object" ? v : {});

  const eventListeners = new Map();
  const dragListeners = new Set();
  let updaterProgress = null;
  const call = (cb, value) => {
    try {
      cb(value);
    } catch (e) {
      console.error(e);
    }
  };

  Object.defineProperty(window, "__oskraDeliver", {
    value: (channel, name, payload) => {
      if (channel === "event") {
        for (const cb of [...(eventListeners.get(name) || [])]) call(cb, { event: name, payload });
      } else if (channel === "drag") {
        for (const cb of [...dragListeners]) call(cb, payload);
      } else if (channel === "updater" && updaterProgress) {
        call(updaterProgress, payload);
      }
    },
  });

  const oskra = {
    invoke: (cmd, args) => post("command", String(cmd), args === undefined ? {} : args),
    listen: (event, cb) => {
      const name = String(event);
      if (!eventListeners.has(name)) eventListeners.set(name, new Set());
      const entry = (e) => cb(e);
      eventListeners.get(name).add(entry);
      return Promise.resolve(() => {
        const set = eventListeners.get(name);
        if (set) set.delete(entry);
      });
    },
    onDragDrop: (cb) => {
      const entry = (e) => cb(e);
      dragListeners.add(entry);
      return Promise.resolve(() => dragListeners.delete(entry));
    },
    dialog: {
      open: (options) => shell("dialog.open", objectOr(options)),
      message: (message, options) => shell("dialog.message", { ...objectOr(options), text: String(message) }),
      ask: (message, options) => shell("dialog.ask", { ...objectOr(options), text: String(message) }),
      confirm: (message, options) => shell("dialog.confirm", { ...objectOr(options), text: String(message) }),
    },
    openUrl: (url) => shell("openUrl", { url: String(url) }),
    clipboard: {
      writeText: (value) => shell("clipboard.writeText", { text: String(value) }),
    },
    window: {
      startDragging: () => shell("window.startDragging"),
      toggleMaximize: () => shell("window.toggleMaximize"),
      setSize: (width, height) => shell("window.setSize", { width: Number(width), height: Number(height) }),
    },
    app: {
      version: () => shell("app.version"),
    },
    updater: {
      check: () => shell("updater.check"),
      downloadAndInstall: (onEvent) => {
        updaterProgress = typeof onEvent === "function" ? onEvent : null;
        return shell("updater.downloadAndInstall").finally(() => {
          updaterProgress = null;
        });
      },
    },
  };
  for (const part of [oskra.dialog, oskra.clipboard, oskra.window, oskra.app, oskra.updater]) Object.freeze(part);
  Object.defineProperty(window, "oskra", { value: Object.freeze(oskra), enumerable: true });
})();
