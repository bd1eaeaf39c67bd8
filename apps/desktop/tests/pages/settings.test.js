import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite } from "./harness.js";

const env = suite({ before, after });
const ONBOARDED = { "oskra.onboarded": "1", "oskra.coach": "done" };

const openGroup = (page) => page.evaluate(() => ({
  selected: [...document.querySelectorAll('.subtabs [role="tab"][aria-selected="true"]')].map((t) => [t.id, t.tabIndex]),
  shown: [...document.querySelectorAll(".sgroup")].filter((g) => !g.hidden).map((g) => g.id),
  stored: localStorage.getItem("oskra.settingsTab"),
}));

async function openSettings(storage = {}) {
  const o = await env.open("index.html", { storage: { ...ONBOARDED, ...storage } });
  await o.page.waitForSelector("#app:not([hidden])");
  await o.page.click("#tab-settings");
  return o;
}

describe("settings frame", () => {
  test("the stored group opens at load; an unknown or missing one opens Detection", async () => {
    const cases = [
      [{ "oskra.settingsTab": "connect" }, "connect"],
      [{ "oskra.settingsTab": "diagnostics" }, "diagnostics"],
      [{ "oskra.settingsTab": "<b>x</b>" }, "detection"],
      [{ "oskra.settingsTab": "" }, "detection"],
      [{}, "detection"],
    ];
    for (const [storage, group] of cases) {
      const { page, context, errors } = await openSettings(storage);
      assert.deepEqual(await openGroup(page), { selected: [[`stab-${group}`, 0]], shown: [`sgroup-${group}`], stored: group }, JSON.stringify(storage));
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test("clicks and arrow keys switch groups, wrap at the ends and survive a reload", async () => {
    const { page, context } = await openSettings();
    await page.click("#stab-app");
    assert.deepEqual(await openGroup(page), { selected: [["stab-app", 0]], shown: ["sgroup-app"], stored: "app" });
    await page.click("#stab-diagnostics");
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.evaluate(() => document.activeElement.id), "stab-detection");
    assert.deepEqual((await openGroup(page)).shown, ["sgroup-detection"]);
    await page.keyboard.press("ArrowLeft");
    assert.equal(await page.evaluate(() => document.activeElement.id), "stab-diagnostics");
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("Enter");
    assert.deepEqual(await openGroup(page), { selected: [["stab-app", 0]], shown: ["sgroup-app"], stored: "app" });
    assert.equal(await page.locator("#tab-settings").getAttribute("aria-selected"), "true", "sub-tab keys stay inside Settings");

    await page.reload();
    await page.waitForSelector("#app:not([hidden])");
    assert.deepEqual((await openGroup(page)).shown, ["sgroup-app"]);
    await context.close();
  });

  test("a storage that refuses writes still switches groups", async () => {
    const { page, context, errors } = await openSettings();
    await page.evaluate(() => { Storage.prototype.setItem = () => { throw new DOMException("quota", "QuotaExceededError"); }; });
    await page.click("#stab-data");
    const g = await openGroup(page);
    assert.deepEqual(g.shown, ["sgroup-data"]);
    assert.equal(g.stored, "detection");
    assert.deepEqual(errors, []);
    await context.close();
  });
});
