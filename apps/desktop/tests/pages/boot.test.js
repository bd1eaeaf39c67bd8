import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite, rows, statusText } from "./harness.js";

const env = suite({ before, after });

describe("boot and readiness", () => {
  test("first run shows onboarding only; an onboarded user goes straight to the main view", async () => {
    const first = await env.open("index.html");
    await first.page.waitForSelector("#onboarding:not([hidden])");
    assert.equal(await first.page.locator("#app").isHidden(), true);
    assert.equal(await first.page.locator('.onboard-step[data-step="0"]').isVisible(), true);
    await first.page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "record_event"));
    const [open] = await rows(first.page, "appOpen");
    assert.equal(open.args.metrics.onboarded, false);
    await first.context.close();

    const later = await env.open("index.html", { storage: { "oskra.onboarded": "yes" } });
    await later.page.waitForSelector("#app:not([hidden])");
    assert.equal(await later.page.locator("#onboarding").isHidden(), true);
    assert.equal(await later.page.locator("#coach").isVisible(), true);
    await later.page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "record_event"));
    const [open2] = await rows(later.page, "appOpen");
    assert.equal(open2.args.metrics.onboarded, false, 'only exactly "1" counts as onboarded in the row');
    const order = await later.page.evaluate(() => window.__fake.calls.map((c) => c.cmd));
    assert.deepEqual(order.slice(0, 7), [
      "log_path",
      "get_pairing",
      "agent_status",
      "get_pairing",
      "protection_stats",
      "get_settings",
      "status",
    ]);
    assert.deepEqual(later.errors, []);
    await later.context.close();
  });

  test("a failing get_settings writes no appOpen row; the badge follows the poll", async () => {
    const { page, context } = await env.open("index.html", {
      storage: { "oskra.onboarded": "1" },
      cfg: { fail: { get_settings: "settings unreadable", status: "down" }, replies: {} },
      clock: true,
    });
    await page.waitForSelector("#app:not([hidden])");
    await page.waitForFunction(() => document.getElementById("tierBadge").className === "badge err");
    assert.equal(await page.locator("#tierText").textContent(), "sidecar down");
    // Not ready yet, then ready: polled every 800 ms until ready.
    const polls = () => page.evaluate(() => window.__fake.calls.filter((c) => c.cmd === "status").length);
    await page.evaluate(() => {
      delete window.__fake.fail.status;
      window.__fake.replies.status = { ready: false };
    });
    await page.clock.runFor(800);
    await page.waitForFunction(() => document.getElementById("tierText").textContent === "starting…");
    assert.equal(await page.locator("#tierBadge").getAttribute("class"), "badge pending");
    await page.evaluate(() => {
      window.__fake.replies.status = { ready: true, tier: "full" };
    });
    await page.clock.runFor(800);
    await page.waitForFunction(() => document.getElementById("tierText").textContent === "full · offline");
    const n = await polls();
    await page.clock.runFor(4999);
    assert.equal(await polls(), n, "a ready service is asked every 5 s");
    await page.clock.runFor(1);
    assert.equal(await polls(), n + 1);
    assert.equal((await rows(page, "appOpen")).length, 0);
    await context.close();
  });

  test("what keeps the service from working is said once on the status line and kept on the badge", async () => {
    const failing = "The masking service cannot be started: Argument list too long (os error 7)";
    const { page, context } = await env.open("index.html", {
      storage: { "oskra.onboarded": "1" },
      cfg: { replies: { status: { ready: false, problem: failing } } },
      clock: true,
    });
    await page.waitForFunction(() => document.getElementById("tierBadge").className === "badge err");
    assert.equal(await page.locator("#tierText").textContent(), "sidecar down");
    assert.equal(await page.locator("#tierBadge").getAttribute("title"), failing);
    assert.equal(await statusText(page), failing);
    // Said once: another message stays on the line while the same problem is polled again.
    await page.evaluate(() => (window.__fake.calls.length = 0));
    await page.evaluate(() => {
      document.querySelector("#status span").textContent = "other";
    });
    await page.clock.runFor(800);
    await page.clock.runFor(800);
    assert.equal(await page.evaluate(() => window.__fake.calls.filter((c) => c.cmd === "status").length), 2);
    assert.equal(await statusText(page), "other");

    await page.evaluate(() => {
      window.__fake.replies.status = {
        ready: true,
        tier: "regex",
        problem: "mapping store cannot be written (EROFS: the data folder is read-only)",
      };
    });
    await page.clock.runFor(800);
    await page.waitForFunction(() => document.getElementById("tierText").textContent === "lite · offline");
    assert.equal(await statusText(page), "Mapping store cannot be written (EROFS: the data folder is read-only)");
    await page.evaluate(() => {
      window.__fake.replies.status = { ready: true, tier: "regex" };
    });
    await page.clock.runFor(5000);
    await page.waitForFunction(() => document.getElementById("tierBadge").title === "");
    await context.close();
  });

  test("onboarding: Lite, and Full with the model installed", async () => {
    const { page, context } = await env.open("index.html", {
      cfg: { replies: { status: { ready: true, tier: "full", modelInstalled: true } } },
    });
    await page.waitForSelector("#onboarding:not([hidden])");
    await page.click("text=Get started");
    assert.equal(await page.locator(".rail-dot").nth(1).getAttribute("class"), "rail-dot active");
    await page.click("#engineLite");
    assert.match(await page.locator("#readyLede").textContent(), /^Running in Lite mode\./);
    assert.equal(await page.locator(".rail-dot.active").count(), 1);
    await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "status"));
    await page.evaluate(() => document.querySelector('[data-go="1"]').click());
    await page.click("#engineFull");
    assert.match(await page.locator("#readyLede").textContent(), /^Full model is installed/);
    assert.equal(await page.evaluate(() => window.__fake.calls.some((c) => c.cmd === "download_model")), false);
    await context.close();
  });

  test("onboarding: Full downloads in the background, progress drives the bar", async () => {
    const { page, context } = await env.open("index.html", {
      cfg: { hold: ["download_model"], replies: { get_settings: { persistMappings: true } } },
      clock: true,
    });
    await page.waitForSelector("#onboarding:not([hidden])");
    await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "status"));
    await page.click("text=Get started");
    await page.click("#engineFull");
    assert.match(await page.locator("#readyLede").textContent(), /^The full models are downloading/);
    assert.equal(await page.locator("#dlPanel").isVisible(), true);
    assert.equal(await page.locator("#dlTitle").textContent(), "Downloading models + OCR (~2.9 GB)…");
    await page.evaluate(() => window.__fake.emit("model-progress", "document model 42% of 1.2 GB"));
    assert.equal(await page.locator("#dlBar").evaluate((b) => b.style.transform), "scaleX(0.42)");
    await page.evaluate(() => window.__fake.emit("model-progress", "verifying…"));
    assert.equal(
      await page.locator("#dlBar").evaluate((b) => b.style.transform),
      "scaleX(0.42)",
      "keeps shown progress",
    );
    assert.equal(await page.locator("#dlMsg").textContent(), "verifying…");
    await page.evaluate(() => window.__fake.emit("model-progress", "120%"));
    assert.equal(await page.locator("#dlBar").evaluate((b) => b.style.transform), "scaleX(1)");
    const settingsReads = () => page.evaluate(() => window.__fake.calls.filter((c) => c.cmd === "get_settings").length);
    const before = await settingsReads();
    await page.evaluate(() => window.__fake.release("download_model"));
    await page.waitForFunction(
      () => document.getElementById("dlMsg").textContent === "Installed. Switching to the full engine.",
    );
    assert.equal(await statusText(page), "Full model installed.");
    // What is installed now is read again, so Maximum can be chosen.
    await page.waitForFunction((n) => window.__fake.calls.filter((c) => c.cmd === "get_settings").length > n, before);

    // Turning persistence off in onboarding applies it on entering.
    assert.equal(await page.locator("#obPersist").isChecked(), true);
    await page.click("#obPersist");
    await page.click("#enterApp");
    assert.equal(await page.locator("#app").isVisible(), true);
    assert.equal(await page.evaluate(() => localStorage.getItem("oskra.onboarded")), "1");
    const [done] = await rows(page, "onboardComplete");
    assert.deepEqual([done.args.metrics.engine, done.args.metrics.persistChoice], ["full", false]);
    await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "set_persist"));
    assert.deepEqual(await page.evaluate(() => window.__fake.calls.find((c) => c.cmd === "set_persist").args), {
      enabled: false,
    });
    const dl = (await rows(page, "modelDownload")).map((r) => [r.args.metrics.phase, r.args.metrics.ok]);
    assert.deepEqual(dl, [
      ["start", undefined],
      ["done", true],
    ]);
    // The finished download's panel is put away a while after it ends.
    const putAway = () => page.locator("#dlPanel").evaluate((p) => p.hidden);
    assert.equal(await putAway(), false);
    await page.clock.runFor(2600);
    assert.equal(await putAway(), true);
    await context.close();
  });

  test("a failed download says so in place of all set, and a retry starts it again", async () => {
    const { page, context } = await env.open("index.html", {
      cfg: { fail: { download_model: "disk full <b>x</b>" }, hold: ["download_model"] },
      clock: true,
    });
    await page.waitForSelector("#onboarding:not([hidden])");
    await page.click("text=Get started");
    await page.click("#engineFull");
    assert.equal(await page.locator("#readyTitle").textContent(), "You're all set.");
    await page.evaluate(() => window.__fake.release("download_model"));
    await page.waitForFunction(() => document.getElementById("dlMsg").textContent.startsWith("Download failed"));
    assert.equal(await page.locator("#dlMsg").textContent(), "Download failed: disk full <b>x</b>");
    assert.equal(await statusText(page), "Download failed: disk full <b>x</b>");
    assert.equal(await page.locator("#engineFull").getAttribute("class"), "engine-card is-recommended");
    assert.equal(await page.locator("#readyTitle").textContent(), "Ready, without the full model.");
    assert.match(
      await page.locator("#readyLede").textContent(),
      /^The full model could not be downloaded \(the reason/,
    );
    await page.clock.runFor(5000);
    assert.equal(await page.locator("#dlPanel").isVisible(), true, "a failure stays");

    await page.evaluate(() => delete window.__fake.fail.download_model);
    await page.click("#dlRetry");
    await page.waitForFunction(() => document.getElementById("dlMsg").textContent.startsWith("Installed"));
    assert.equal(await page.locator("#readyTitle").textContent(), "You're all set.");
    assert.match(await page.locator("#readyLede").textContent(), /^Full model is installed/);
    assert.equal(await page.locator("#dlRetry").isVisible(), false);
    assert.equal(await page.evaluate(() => window.__fake.calls.filter((c) => c.cmd === "download_model").length), 2);
    await context.close();
  });

  test("demo line flips to plain values and back", async () => {
    const { page, context } = await env.open("index.html", { clock: true });
    await page.waitForSelector("#onboarding:not([hidden])");
    const text = () => page.locator("#demoLine").textContent();
    assert.match(await text(), /⟦PERSON_1⟧/);
    // Flipped every 5.2 s, a token every 120 ms from 310 ms on.
    await page.clock.runFor(5200);
    assert.match(await text(), /⟦PERSON_1⟧/);
    await page.clock.runFor(2000);
    assert.doesNotMatch(await text(), /⟦/);
    assert.match(await page.locator("#demoLine").getAttribute("aria-label"), /^Example, masked by Oskra: Seller Lucía/);
    await context.close();
  });
});
