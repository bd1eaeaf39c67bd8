// A scripted stand-in for window.oskra with the same shape as the real one.
// It runs inside the page, so it must be self-contained.
export function installFakeBridge({ cfg, storage }) {
  if (window.top !== window) return;
  // Preset storage only on the first load of this tab, so reloads keep what the page wrote.
  if (!sessionStorage.getItem("__fakeSeeded")) {
    sessionStorage.setItem("__fakeSeeded", "1");
    for (const [k, v] of Object.entries(storage)) localStorage.setItem(k, v);
  }
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const fake = {
    calls: [],
    clipboard: [],
    clipboardFails: false,
    delay: { ...(cfg.delay ?? {}) },
    fail: { ...(cfg.fail ?? {}) },
    replies: { ...(cfg.replies ?? {}) },
    // Replies used once each, in order, before `replies` and the handlers.
    queue: { ...(cfg.queue ?? {}) },
    listeners: {},
    dragDrop: [],
    windowOps: [],
    opened: [],
    dialogs: [],
    dialogReplies: { ...(cfg.dialogReplies ?? {}) },
    // The updater: `offer` (null: up to date), `checkError`, `holdCheck`; an install waits in
    // `install` ({emit, done, fail}) for the test to drive it.
    updater: { ...(cfg.updater ?? {}) },
    updaterCalls: [],
    install: null,
    agent: {
      enabled: false,
      paired: false,
      unmaskMode: "local",
      promptGuard: "off",
      ignore: [".env*", "**/*.pem", "**/*.key", "**/id_rsa*"],
      configPath: "/home/u/.oskra/mcp.json",
      mcpCommand: "/usr/lib/oskra/resources/sidecar/oskra-mcp",
      pluginInstalled: false,
      pluginPath: "/home/u/.claude/skills/oskra",
      pluginAvailable: true,
      port: 8787,
      ...(cfg.agent ?? {}),
    },
    mappings: {},
    nextMap: 1,
    // Commands named in cfg.hold wait until the test releases them.
    held: {},
    release(cmd) {
      for (const go of this.held[cmd] ?? []) go();
      this.held[cmd] = [];
      this.hold.delete(cmd);
    },
    hold: new Set(cfg.hold ?? []),
    emit(event, payload) {
      for (const cb of this.listeners[event] ?? []) cb({ event, payload });
    },
    drag(ev) {
      for (const cb of this.dragDrop) cb(ev);
    },
  };
  window.__fake = fake;

  // A tiny masker with the service's token form, enough to drive the pages.
  const RULES = [
    ["IBAN", /\b[A-Z]{2}\d{2}(?: ?\d{4}){5}\b/g],
    ["EMAIL", /[\w.+-]+@[\w-]+(?:\.[\w-]+)+/g],
    ["PHONE", /\+?\b\d{3}[ -]\d{3}[ -]\d{3}\b/g],
    ["DNI_NIF", /\b\d{8}[A-Z]\b/g],
    ["ADDRESS", /Carrer de [A-Z][a-z]+ \d+/g],
    ["PERSON", /\b(?:Marta Vidal Roca|Jordi Puig Serra|Ana Ruiz|Luis Gil)\b/g],
  ];
  function mask(text, mappingId) {
    const id = mappingId ?? `map-${fake.nextMap++}`;
    const m = fake.mappings[id] ?? (fake.mappings[id] = { byValue: {}, byToken: {}, n: {} });
    const counts = {};
    let out = text;
    for (const [type, re] of RULES) {
      out = out.replace(re, (v) => {
        let tok = m.byValue[v];
        if (!tok) {
          m.n[type] = (m.n[type] ?? 0) + 1;
          tok = `⟦${type}_${m.n[type]}⟧`;
          m.byValue[v] = tok;
          m.byToken[tok] = v;
        }
        const key = type.toLowerCase();
        counts[key] = (counts[key] ?? 0) + 1;
        return tok;
      });
    }
    return { text: out, mappingId: id, counts };
  }
  function unmask(text, mappingId) {
    const m = fake.mappings[mappingId];
    if (!m) throw "unknown mapping";
    let unrestored = 0;
    let restored = 0;
    const out = text.replace(/⟦[A-Z0-9_]+⟧/g, (t) => (t in m.byToken ? (restored++, m.byToken[t]) : (unrestored++, t)));
    return { text: out, restored, unrestored };
  }
  const handlers = {
    status: () => ({
      ready: true,
      tier: "regex",
      modelInstalled: false,
      intensity: "high",
      effectiveIntensity: "standard",
      liteReady: false,
    }),
    get_settings: () => ({
      persistMappings: false,
      devMode: false,
      menubarOnly: false,
      updateCheck: "launch",
      countries: [],
      intensity: "high",
    }),
    mask: (a) => mask(a.text, a.mappingId),
    unmask: (a) => unmask(a.text, a.mappingId),
    forget_mappings: () => null,
    record_event: () => null,
    log_path: () => "/tmp/oskra-desktop.log",
    get_pairing: () => ({ url: "http://127.0.0.1:8787", token: "t" }),
    agent_status: () => ({ ...fake.agent }),
    set_agent_enabled: (a) => {
      Object.assign(fake.agent, { enabled: a.enabled, paired: a.enabled });
      return { ...fake.agent };
    },
    set_agent_option: (a) => {
      const field = { unmaskMode: "unmaskMode", promptGuard: "promptGuard", ignore: "ignore" }[a.key];
      if (!field) throw `unknown agent option: ${a.key}`;
      fake.agent[field] =
        a.key === "ignore" && a.value.length === 0 ? [".env*", "**/*.pem", "**/*.key", "**/id_rsa*"] : a.value;
      return { ...fake.agent };
    },
    set_agent_plugin: (a) => {
      fake.agent.pluginInstalled = a.install;
      return { ...fake.agent };
    },
    set_dev_mode: () => null,
    set_menubar_only: () => null,
    set_update_check: () => null,
    self_test: () => ({ ok: true, sample: "s", masked: "Write to ⟦EMAIL_1⟧", found: 1, port: 8787 }),
    export_receipt: (a) => ({ dir: a.dest, file: "oskra-protection-receipt.md" }),
    export_report: (a) => ({
      dir: a.dest,
      files: ["oskra-meta.json", "usage.jsonl"],
      skipped: [],
      tracePresent: false,
      tracesIncluded: false,
    }),
    factory_reset: () => null,
    relaunch_after_update: () => new Promise(() => {}),
    protection_stats: () => ({
      texts: 0,
      files: 0,
      total: 0,
      byType: {},
      firstTs: null,
      lastTs: null,
      week: 0,
      logPath: "",
    }),
    set_persist: () => null,
    download_model: () => null,
    mask_path: (a) => ({
      ...mask(`file ${a.path} Ana Ruiz`, a.mappingId),
      outPath: `${a.outDir ?? a.path.replace(/\/[^/]*$/, "")}/${a.path
        .split("/")
        .pop()
        .replace(/\.[^.]*$/, "")}.masked.md`,
    }),
    unmask_path: (a) => ({ text: "restored", outPath: `${a.path.replace(/(\.masked)?\.md$/, "")}.unmasked.md` }),
    burn_path: (a) => ({
      outPath: a.path.replace(/\.[^.]*$/, /\.pdf$/i.test(a.path) ? ".redacted.pdf" : ".redacted.png"),
      redactions: 3,
      pages: 2,
      image: !/\.pdf$/i.test(a.path),
    }),
    mask_folder: (a) => ({
      masked: 2,
      failed: 0,
      outDir: a.outDir ?? `${a.dir}/oskra-masked`,
      mappingId: mask("", a.mappingId).mappingId,
    }),
    set_intensity: () => null,
    download_pf_model: () => null,
    ocr_lang_status: () => [],
    topup_ocr_langs: () => 0,
    set_countries: () => null,
  };
  async function invoke(cmd, args = {}) {
    fake.calls.push({ cmd, args: JSON.parse(JSON.stringify(args)) });
    const d = fake.delay[cmd];
    if (d) await sleep(d);
    if (fake.hold.has(cmd)) await new Promise((go) => (fake.held[cmd] ??= []).push(go));
    if (cmd in fake.fail) {
      const f = fake.fail[cmd];
      if (Array.isArray(f)) {
        if (f.length) throw f.shift();
      } else throw f;
    }
    if (fake.queue[cmd]?.length) return fake.queue[cmd].shift();
    if (cmd in fake.replies) return fake.replies[cmd];
    const h = handlers[cmd];
    if (!h) throw `Command ${cmd} not found`;
    return h(args);
  }
  window.oskra = {
    invoke,
    listen: async (event, cb) => {
      (fake.listeners[event] ??= []).push(cb);
      return () => {};
    },
    onDragDrop: async (cb) => {
      fake.dragDrop.push(cb);
      return () => {};
    },
    dialog: Object.fromEntries(
      ["open", "message", "ask", "confirm"].map((kind) => [
        kind,
        async (...args) => {
          fake.dialogs.push({ kind, args: JSON.parse(JSON.stringify(args)) });
          const r = fake.dialogReplies[kind];
          if (Array.isArray(r)) return r.shift() ?? null;
          return r ?? (kind === "open" || kind === "message" ? null : false);
        },
      ]),
    ),
    openUrl: async (url) => {
      fake.opened.push(url);
      if (!/^(mailto:|tel:|https?:)/.test(url)) throw "URL scheme not allowed";
    },
    clipboard: {
      writeText: async (text) => {
        if (fake.clipboardFails) throw "clipboard refused";
        fake.clipboard.push(text);
      },
    },
    window: {
      startDragging: async () => {
        fake.windowOps.push("startDragging");
      },
      toggleMaximize: async () => {
        fake.windowOps.push("toggleMaximize");
      },
      setSize: async (w, h) => {
        fake.windowOps.push(["setSize", w, h]);
      },
    },
    app: { version: async () => "0.14.0" },
    updater: {
      check: async () => {
        fake.updaterCalls.push("check");
        const u = fake.updater;
        if (u.holdCheck)
          await new Promise((go) => {
            u.releaseCheck = go;
          });
        if ("checkError" in u) throw u.checkError;
        return u.offer ?? null;
      },
      downloadAndInstall: (onEvent) =>
        new Promise((done, fail) => {
          fake.updaterCalls.push("install");
          fake.install = { emit: onEvent, done, fail };
        }),
    },
  };
}
