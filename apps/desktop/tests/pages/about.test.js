import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite, OUT } from "./harness.js";

const env = suite({ before, after });

describe("About window", () => {
  test("facts, links, fitting and the demo", async () => {
    const { page, context, errors } = await env.open("about.html", {
      cfg: { replies: { status: { ready: true, tier: "full" } } },
      viewport: { width: 460, height: 620 },
      clock: true,
    });
    await page.waitForFunction(() => document.getElementById("aboutEngine").textContent !== "checking…");
    assert.equal(await page.locator("#aboutVersion").textContent(), "0.14.0");
    assert.equal(await page.locator("#aboutEngine").textContent(), "full · on this device");
    const about = await page.locator(".about").boundingBox();
    await page.mouse.click(about.x + 4, about.y + 4);
    await page.click("text=Privacy policy");
    assert.deepEqual(
      await page.evaluate(() => window.__fake.windowOps.filter((o) => o === "startDragging")),
      ["startDragging"],
      "the background drags, a link does not",
    );
    assert.deepEqual(await page.evaluate(() => window.__fake.opened), ["https://mq.studio/oskra/privacy"]);
    await page.waitForFunction(() => window.__fake.windowOps.some((o) => o[0] === "setSize"));
    const [, w, h] = await page.evaluate(() => window.__fake.windowOps.find((o) => o[0] === "setSize"));
    assert.equal(w, 460);
    assert.ok(h >= 320 && h <= 900, String(h));
    // The demo turns the line into its real values, one value after the other.
    assert.match(await page.locator("#aboutDemo").textContent(), /⟦PERSON_1⟧/);
    await page.clock.runFor(2000);
    await page.waitForFunction(() => !document.getElementById("aboutDemo").textContent.includes("⟦PERSON"));
    await page.screenshot({ path: `${OUT}/about.png` });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("engine texts when starting or down; reduced motion stays masked; a dark pin carries over", async () => {
    const starting = await env.open("about.html", {
      cfg: { replies: { status: { ready: false } } },
      reducedMotion: "reduce",
      storage: { "oskra.theme": "dark" },
      clock: true,
    });
    await starting.page.waitForFunction(() => document.getElementById("aboutEngine").textContent === "starting…");
    assert.equal(await starting.page.evaluate(() => document.documentElement.getAttribute("data-theme")), "dark");
    await starting.page.clock.runFor(12_000); // two turns of the demo, had it played
    assert.match(await starting.page.locator("#aboutDemo").textContent(), /⟦PERSON_1⟧/);
    await starting.context.close();
    const down = await env.open("about.html", { cfg: { fail: { status: "sidecar not ready" } } });
    await down.page.waitForFunction(() => document.getElementById("aboutEngine").textContent === "not running");
    await down.context.close();
  });
});
