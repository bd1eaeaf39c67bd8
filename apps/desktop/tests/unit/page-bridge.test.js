// The page bridge script (src/page-bridge.js) as the program injects it, run against a stand-in
// for WebKit's message handler that answers the way the native side does: with the envelope's
// JSON text.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

const source = readFileSync(new URL("../../src/page-bridge.js", import.meta.url), "utf8");

const ok = (value) => JSON.stringify(value === undefined ? { ok: true } : { ok: true, value });
const refused = (error) => JSON.stringify({ ok: false, error });

// A page with the bridge: `answer(message)` is what the handler's postMessage returns.
function page(answer = () => ok(null), { handler = true } = {}) {
  const posted = [];
  const logged = [];
  const window = {};
  if (handler)
    window.webkit = {
      messageHandlers: {
        oskra: {
          postMessage(message) {
            posted.push(message);
            return answer(message);
          },
        },
      },
    };
  new Function("window", "console", source)(window, { error: (e) => logged.push(String(e)) });
  return { window, oskra: window.oskra, deliver: window.__oskraDeliver, posted, logged };
}

test("invoke posts the command and resolves with the reply's value, its keys in the order sent", async () => {
  const keys = Array.from({ length: 20 }, (_, i) => `k${String(19 - i).padStart(2, "0")}`);
  const counts = Object.fromEntries(keys.map((k, i) => [k, i]));
  const { oskra, posted } = page(() => Promise.resolve(`{"ok":true,"value":${JSON.stringify({ counts })}}`));
  const reply = await oskra.invoke("protection_stats", { a: 1 });
  assert.deepEqual(Object.keys(reply.counts), keys);
  assert.deepEqual(posted, [{ kind: "command", name: "protection_stats", args: { a: 1 } }]);

  await oskra.invoke("status");
  await oskra.invoke(7, null);
  assert.deepEqual(posted.slice(1), [
    { kind: "command", name: "status", args: {} },
    { kind: "command", name: "7", args: null },
  ]);
});

test("every failure rejects with a plain string", async () => {
  const cases = [
    [() => refused("Command x not found"), "Command x not found"],
    [() => Promise.resolve(refused("sidecar not ready")), "sidecar not ready"],
    [() => Promise.reject(new Error("handler gone")), "handler gone"],
    [
      () => {
        throw new Error("cannot post");
      },
      "cannot post",
    ],
    [() => Promise.reject("plain"), "plain"],
    // Anything but an envelope's text is no answer: an object, broken text, an envelope without
    // an error text.
    [() => ({ ok: true, value: 1 }), "no answer from Oskra"],
    [() => "{not json", "no answer from Oskra"],
    [() => JSON.stringify({ ok: false, error: 5 }), "no answer from Oskra"],
    [() => undefined, "no answer from Oskra"],
  ];
  for (const [answer, expected] of cases) {
    const { oskra } = page(answer);
    await assert.rejects(oskra.invoke("mask", { text: "x" }), (e) => e === expected, expected);
  }
});

test("platform operations post their shell names with their arguments", async () => {
  const { oskra, posted } = page((m) => (m.name === "app.version" ? ok("0.14.0") : ok()));
  assert.equal(await oskra.app.version(), "0.14.0");
  assert.equal(await oskra.window.startDragging(), undefined);
  await oskra.dialog.open({ directory: true });
  await oskra.dialog.open("not options");
  await oskra.dialog.message(42, { title: "T", text: "overridden" });
  await oskra.dialog.ask("Sure?");
  await oskra.dialog.confirm("OK?", { kind: "warning" });
  await oskra.openUrl(new URL("https://example.com/a"));
  await oskra.clipboard.writeText(12);
  await oskra.window.toggleMaximize();
  await oskra.window.setSize("460", 300.5);
  await oskra.updater.check();
  assert.deepEqual(
    posted.map(({ kind, name, args }) => [kind, name, args]),
    [
      ["shell", "app.version", {}],
      ["shell", "window.startDragging", {}],
      ["shell", "dialog.open", { directory: true }],
      ["shell", "dialog.open", {}],
      ["shell", "dialog.message", { title: "T", text: "42" }],
      ["shell", "dialog.ask", { text: "Sure?" }],
      ["shell", "dialog.confirm", { kind: "warning", text: "OK?" }],
      ["shell", "openUrl", { url: "https://example.com/a" }],
      ["shell", "clipboard.writeText", { text: "12" }],
      ["shell", "window.toggleMaximize", {}],
      ["shell", "window.setSize", { width: 460, height: 300.5 }],
      ["shell", "updater.check", {}],
    ],
  );
});

test("events reach every listener of their name until it unlistens; a throwing one stops no other", async () => {
  const { oskra, deliver, logged } = page();
  const got = [];
  const unlisten = await oskra.listen("model-progress", (e) => got.push(["a", e]));
  await oskra.listen("model-progress", () => {
    throw new Error("listener broke");
  });
  await oskra.listen("model-progress", (e) => got.push(["c", e]));
  await oskra.listen("check-updates", (e) => got.push(["other", e]));
  deliver("event", "model-progress", "fetching 10%");
  unlisten();
  deliver("event", "model-progress", "done");
  assert.deepEqual(got, [
    ["a", { event: "model-progress", payload: "fetching 10%" }],
    ["c", { event: "model-progress", payload: "fetching 10%" }],
    ["c", { event: "model-progress", payload: "done" }],
  ]);
  assert.deepEqual(logged, ["Error: listener broke", "Error: listener broke"]);

  const drops = [];
  const stop = await oskra.onDragDrop((e) => drops.push(e));
  deliver("drag", "", { type: "drop", paths: ["/a"] });
  stop();
  deliver("drag", "", { type: "leave" });
  assert.deepEqual(drops, [{ type: "drop", paths: ["/a"] }]);
});

test("updater progress goes to the install under way and to nothing after it", async () => {
  let finish;
  const { oskra, deliver } = page((m) =>
    m.name === "updater.downloadAndInstall" ? new Promise((done) => (finish = () => done(ok()))) : ok(),
  );
  const events = [];
  deliver("updater", "progress", { event: "Started" });
  const install = oskra.updater.downloadAndInstall((e) => events.push(e));
  deliver("updater", "progress", { event: "Progress", data: { chunkLength: 9 } });
  finish();
  await install;
  deliver("updater", "progress", { event: "Finished" });
  assert.deepEqual(events, [{ event: "Progress", data: { chunkLength: 9 } }]);
});

test("the bridge cannot be replaced, and a page without the handler gets none", () => {
  const { window, oskra } = page();
  assert.ok(Object.isFrozen(oskra) && Object.isFrozen(oskra.dialog) && Object.isFrozen(oskra.updater));
  assert.throws(() => Object.defineProperty(window, "oskra", { value: {} }), TypeError);
  assert.throws(() => Object.defineProperty(window, "__oskraDeliver", { value: () => {} }), TypeError);
  assert.equal(page(undefined, { handler: false }).oskra, undefined);
});
