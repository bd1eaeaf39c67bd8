import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { suite, paste, OUT } from "./harness.js";

const env = suite({ before, after });
const ONBOARDED = { "oskra.onboarded": "1", "oskra.coach": "done" };

const palette = (page) =>
  page.evaluate(() => ({
    bg: getComputedStyle(document.documentElement).getPropertyValue("--bg").trim(),
    scheme: getComputedStyle(document.documentElement).colorScheme,
    theme: document.documentElement.getAttribute("data-theme"),
    cls: document.documentElement.className,
  }));

describe("frame", () => {
  test("theme pin against the system preference", async () => {
    const cases = [
      ["dark", "light", "#141414", "dark"],
      ["light", "dark", "#faf9f6", "light"],
      ["system", "dark", "#141414", "light dark"],
      ["", "light", "#faf9f6", "light dark"],
      ["purple", "dark", "#141414", "light dark"],
    ];
    for (const [pin, system, bg, scheme] of cases) {
      const { page, context } = await env.open("index.html", {
        storage: { ...ONBOARDED, "oskra.theme": pin },
        colorScheme: system,
      });
      await page.waitForSelector("#app:not([hidden])");
      const p = await palette(page);
      assert.equal(p.bg, bg, `${pin} on ${system}`);
      assert.equal(p.scheme, scheme, `${pin} on ${system}`);
      assert.equal(p.cls, "mac");
      await context.close();
    }
  });

  test("tabs: click, arrow keys with wrap-around", async () => {
    const { page, context } = await env.open("index.html", { storage: ONBOARDED });
    await page.waitForSelector("#app:not([hidden])");
    await page.focus("#tab-text");
    await page.keyboard.press("ArrowLeft");
    assert.equal(await page.evaluate(() => document.activeElement.id), "tab-settings");
    assert.equal(await page.locator("#panel-settings").isVisible(), true);
    assert.equal(await page.locator("#panel-text").isHidden(), true);
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.locator("#tab-text").getAttribute("aria-selected"), "true");
    await page.click("#tab-files");
    const sel = await page
      .locator('.tabs [role="tab"][aria-selected="true"]')
      .evaluateAll((ts) => ts.map((t) => [t.id, t.tabIndex]));
    assert.deepEqual(sel, [["tab-files", 0]]);
    await context.close();
  });

  test("header: presses on empty space or the badge drag, presses on tabs do not; double click maximises", async () => {
    const { page, context } = await env.open("index.html", { storage: ONBOARDED });
    await page.waitForSelector("#app:not([hidden])");
    const ops = () => page.evaluate(() => window.__fake.windowOps.splice(0));
    await page.click("#tab-files");
    assert.deepEqual(await ops(), []);
    await page.click("#tierBadge");
    assert.deepEqual(await ops(), ["startDragging"]);
    const box = await page.locator(".chips").boundingBox();
    await page.mouse.click(box.x - 20, box.y + 5, { button: "right" });
    assert.deepEqual(await ops(), []);
    await page.mouse.dblclick(box.x - 20, box.y + 5);
    assert.deepEqual(await ops(), ["startDragging", "toggleMaximize"]);
    await context.close();
  });

  test("drop veil follows the view and hands dropped paths on", async () => {
    const { page, context } = await env.open("index.html");
    await page.waitForSelector("#onboarding:not([hidden])");
    await page.evaluate(() => window.__fake.drag({ type: "enter", paths: [], position: { x: 1, y: 1 } }));
    assert.equal(await page.locator("#dropveil").isHidden(), true, "no veil during onboarding");
    await page.click("text=Get started");
    await page.click("#engineLite");
    await page.click("#enterApp");
    await page.evaluate(() => window.__fake.drag({ type: "over", paths: [], position: { x: 1, y: 1 } }));
    assert.equal(await page.locator("#dropveil").isVisible(), true);
    assert.equal(await page.locator("#dropTitle").textContent(), "Drop to anonymize");
    assert.equal(await page.locator("#dropSub").textContent(), "pdf · docx · md · txt · csv · rtf → .masked.md");
    await page.evaluate(() => window.__fake.drag({ type: "drop", paths: [] }));
    assert.equal(await page.locator("#dropveil").isHidden(), true);
    assert.equal(
      await page.locator("#tab-text").getAttribute("aria-selected"),
      "true",
      "a drop without paths changes nothing",
    );
    await page.evaluate(() => window.__fake.drag({ type: "enter" }));
    await page.evaluate(() => window.__fake.drag({ type: "leave" }));
    assert.equal(await page.locator("#dropveil").isHidden(), true);
    await page.evaluate(() => window.__fake.drag({ type: "drop", paths: ["/tmp/<b>a</b>.pdf"] }));
    assert.equal(await page.locator("#tab-files").getAttribute("aria-selected"), "true");
    await context.close();
  });

  test("screenshots of the Text panel, light and dark", async () => {
    await mkdir(OUT, { recursive: true });
    for (const scheme of ["light", "dark"]) {
      const { page, context, errors } = await env.open("index.html", { storage: ONBOARDED, colorScheme: scheme });
      await page.waitForSelector("#app:not([hidden])");
      await paste(
        page,
        "Hi Marta Vidal Roca, the seller Jordi Puig Serra (NIF 47382915V) lives at Carrer de Verdi 112, Barcelona.\n" +
          "Pay ES91 2100 0418 4502 0005 1332 and write to jordi.puig@example.com or call 612 345 678.\n\n" +
          "Jordi Puig Serra will sign on Friday.",
      );
      await page.waitForFunction(() => !document.getElementById("result").classList.contains("playing"));
      await page.hover(".lg-orig >> nth=1");
      await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
      await page.screenshot({ path: `${OUT}/text-panel-${scheme}.png` });
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test("nothing breaks the content security policy", async () => {
    const { page, context } = await env.open("index.html", { storage: ONBOARDED });
    await page.waitForSelector("#app:not([hidden])");
    await page.waitForLoadState("load");
    // Loaded, fonts in, painted twice: every violation of the first view has been reported to the
    // page by now (a report to the server may still be on its way).
    await page.evaluate(() =>
      document.fonts.ready.then(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))),
    );
    assert.deepEqual(await page.evaluate(() => window.__violations), []);
    assert.deepEqual(env.srv.violations, []);
    await context.close();
  });
});
