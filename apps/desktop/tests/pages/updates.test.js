import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite, rows, fake } from "./harness.js";

const env = suite({ before, after });
const START = { "oskra.onboarded": "1", "oskra.coach": "done", "oskra.settingsTab": "app" };
const HOUR = 3_600_000;
const status = (page) =>
  page.evaluate(() => [document.getElementById("status").className, document.getElementById("status").textContent]);
const waitStatus = (page, text) =>
  page.waitForFunction((t) => document.getElementById("status").textContent === t, text);
const dialogs = (page) => page.evaluate(() => window.__fake.dialogs.filter((d) => d.kind !== "open"));
const updaterCalls = (page) => page.evaluate(() => window.__fake.updaterCalls);
const bar = (page) =>
  page.evaluate(() => {
    const fill = document.getElementById("updateBar_fill");
    return {
      hidden: document.getElementById("updateBar").hidden,
      title: document.getElementById("updateTitle").textContent,
      message: document.getElementById("updateMsg").textContent,
      indeterminate: fill.classList.contains("indeterminate"),
      transform: fill.style.transform,
    };
  });
const emit = (page, e) => fake(page, (ev) => window.__fake.install.emit(ev), e);
const offer = (body) => ({ version: "0.15.0", currentVersion: "0.14.0", body, date: null });

// The page's own console lines about failed checks are expected here, not faults.
const realErrors = (errors) => errors.filter((e) => !e.startsWith("[oskra-desktop] "));

async function open({ cfg = {}, storage = {}, settings = "launch", clock = false } = {}) {
  const replies = {
    get_settings: { persistMappings: false, devMode: false, menubarOnly: false, updateCheck: settings },
    ...cfg.replies,
  };
  const o = await env.open("index.html", { storage: { ...START, ...storage }, cfg: { ...cfg, replies }, clock });
  await o.page.waitForSelector("#app:not([hidden])");
  return o;
}

// Opens with a check held at the question box: Check now, then "Update".
async function openAtInstall(cfg = {}) {
  const o = await open({
    settings: "never",
    cfg: { ...cfg, updater: { offer: offer(null) }, dialogReplies: { ask: [true] } },
  });
  await o.page.click("#tab-settings");
  await o.page.click("#checkUpdateNow");
  await o.page.waitForFunction(() => window.__fake.install);
  return o;
}

