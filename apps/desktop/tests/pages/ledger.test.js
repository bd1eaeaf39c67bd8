import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite, paste, rows, statusText } from "./harness.js";

const env = suite({ before, after });

describe("ledger and walkthrough", () => {
  test("the ledger lines tokens up with their originals under a bar", async () => {
    const { page, context } = await env.open("index.html", {
      storage: { "oskra.onboarded": "1", "oskra.coach": "done" },
    });
    await page.waitForSelector("#app:not([hidden])");
    assert.match(await page.locator("#ledgerEmptyText").textContent(), /^Nothing masked yet\./);
    await paste(page, "Ana Ruiz met Luis Gil. Ana Ruiz paid x@evil.example");
    await page.waitForSelector("#ledgerList li");
    assert.equal(await page.locator("#ledgerCount").textContent(), "3 values");
    const items = await page.locator("#ledgerList li").evaluateAll((lis) =>
      lis.map((li) => ({
        token: li.querySelector(".lg-token").textContent,
        n: li.querySelector(".lg-n").textContent,
        name: li.querySelector(".lg-orig").getAttribute("aria-label"),
        value: li.querySelector(".lg-orig").textContent,
      })),
    );
    assert.deepEqual(items, [
      { token: "⟦EMAIL_1⟧", n: "", name: "Original for ⟦EMAIL_1⟧: x@evil.example", value: "x@evil.example" },
      { token: "⟦PERSON_1⟧", n: "×2", name: "Original for ⟦PERSON_1⟧: Ana Ruiz", value: "Ana Ruiz" },
      { token: "⟦PERSON_2⟧", n: "", name: "Original for ⟦PERSON_2⟧: Luis Gil", value: "Luis Gil" },
    ]);
    const btn = page.locator(".lg-orig").nth(1);
    assert.equal(await btn.getAttribute("title"), "Show the original");
    await btn.click();
    assert.equal(await btn.getAttribute("aria-expanded"), "true");

    // An original that holds markup is shown as text.
    const hostile = '<img src=x onerror="window.__pwned=1">';
    await page.evaluate(() => {
      window.__fake.replies.mask = { text: "Mail ⟦EMAIL_1⟧ now", mappingId: "map-1", counts: { email: 1 } };
    });
    await page.click("#modeUnmask");
    await page.click("#modeMask");
    await page.click("#editBtn");
    await page.fill("#input", `Mail ${hostile} now`);
    await page.click("#runBtn");
    await page.waitForFunction(() => document.getElementById("ledgerCount").textContent === "1 value");
    assert.equal(await page.locator(".lg-val").textContent(), hostile);
    assert.equal(await page.locator("#ledgerList img").count(), 0);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    await context.close();
  });

  test("adjacent tokens make every original unrecoverable", async () => {
    const { page, context } = await env.open("index.html", {
      storage: { "oskra.onboarded": "1", "oskra.coach": "done" },
      cfg: { replies: { mask: { text: "⟦PERSON_1⟧⟦PERSON_2⟧ signed", mappingId: "m", counts: { person: 2 } } } },
    });
    await page.waitForSelector("#app:not([hidden])");
    await paste(page, "Ana Ruiz Luis Gil signed");
    await page.waitForSelector("#ledgerList li");
    const texts = await page.locator(".lg-orig").allTextContents();
    assert.deepEqual(texts, ["original not recoverable from this text", "original not recoverable from this text"]);
    assert.equal(await page.locator(".lg-orig").first().isDisabled(), true);
    assert.equal(await page.locator(".lg-bar").count(), 0);
    await context.close();
  });

  test("the walkthrough runs the whole round trip", async () => {
    const { page, context, errors } = await env.open("index.html", { storage: { "oskra.onboarded": "1" } });
    await page.waitForSelector("#coach:not([hidden])");
    const step = async () => [
      await page.locator("#coachStep").textContent(),
      await page.locator("#coachTitle").textContent(),
    ];
    assert.deepEqual(await step(), ["step 1 of 5", "Try it on something real-shaped."]);
    await page.click("#coachGo");
    assert.deepEqual(await step(), ["step 2 of 5", "Anonymize it."]);
    assert.match(await page.locator("#input").inputValue(), /NIF 47382915V/);
    await page.waitForTimeout(50);
    assert.equal(
      await page.evaluate(() => window.__fake.calls.filter((c) => c.cmd === "mask").length),
      0,
      "the sample is not auto-run",
    );
    await page.click("#coachGo");
    await page.waitForFunction(() => document.getElementById("coachStep").textContent === "step 3 of 5");
    const masked = await page.locator("#result").textContent();
    assert.doesNotMatch(masked, /Jordi|47382915V|ES91|@example|612 345/);
    await page.click("#coachGo");
    assert.deepEqual(await page.evaluate(() => window.__fake.clipboard), [masked]);
    assert.deepEqual(await step(), ["step 4 of 5", "An example reply, written for this walkthrough."]);
    assert.match(await page.locator("#input").inputValue(), /^Summary of the deed for ⟦PERSON_1⟧:/);
    assert.equal(await page.locator("#runLabel").textContent(), "De-anonymize");
    await page.click("#coachGo");
    await page.waitForFunction(() => document.getElementById("coachStep").textContent === "step 5 of 5");
    assert.match(await page.locator("#result").textContent(), /^Summary of the deed for Marta Vidal Roca:/);
    await page.click("#coachGo");
    assert.equal(await page.locator("#coach").isHidden(), true);
    assert.equal(await page.evaluate(() => localStorage.getItem("oskra.coach")), "done");
    const coach = (await rows(page, "coach")).map((r) => `${r.args.metrics.phase}:${r.args.metrics.step}`);
    assert.deepEqual(coach, ["step:0", "step:1", "step:2", "step:3", "step:4", "end:4"]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a failed anonymize keeps the card on its step; Skip at step 3 writes skip then end", async () => {
    const { page, context } = await env.open("index.html", {
      storage: { "oskra.onboarded": "1" },
      cfg: { fail: { mask: ["sidecar not ready"] } },
    });
    await page.waitForSelector("#coach:not([hidden])");
    await page.click("#coachGo");
    await page.click("#coachGo");
    await page.waitForFunction(() => document.getElementById("status").classList.contains("error"));
    assert.equal(await statusText(page), "Error: sidecar not ready");
    assert.equal(await page.locator("#coachStep").textContent(), "step 2 of 5");
    await page.click("#coachGo");
    await page.waitForFunction(() => document.getElementById("coachStep").textContent === "step 3 of 5");
    await page.click("#coachSkip");
    assert.equal(await page.locator("#coach").isHidden(), true);
    const coach = (await rows(page, "coach")).map((r) => `${r.args.metrics.phase}:${r.args.metrics.step}`);
    assert.deepEqual(coach.slice(-2), ["skip:2", "end:2"]);
    assert.equal(await page.evaluate(() => localStorage.getItem("oskra.coach")), "done");
    await context.close();
  });
});
