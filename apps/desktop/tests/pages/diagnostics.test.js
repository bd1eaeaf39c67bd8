import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite, rows, fake } from "./harness.js";

const env = suite({ before, after });
const START = { "oskra.onboarded": "1", "oskra.coach": "done", "oskra.settingsTab": "diagnostics" };
const calls = (page, cmd) =>
  page.evaluate((c) => window.__fake.calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);
const status = (page) =>
  page.evaluate(() => [document.getElementById("status").className, document.getElementById("status").textContent]);
const waitStatus = (page, prefix) =>
  page.waitForFunction((p) => document.getElementById("status").textContent.startsWith(p), prefix);

async function openDiagnostics(cfg = {}, storage = {}) {
  const o = await env.open("index.html", { storage: { ...START, ...storage }, cfg });
  await o.page.waitForSelector("#app:not([hidden])");
  await o.page.click("#tab-settings");
  return o;
}

describe("settings: diagnostics", () => {
  test("log path: shown and copied; unknown path copies nothing", async () => {
    const { page, context } = await openDiagnostics({
      replies: { log_path: "/home/u/.local/share/studio.mq.oskra/oskra-desktop.log" },
    });
    await page.waitForFunction(() => document.getElementById("logState").textContent.includes("/home"));
    assert.equal(
      await page.locator("#logState").textContent(),
      "Logs never contain document text, only counts and shapes. /home/u/.local/share/studio.mq.oskra/oskra-desktop.log",
    );
    await page.click("#copyLog");
    await waitStatus(page, "Log path copied.");
    assert.deepEqual(await page.evaluate(() => window.__fake.clipboard), [
      "/home/u/.local/share/studio.mq.oskra/oskra-desktop.log",
    ]);
    await fake(page, () => {
      window.__fake.clipboardFails = true;
    });
    await page.click("#copyLog");
    await waitStatus(page, "Couldn't copy the log path.");
    await context.close();

    const none = await openDiagnostics({ fail: { log_path: "no data dir" } });
    await none.page.click("#copyLog");
    await none.page.waitForTimeout(100);
    assert.equal(
      await none.page.locator("#logState").textContent(),
      "Logs never contain document text, only counts and shapes.",
    );
    assert.deepEqual(await none.page.evaluate(() => window.__fake.clipboard), []);
    await none.context.close();
  });

  test("usage report: cancel, no trace, trace left out, trace included, failure", async () => {
    const { page, context } = await openDiagnostics();
    await page.click("#exportReport");
    await page.waitForFunction(() => window.__fake.dialogs.length === 1);
    assert.deepEqual(await calls(page, "export_report"), [], "a cancelled picker ends silently");

    const report = (tracePresent, tracesIncluded, files) => ({ dir: "/out", files, tracePresent, tracesIncluded });
    await fake(
      page,
      (r) => {
        window.__fake.dialogReplies.open = ["/out", "/out", "/out"];
        window.__fake.replies.export_report = r;
      },
      report(false, false, ["oskra-meta.json", "usage.jsonl"]),
    );
    await page.click("#exportReport");
    await waitStatus(page, "Exported");
    assert.deepEqual(await status(page), ["status success", "Exported 2 file(s) → /out"]);
    assert.equal(
      (await page.evaluate(() => window.__fake.dialogs)).filter((d) => d.kind === "ask").length,
      0,
      "nothing to ask without a trace",
    );

    await fake(
      page,
      (r) => {
        window.__fake.replies.export_report = r;
        window.__fake.dialogReplies.ask = [false];
      },
      report(true, false, ["oskra-meta.json"]),
    );
    await page.evaluate(() => {
      document.getElementById("status").textContent = "";
    });
    await page.click("#exportReport");
    await waitStatus(page, "Exported");
    assert.deepEqual(await status(page), ["status success", "Exported 1 file(s) → /out"]);
    const ask = (await page.evaluate(() => window.__fake.dialogs)).find((d) => d.kind === "ask");
    assert.deepEqual(ask.args, [
      "A developer trace exists on this device. It contains the actual text you anonymized and restored — real personal data.\n\n" +
        "The report just saved does NOT include it. Add the trace to the export?",
      { title: "Include the developer trace?", kind: "warning", okLabel: "Include it", cancelLabel: "Leave it out" },
    ]);

    await fake(page, () => {
      window.__fake.dialogReplies.ask = [true];
      window.__fake.queue.export_report = [
        { dir: "/out", files: ["oskra-meta.json"], tracePresent: true, tracesIncluded: false },
        {
          dir: "/out",
          files: ["oskra-meta.json", "usage.jsonl", "dev-trace.jsonl"],
          tracePresent: true,
          tracesIncluded: true,
        },
      ];
    });
    await page.evaluate(() => {
      document.getElementById("status").textContent = "";
    });
    await page.click("#exportReport");
    await waitStatus(page, "Exported 3");
    assert.deepEqual(await status(page), [
      "status working",
      "Exported 3 file(s) → /out (includes the developer trace — contains real text)",
    ]);
    assert.deepEqual((await calls(page, "export_report")).slice(-2), [
      { dest: "/out", includeTraces: false },
      { dest: "/out", includeTraces: true },
    ]);

    // Files the native side would not write through a link (or could not write) are named.
    await fake(page, () => {
      window.__fake.dialogReplies.open = ["/out"];
      window.__fake.replies.export_report = {
        dir: "/out",
        files: ["oskra-meta.json"],
        skipped: [
          { file: "usage.jsonl", reason: "a symbolic link stands in its place; nothing was written through it" },
          { file: "oskra-desktop.log", reason: "No space left on device (os error 28)" },
        ],
        tracePresent: false,
        tracesIncluded: false,
      };
    });
    await page.click("#exportReport");
    await waitStatus(page, "Exported 1");
    assert.deepEqual(await status(page), [
      "status error",
      "Exported 1 file(s) → /out. Not written: usage.jsonl: a symbolic link stands in its place; nothing was written through it; oskra-desktop.log: No space left on device (os error 28).",
    ]);

    await fake(page, () => {
      window.__fake.dialogReplies.open = ["/etc/passwd"];
      window.__fake.fail.export_report = "File exists (os error 17)";
    });
    await page.click("#exportReport");
    await waitStatus(page, "Export failed: ");
    assert.deepEqual(await status(page), ["status error", "Export failed: File exists (os error 17)"]);
    assert.deepEqual(await rows(page, "exportReport"), [], "an export writes no usage row");
    await context.close();
  });

  test("developer mode: confirmation, bar and reset row; leaving it retracts an open reset card", async () => {
    const { page, context } = await openDiagnostics();
    const look = () =>
      page.evaluate(() =>
        ["devToggle", "devConfirm", "devBanner", "resetRow", "resetConfirm"].map((id) => {
          const el = document.getElementById(id);
          return id === "devToggle" ? el.checked : !el.hidden;
        }),
      );
    assert.deepEqual(await look(), [false, false, false, false, false]);
    await page.click("#devToggle");
    assert.deepEqual(await look(), [false, true, false, false, false]);
    assert.equal(await page.evaluate(() => document.activeElement.id), "devEnable");
    await page.click("#devCancel");
    assert.equal(await page.evaluate(() => document.activeElement.id), "devToggle");
    assert.deepEqual(await calls(page, "set_dev_mode"), []);

    await page.click("#devToggle");
    await page.click("#devEnable");
    await waitStatus(page, "Developer mode ON.");
    assert.deepEqual(await status(page), [
      "status working",
      "Developer mode ON. Full document content is being logged locally for analysis.",
    ]);
    assert.deepEqual(await look(), [true, false, true, true, false]);

    await page.click("#resetBtn");
    assert.deepEqual(await look(), [true, false, true, true, true]);
    await page.click("#devToggle");
    await waitStatus(page, "Developer mode off.");
    assert.deepEqual(await look(), [false, false, false, false, false]);
    assert.deepEqual(await calls(page, "set_dev_mode"), [{ enabled: true }, { enabled: false }]);
    assert.deepEqual(
      (await rows(page, "settingChange")).map((r) => [r.args.metrics.setting, r.args.metrics.value]),
      [
        ["devMode", true],
        ["devMode", false],
      ],
    );

    await fake(page, () => {
      window.__fake.fail.set_dev_mode = "settings not writable";
    });
    await page.click("#devToggle");
    await page.click("#devEnable");
    await waitStatus(page, "Couldn't toggle developer mode: settings not writable");
    assert.deepEqual(await look(), [false, false, false, false, false]);
    await context.close();
  });

  test("factory reset: erase with models, storage cleared, relaunch; a failure keeps everything", async () => {
    const dev = { replies: { get_settings: { devMode: true } } };
    const { page, context } = await openDiagnostics({
      ...dev,
      fail: { factory_reset: ["factory reset requires developer mode"] },
    });
    await page.waitForSelector("#resetRow:not([hidden])");
    await page.click("#resetBtn");
    assert.equal(await page.evaluate(() => document.activeElement.id), "resetCancel");
    await page.click("#resetCancel");
    assert.equal(
      await page.evaluate(() => [document.getElementById("resetConfirm").hidden, document.activeElement.id].join()),
      "true,resetBtn",
    );

    await page.click("#resetBtn");
    await page.click("#resetGo");
    await waitStatus(page, "Reset failed: ");
    assert.deepEqual(await status(page), ["status error", "Reset failed: factory reset requires developer mode"]);
    assert.equal(
      await page.evaluate(() => localStorage.getItem("oskra.onboarded")),
      "1",
      "storage is only cleared after the reset succeeded",
    );
    assert.deepEqual(await calls(page, "relaunch_after_update"), []);

    await page.click("#resetBtn");
    assert.equal(
      await page.locator("#resetModels").isChecked(),
      false,
      "the models option starts unchecked every time",
    );
    await page.check("#resetModels");
    await page.click("#resetGo");
    await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "relaunch_after_update"));
    assert.deepEqual(await status(page), ["status success", "Reset complete. Relaunching…"]);
    assert.deepEqual((await calls(page, "factory_reset")).at(-1), { includeModels: true });
    assert.equal(await page.evaluate(() => localStorage.length), 0);
    assert.equal(await page.locator("#resetConfirm").isHidden(), true);
    await context.close();
  });
});