describe("updates", () => {
  test("launch rule: by mode and the time of the last check, and a settings reply that comes too late", async () => {
    const now = Date.now();
    const cases = [
      ["launch, a second after the last", "launch", now - 1000, true],
      ["daily, 23 hours after", "daily", now - 23 * HOUR, false],
      ["daily, 24 hours after", "daily", now - 24 * HOUR, true],
      ["weekly, 7 days less an hour", "weekly", now - (7 * 24 - 1) * HOUR, false],
      ["weekly, 7 days after", "weekly", now - 7 * 24 * HOUR, true],
      ["weekly, never checked", "weekly", null, true],
      ["never", "never", null, false],
    ];
    // One page at a time, each on its own clock: the launch check is made 1.5 s after start.
    for (const [what, mode, last, due] of cases) {
      const { page, context } = await open({
        settings: mode,
        storage: last === null ? {} : { "oskra.lastUpdateCheck": String(last) },
        clock: true,
      });
      await page.clock.runFor(1499);
      assert.deepEqual(await updaterCalls(page), [], what);
      await page.clock.runFor(1);
      assert.deepEqual(await updaterCalls(page), due ? ["check"] : [], what);
      assert.deepEqual(await dialogs(page), [], `${what}: an automatic check that finds nothing shows nothing`);
      if (mode === "never") {
        // "Never" still checks on request and from the tray.
        await fake(page, () => window.__fake.emit("check-updates", null));
        await waitStatus(page, "Oskra is up to date.");
        assert.deepEqual(await updaterCalls(page), ["check"]);
      }
      await context.close();
    }

    const late = await open({ settings: "never", cfg: { delay: { get_settings: 2500 } } });
    // Had the reply come first, "never" would have stopped the check.
    await late.page.waitForFunction(() => window.__fake.updaterCalls.length === 1);
    await late.context.close();
  });

  test("the update row: modes, the state line, and a mode that cannot be stored", async () => {
    const { page, context } = await open({ settings: "never" });
    await page.click("#tab-settings");
    const selected = () =>
      page.evaluate(() =>
        [...document.querySelectorAll("#updateSeg [data-update]")].map(
          (b) => `${b.dataset.update}:${b.classList.contains("is-selected")}:${b.getAttribute("aria-pressed")}`,
        ),
      );
    assert.deepEqual(await selected(), [
      "launch:false:false",
      "daily:false:false",
      "weekly:false:false",
      "never:true:true",
    ]);
    assert.equal(await page.locator("#updateState").textContent(), "Not checked yet.");

    await page.click("[data-update=never]");
    await page.click("[data-update=daily]");
    await page.waitForFunction(() => document.querySelector("[data-update=daily]").classList.contains("is-selected"));
    const sent = await page.evaluate(() =>
      window.__fake.calls.filter((c) => c.cmd === "set_update_check").map((c) => c.args),
    );
    assert.deepEqual(sent, [{ mode: "daily" }], "the mode in force is not sent again");
    assert.deepEqual(
      (await rows(page, "settingChange")).map((r) => [r.args.metrics.setting, r.args.metrics.value]),
      [["updateCheck", "daily"]],
    );

    await fake(page, () => {
      window.__fake.fail.set_update_check = "disk full";
    });
    await page.click("[data-update=weekly]");
    await waitStatus(page, "Couldn't change the update setting: disk full");
    assert.deepEqual(await status(page), ["status error", "Couldn't change the update setting: disk full"]);
    assert.deepEqual(await selected(), [
      "launch:false:false",
      "daily:true:true",
      "weekly:false:false",
      "never:false:false",
    ]);

    // A check is stamped when it starts, whatever it finds.
    await fake(page, () => {
      window.__fake.updater.checkError = "offline";
    });
    await page.click("#checkUpdateNow");
    await waitStatus(page, "Couldn't check for updates.");
    const stamp = Number(await page.evaluate(() => localStorage.getItem("oskra.lastUpdateCheck")));
    assert.ok(Math.abs(stamp - Date.now()) < 60_000);
    assert.match(await page.locator("#updateState").textContent(), /^Last checked .+ at \d\d.\d\d.*\.$/);
    await context.close();

    const odd = await open({ settings: "sometimes" });
    await odd.page.click("#tab-settings");
    assert.equal(await odd.page.locator("[data-update=launch]").getAttribute("aria-pressed"), "true");
    await odd.context.close();
  });

  test("manual checks: up to date, unreachable, and a second press while one runs", async () => {
    const { page, context, errors } = await open({ settings: "never", cfg: { updater: { holdCheck: true } } });
    await page.click("#tab-settings");
    await page.click("#checkUpdateNow");
    await waitStatus(page, "Checking for updates…");
    await page.click("#checkUpdateNow");
    await waitStatus(page, "An update is already in progress.");
    await fake(page, () => window.__fake.emit("check-updates", null));
    assert.deepEqual(await status(page), ["status working", "An update is already in progress."]);
    await fake(page, () => {
      window.__fake.updater.holdCheck = false;
      window.__fake.updater.releaseCheck();
    });
    await waitStatus(page, "Oskra is up to date.");
    assert.equal((await status(page))[0], "status success");
    assert.deepEqual(await dialogs(page), [
      {
        kind: "message",
        args: ["You're on the latest version (current).", { title: "You're up to date", kind: "info" }],
      },
    ]);
    assert.deepEqual(await updaterCalls(page), ["check"]);

    await fake(page, () => {
      window.__fake.updater.checkError = "error sending request: dns";
    });
    await page.click("#checkUpdateNow");
    await waitStatus(page, "Couldn't check for updates.");
    assert.deepEqual((await dialogs(page)).at(-1), {
      kind: "message",
      args: [
        "Couldn't reach the update server.\n\nerror sending request: dns",
        { title: "Update check failed", kind: "error" },
      ],
    });
    assert.ok(errors.some((e) => e.startsWith("[oskra-desktop] update check failed:")));
    assert.deepEqual(realErrors(errors), []);
    await context.close();

    const auto = await open({ cfg: { updater: { checkError: "offline" } } });
    await auto.page.waitForFunction(() => window.__fake.updaterCalls.length === 1);
    await auto.page.waitForTimeout(200);
    assert.deepEqual(await dialogs(auto.page), [], "an automatic check fails silently");
    assert.notEqual((await status(auto.page))[1], "Couldn't check for updates.");
    await auto.context.close();
  });

  test("the question: two paragraphs without notes, three with; Later changes nothing", async () => {
    for (const [body, text] of [
      [null, "Oskra 0.15.0 is available (you have 0.14.0).\n\nDownload and install now? Oskra will restart."],
      [
        "\n  Faster masking.\n\n",
        "Oskra 0.15.0 is available (you have 0.14.0).\n\nFaster masking.\n\nDownload and install now? Oskra will restart.",
      ],
    ]) {
      const { page, context } = await open({ cfg: { updater: { offer: offer(body) } } });
      await page.waitForFunction(() => window.__fake.dialogs.length === 1);
      assert.deepEqual(await dialogs(page), [
        {
          kind: "ask",
          args: [text, { title: "Update available", kind: "info", okLabel: "Update", cancelLabel: "Later" }],
        },
      ]);
      // "Later": nothing is downloaded and the next check may run at once.
      await page.click("#tab-settings");
      await page.click("#checkUpdateNow");
      await page.waitForFunction(() => window.__fake.updaterCalls.length === 2);
      assert.ok(!(await updaterCalls(page)).includes("install"));
      assert.equal((await bar(page)).hidden, true);
      await context.close();
    }
  });

  test("download and install: the bar through every event, then the relaunch", async () => {
    const { page, context } = await openAtInstall({ hold: ["relaunch_after_update"] });
    assert.deepEqual(await bar(page), {
      hidden: false,
      title: "Downloading Oskra 0.15.0…",
      message: "Starting…",
      indeterminate: true,
      transform: "",
    });
    assert.deepEqual(await status(page), ["status working", "Downloading Oskra 0.15.0…"]);

    const steps = [
      [{ event: "Started", data: { contentLength: 2 * 1_048_576 } }, "0% — 0 MB of 2 MB", "scaleX(0)"],
      [{ event: "Progress", data: { chunkLength: 1_048_576 } }, "50% — 1 MB of 2 MB", "scaleX(0.5)"],
      [{ event: "Progress", data: { chunkLength: 733_000 } }, "84% — 2 MB of 2 MB", "scaleX(0.84)"],
      [{ event: "Progress", data: { chunkLength: 900_000 } }, "100% — 3 MB of 2 MB", "scaleX(1)"],
    ];
    for (const [event, message, transform] of steps) {
      await emit(page, event);
      assert.deepEqual(
        await bar(page),
        { hidden: false, title: "Downloading Oskra 0.15.0…", message, indeterminate: false, transform },
        message,
      );
    }
    await emit(page, { event: "Finished" });
    assert.deepEqual(await bar(page), {
      hidden: false,
      title: "Installing update…",
      message: "Verifying and installing…",
      indeterminate: false,
      transform: "scaleX(1)",
    });
    assert.deepEqual(await status(page), ["status working", "Installing update…"]);

    await fake(page, () => window.__fake.install.done());
    await page.waitForFunction(() => window.__fake.held.relaunch_after_update?.length === 1);
    assert.equal((await bar(page)).title, "Restarting Oskra…");
    assert.deepEqual(await status(page), ["status working", "Restarting…"]);
    // Until the process is replaced, further checks are refused.
    await page.click("#checkUpdateNow");
    await waitStatus(page, "An update is already in progress.");
    await context.close();
  });

  test("a feed without a size: the bar stays indeterminate and counts megabytes", async () => {
    const { page, context } = await openAtInstall();
    await emit(page, { event: "Started", data: { contentLength: null } });
    await emit(page, { event: "Progress", data: { chunkLength: 1_600_000 } });
    assert.deepEqual(await bar(page), {
      hidden: false,
      title: "Downloading Oskra 0.15.0…",
      message: "2 MB…",
      indeterminate: true,
      transform: "",
    });
    await context.close();
  });

  test("a failed install hides the bar and says why; a failed relaunch says where to reopen", async () => {
    const failed = await openAtInstall();
    await emit(failed.page, { event: "Started", data: { contentLength: 10 } });
    await fake(failed.page, () => window.__fake.install.fail("the update's signature does not match its contents"));
    await waitStatus(failed.page, "Update failed.");
    assert.equal((await status(failed.page))[0], "status error");
    assert.deepEqual(await bar(failed.page), {
      hidden: true,
      title: "Downloading Oskra 0.15.0…",
      message: "0% — 0 MB of 0 MB",
      indeterminate: false,
      transform: "",
    });
    assert.deepEqual((await dialogs(failed.page)).at(-1), {
      kind: "message",
      args: [
        "Update failed: the update's signature does not match its contents",
        { title: "Update failed", kind: "error" },
      ],
    });
    assert.ok(failed.errors.some((e) => e.startsWith("[oskra-desktop] update install failed:")));
    // The user may check again at once.
    await failed.page.click("#checkUpdateNow");
    await failed.page.waitForFunction(() => window.__fake.updaterCalls.filter((c) => c === "check").length === 2);
    await failed.context.close();

    const relaunch = await openAtInstall({ fail: { relaunch_after_update: "cannot start" } });
    await fake(relaunch.page, () => window.__fake.install.done());
    await relaunch.page.waitForFunction(() => window.__fake.dialogs.length === 2);
    assert.deepEqual((await dialogs(relaunch.page)).at(-1), {
      kind: "message",
      args: ["Update installed. Please reopen Oskra from Applications.", { title: "Update installed", kind: "info" }],
    });
    assert.equal((await bar(relaunch.page)).hidden, true);
    assert.ok(relaunch.errors.some((e) => e.startsWith("[oskra-desktop] relaunch failed:")));
    await relaunch.context.close();
  });
});
