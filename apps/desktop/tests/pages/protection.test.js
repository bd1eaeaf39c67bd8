import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite, rows, statusText, fake } from "./harness.js";

const env = suite({ before, after });
const ONBOARDED = { "oskra.onboarded": "1", "oskra.coach": "done" };
const calls = (page, cmd) => page.evaluate((c) => window.__fake.calls.filter((x) => x.cmd === c), cmd);

async function openDash(cfg = {}) {
  const o = await env.open("index.html", { storage: ONBOARDED, cfg });
  await o.page.waitForSelector("#app:not([hidden])");
  await o.page.click("#tab-dash");
  return o;
}

const tally = (page) =>
  page.evaluate(() => ({
    summary: document.getElementById("protSummary").textContent,
    bold: [...document.querySelectorAll("#protSummary b")].map((b) => b.textContent),
    week: document.getElementById("protWeek").textContent,
    source: document.getElementById("protSource").textContent,
    barsShown: !document.getElementById("protBars").hidden,
    bars: [...document.querySelectorAll(".prot-bar")].map((r) => [
      r.querySelector(".prot-bar-label").textContent,
      r.querySelector(".prot-bar-fill").style.width,
      r.querySelector(".prot-bar-n").textContent,
    ]),
  }));

describe("protection panel", () => {
  test("an empty usage log, then a tally that moves as the user works", async () => {
    const { page, context, errors } = await openDash();
    assert.deepEqual(await tally(page), {
      summary: "Nothing recorded yet. Mask something and the tally builds here, on this device only.",
      bold: [],
      week: "",
      source: "",
      barsShown: false,
      bars: [],
    });
    const now = Date.now();
    await fake(
      page,
      (ts) => {
        window.__fake.replies.protection_stats = {
          texts: 2,
          files: 1,
          total: 12345,
          byType: { email: 12000, job_title: 45, "<img src=x onerror=alert(1)>": 300 },
          firstTs: ts,
          lastTs: ts,
          week: 12345,
          logPath: "/data/<b>usage</b>.jsonl",
        };
      },
      now,
    );
    await page.click("#tab-text");
    await page.click("#tab-dash");
    await page.waitForFunction(() => document.querySelectorAll(".prot-bar").length === 3);
    const t = await tally(page);
    const day = await page.evaluate(
      (ts) => new Date(ts).toLocaleDateString(undefined, { year: "numeric", month: "long", day: "numeric" }),
      now,
    );
    assert.equal(
      t.summary,
      `Oskra has replaced 12,345 identifiers across 2 text passages and 1 document, since ${day}. 12,000 of them were emails.`,
    );
    assert.deepEqual(t.bold, ["12,345 identifiers"]);
    assert.equal(t.week, "12,345 in the last 7 days. None of it left this device.");
    assert.equal(
      t.source,
      "Counted from the local usage log at /data/<b>usage</b>.jsonl. It holds operation names, timings and per-type counts, never document text, and is never sent anywhere.",
    );
    assert.deepEqual(t.bars, [
      ["emails", "100%", "12000"],
      ["<img src=x onerror=alert(1)>", "3%", "300"],
      ["job title", "2%", "45"],
    ]);
    assert.equal(await page.locator("#protBars img").count(), 0);

    // A failed re-read leaves the last painting.
    await fake(page, () => {
      window.__fake.fail.protection_stats = "log unreadable";
    });
    await page.click("#tab-text");
    await page.click("#tab-dash");
    assert.equal((await tally(page)).bars.length, 3);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the bar is ink, not the censor bar", async () => {
    for (const scheme of ["light", "dark"]) {
      const { page, context } = await env.open("index.html", {
        storage: ONBOARDED,
        colorScheme: scheme,
        cfg: {
          replies: {
            protection_stats: {
              texts: 1,
              files: 0,
              total: 2,
              byType: { email: 2 },
              firstTs: 1,
              week: 0,
              logPath: "/u",
            },
          },
        },
      });
      await page.waitForSelector("#app:not([hidden])");
      await page.click("#tab-dash");
      await page.waitForSelector(".prot-bar-fill");
      const [fill, ink, week] = await page.evaluate(() => [
        getComputedStyle(document.querySelector(".prot-bar-fill")).backgroundColor,
        getComputedStyle(document.documentElement).getPropertyValue("--ink").trim(),
        document.getElementById("protWeek").textContent,
      ]);
      assert.equal(fill, scheme === "light" ? "rgb(20, 20, 20)" : "rgb(250, 249, 246)", ink);
      assert.equal(week, "Nothing in the last 7 days.");
      await context.close();
    }
  });

  test("receipt export: cancel, a fresh read when the tally never loaded, failure", async () => {
    const { page, context } = await openDash({ fail: { protection_stats: ["at boot", "on opening the tab"] } });
    await page.click("#exportReceipt");
    await page.waitForFunction(() => window.__fake.dialogs.length === 1);
    assert.equal((await calls(page, "export_receipt")).length, 0, "a cancelled picker does nothing");
    assert.equal(await statusText(page), "Runs locally. Drag a file onto the window to anonymize it.");

    // The boot read failed, so the export fetches the stats itself.
    await fake(page, () => {
      window.__fake.dialogReplies.open = ["/home/u/Receipts"];
    });
    const before = (await calls(page, "protection_stats")).length;
    await page.click("#exportReceipt");
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Receipt written"));
    assert.equal(await statusText(page), "Receipt written to /home/u/Receipts/oskra-protection-receipt.md");
    assert.equal(await page.locator("#status").getAttribute("class"), "status success");
    assert.equal((await calls(page, "protection_stats")).length, before + 1);
    const [call] = await calls(page, "export_receipt");
    assert.deepEqual(call.args, {
      dest: "/home/u/Receipts",
      stats: { texts: 0, files: 0, total: 0, byType: {}, firstTs: null, lastTs: null, week: 0, logPath: "" },
    });
    assert.equal((await rows(page, "exportReceipt")).map((r) => r.args.metrics.ok).join(), "true");

    await fake(page, () => {
      window.__fake.dialogReplies.open = ["/ro"];
      window.__fake.fail.export_receipt = "Permission denied (os error 13)";
    });
    await page.click("#exportReceipt");
    await page.waitForFunction(() => document.getElementById("status").className === "status error");
    assert.equal(await statusText(page), "Couldn't write the receipt: Permission denied (os error 13)");
    assert.equal((await rows(page, "exportReceipt")).length, 1);
    await context.close();
  });

  test("offline facts show the loopback address only; the command copies", async () => {
    const { page, context } = await openDash({
      replies: { get_pairing: { url: "http://127.0.0.1:8799", token: "s3cret-bridge-token" } },
    });
    await page.waitForFunction(() => document.getElementById("factService").textContent !== "checking…");
    assert.equal(await page.locator("#factService").textContent(), "http://127.0.0.1:8799 (loopback only)");
    assert.equal((await page.locator("#panel-dash").textContent()).includes("s3cret"), false);
    await page.click("#copyVerify");
    await page.waitForFunction(() => window.__fake.clipboard.length === 1);
    assert.deepEqual(await page.evaluate(() => window.__fake.clipboard), ["lsof -i -P | grep -i oskra"]);
    assert.equal(await statusText(page), "Command copied");
    await fake(page, () => {
      window.__fake.clipboardFails = true;
    });
    await page.click("#copyVerify");
    await page.waitForFunction(() => document.getElementById("status").className === "status error");
    assert.equal(await statusText(page), "Couldn't copy Command");
    await context.close();

    const down = await openDash({ fail: { get_pairing: "boom" } });
    await down.page.waitForFunction(() => document.getElementById("factService").textContent === "not started yet");
    await down.context.close();
  });

  test("self test: worked, found nothing, engine unreachable", async () => {
    const { page, context } = await openDash({ hold: ["self_test"] });
    const out = () =>
      page.evaluate(() => {
        const el = document.getElementById("selfTestOut");
        return [el.hidden, el.className, el.textContent, document.getElementById("selfTestBtn").disabled];
      });
    assert.equal((await out())[0], true, "hidden until the first run");
    await page.click("#selfTestBtn");
    assert.deepEqual(await out(), [false, "selftest-out", "Masking a built-in sample through the local engine…", true]);
    await page.evaluate(() => window.__fake.release("self_test"));
    await page.waitForFunction(() => !document.getElementById("selfTestBtn").disabled);
    assert.deepEqual(await out(), [
      false,
      "selftest-out",
      "Worked. 1 identifier replaced on 127.0.0.1:8787. Result: Write to ⟦EMAIL_1⟧",
      false,
    ]);

    await fake(page, () => {
      window.__fake.replies.self_test = { ok: false, found: 0, port: 8787, masked: "", sample: "" };
    });
    await page.click("#selfTestBtn");
    await page.waitForFunction(() => document.getElementById("selfTestOut").classList.contains("is-error"));
    assert.equal(
      (await out())[2],
      "The engine answered but found nothing in the sample, which should not happen. Check Diagnostics.",
    );

    await fake(page, () => {
      window.__fake.fail.self_test = "sidecar not ready";
    });
    await page.click("#selfTestBtn");
    await page.waitForFunction(() => document.getElementById("selfTestOut").textContent.startsWith("Couldn't"));
    assert.deepEqual(await out(), [
      false,
      "selftest-out is-error",
      "Couldn't reach the local engine: sidecar not ready",
      false,
    ]);
    const got = (await rows(page, "selfTest")).map((r) => {
      const { ok, found, error } = r.args.metrics;
      return { ok, found, error };
    });
    assert.deepEqual(got, [
      { ok: true, found: 1, error: undefined },
      { ok: false, found: 0, error: undefined },
      { ok: false, found: undefined, error: "sidecar not ready" },
    ]);
    await context.close();
  });
});
