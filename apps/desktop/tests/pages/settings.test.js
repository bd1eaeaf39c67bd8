import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite, rows, statusText } from "./harness.js";

const env = suite({ before, after });
const ONBOARDED = { "oskra.onboarded": "1", "oskra.coach": "done" };

const openGroup = (page) =>
  page.evaluate(() => ({
    selected: [...document.querySelectorAll('.subtabs [role="tab"][aria-selected="true"]')].map((t) => [
      t.id,
      t.tabIndex,
    ]),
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
      assert.deepEqual(
        await openGroup(page),
        { selected: [[`stab-${group}`, 0]], shown: [`sgroup-${group}`], stored: group },
        JSON.stringify(storage),
      );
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
    assert.equal(
      await page.locator("#tab-settings").getAttribute("aria-selected"),
      "true",
      "sub-tab keys stay inside Settings",
    );

    await page.reload();
    await page.waitForSelector("#app:not([hidden])");
    assert.deepEqual((await openGroup(page)).shown, ["sgroup-app"]);
    await context.close();
  });

  test("a storage that refuses writes still switches groups", async () => {
    const { page, context, errors } = await openSettings();
    await page.evaluate(() => {
      Storage.prototype.setItem = () => {
        throw new DOMException("quota", "QuotaExceededError");
      };
    });
    await page.click("#stab-data");
    const g = await openGroup(page);
    assert.deepEqual(g.shown, ["sgroup-data"]);
    assert.equal(g.stored, "detection");
    assert.deepEqual(errors, []);
    await context.close();
  });
});

const calls = (page, cmd) =>
  page.evaluate((c) => window.__fake.calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);
const active = (page) => page.evaluate(() => document.activeElement.id);
const waitStatus = (page, prefix) =>
  page.waitForFunction((p) => document.getElementById("status").textContent.startsWith(p), prefix);

describe("settings: data", () => {
  test("persistence switch: on, off, and a refused key", async () => {
    const { page, context } = await openSettings({ "oskra.settingsTab": "data" });
    await page.click("#persistToggle");
    await waitStatus(page, "Mappings will be remembered");
    assert.equal(await page.locator("#obPersist").isChecked(), true, "onboarding's switch follows");
    assert.match(
      await page.locator("#mapState").textContent(),
      /^No mapping yet\. .* Stored encrypted on this device\./,
    );
    await page.click("#persistToggle");
    await waitStatus(page, "Mappings are now memory-only. Gone when you quit.");
    assert.deepEqual(await calls(page, "set_persist"), [{ enabled: true }, { enabled: false }]);
    assert.deepEqual(
      (await rows(page, "settingChange")).map((r) => [r.args.metrics.setting, r.args.metrics.value]),
      [
        ["persist", true],
        ["persist", false],
      ],
    );

    await page.evaluate(() => {
      window.__fake.fail.set_persist = "no key in the <b>keychain</b>";
    });
    await page.click("#persistToggle");
    await waitStatus(page, "Couldn't enable persistence: ");
    assert.equal(await statusText(page), "Couldn't enable persistence: no key in the <b>keychain</b>");
    assert.equal(await page.locator("#persistToggle").isChecked(), false);
    assert.match(await page.locator("#mapState").textContent(), /Lives in memory only\. Gone when you quit\.$/);
    await context.close();
  });

  test("surrogates switch on only through the confirmation card; either way forgets all mappings", async () => {
    const { page, context } = await openSettings({ "oskra.settingsTab": "data" });
    await page.click("#personToggle");
    assert.equal(await page.locator("#personToggle").isChecked(), false);
    assert.equal(await page.locator("#ppConfirm").isVisible(), true);
    assert.equal(await active(page), "ppEnable");
    await page.click("#ppCancel");
    assert.equal(await page.locator("#ppConfirm").isHidden(), true);
    assert.equal(await active(page), "personToggle");
    assert.equal((await calls(page, "forget_mappings")).length, 0, "cancel forgets nothing");

    await page.click("#personToggle");
    await page.click("#ppEnable");
    await waitStatus(page, "Surrogates on.");
    assert.equal(
      await statusText(page),
      "Surrogates on. PII becomes realistic fake values. Remember to de-anonymize before sharing.",
    );
    assert.equal(await page.locator("#personToggle").isChecked(), true);
    assert.equal(await page.evaluate(() => localStorage.getItem("oskra.pseudoMode")), "1");
    assert.equal((await calls(page, "forget_mappings")).length, 1);

    await page.click("#personToggle");
    await waitStatus(page, "Surrogates off.");
    assert.equal(await page.evaluate(() => localStorage.getItem("oskra.pseudoMode")), "0");
    assert.equal((await calls(page, "forget_mappings")).length, 2);
    assert.deepEqual(
      (await rows(page, "settingChange")).map((r) => [r.args.metrics.value, r.args.metrics.pseudoMode]),
      [
        [true, true],
        [false, false],
      ],
      "the row carries the new mode",
    );

    await page.click("#settingsForget");
    await waitStatus(page, "All mappings forgotten.");
    assert.equal((await calls(page, "forget_mappings")).length, 3);
    await context.close();
  });

  test("with a mapping held, every step that drops it asks first and says what goes", async () => {
    const { page, context } = await env.open("index.html", {
      storage: { ...ONBOARDED, "oskra.settingsTab": "data", "oskra.mappingId": "kept-7", "oskra.pseudoMode": "1" },
      cfg: {
        replies: { get_settings: { persistMappings: true } },
        dialogReplies: { confirm: [false, false, false, true] },
      },
    });
    await page.waitForSelector("#app:not([hidden])");
    await page.click("#tab-settings");
    const asked = () =>
      page.evaluate(() => window.__fake.dialogs.filter((d) => d.kind === "confirm").map((d) => d.args));
    const goes = "the texts and files masked with it can no longer be restored.";

    await page.click("#persistToggle");
    await page.waitForFunction(() => window.__fake.dialogs.length === 1);
    assert.equal(await page.locator("#persistToggle").isChecked(), true, "declined: still on");
    await page.click("#personToggle");
    await page.waitForFunction(() => window.__fake.dialogs.length === 2);
    assert.equal(await page.locator("#personToggle").isChecked(), true, "declined: surrogates stay on");
    await page.click("#settingsForget");
    await page.waitForFunction(() => window.__fake.dialogs.length === 3);
    assert.deepEqual(await calls(page, "set_persist"), []);
    assert.deepEqual(await calls(page, "forget_mappings"), []);
    assert.deepEqual(await asked(), [
      [
        `Turn off remembered mappings? The stored mappings are deleted, the current one with them, so ${goes}`,
        { title: "Stop remembering mappings", kind: "warning" },
      ],
      [
        `Turning surrogates off forgets the current mapping, so ${goes}`,
        { title: "Turn surrogates off", kind: "warning" },
      ],
      [`Forget the current mapping? The ${goes.slice(4)}`, { title: "Forget mapping", kind: "warning" }],
    ]);

    await page.click("#settingsForget");
    await waitStatus(page, "All mappings forgotten.");
    assert.equal((await calls(page, "forget_mappings")).length, 1);
    // Nothing held any more: nothing to lose, nothing asked.
    await page.click("#persistToggle");
    await waitStatus(page, "Mappings are now memory-only.");
    assert.equal((await asked()).length, 4);
    await context.close();
  });

  test("the surrogates card says that the current mapping goes, when one is held", async () => {
    for (const held of [false, true]) {
      const { page, context } = await env.open("index.html", {
        storage: { ...ONBOARDED, "oskra.settingsTab": "data", "oskra.mappingId": "kept-7" },
        cfg: { replies: { get_settings: { persistMappings: held } } },
      });
      await page.waitForSelector("#app:not([hidden])");
      await page.click("#tab-settings");
      await page.click("#personToggle");
      assert.equal(await page.locator("#ppConfirm").isVisible(), true);
      assert.equal(await page.locator("#ppForgets").isVisible(), held, String(held));
      await context.close();
    }
  });

  test('only a stored "1" turns surrogates on at load', async () => {
    for (const [stored, on] of [
      ["1", true],
      ["0", false],
      ["true", false],
      [null, false],
    ]) {
      const storage = { "oskra.settingsTab": "data", ...(stored === null ? {} : { "oskra.pseudoMode": stored }) };
      const { page, context } = await openSettings(storage);
      assert.equal(await page.locator("#personToggle").isChecked(), on, String(stored));
      await context.close();
    }
  });
});

const pressed = (page, seg) =>
  page.evaluate(
    (id) =>
      [...document.querySelectorAll(`#${id} .intensity-step`)]
        .filter((b) => b.classList.contains("is-selected") && b.getAttribute("aria-pressed") === "true")
        .map((b) => b.querySelector("b").textContent),
    seg,
  );

describe("settings: app", () => {
  test("theme pin applies at once, survives a reload, and the About window follows", async () => {
    const { page, context } = await openSettings({ "oskra.settingsTab": "app" });
    assert.deepEqual(await pressed(page, "themeSeg"), ["System"]);
    const about = await context.newPage();
    await about.goto(page.url().replace("index.html", "about.html"));
    await page.click('[data-theme-choice="dark"]');
    assert.equal(await statusText(page), "Theme pinned to dark.");
    assert.equal(await page.evaluate(() => document.documentElement.getAttribute("data-theme")), "dark");
    assert.deepEqual(await pressed(page, "themeSeg"), ["Dark"]);
    await about.waitForFunction(() => document.documentElement.getAttribute("data-theme") === "dark");

    await page.reload();
    await page.waitForSelector("#app:not([hidden])");
    await page.click("#tab-settings");
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).colorScheme), "dark");
    assert.deepEqual(await pressed(page, "themeSeg"), ["Dark"]);

    await page.click('[data-theme-choice="system"]');
    assert.equal(await statusText(page), "Theme follows your system appearance.");
    assert.deepEqual(
      await page.evaluate(() => [
        localStorage.getItem("oskra.theme"),
        document.documentElement.hasAttribute("data-theme"),
      ]),
      ["system", false],
    );
    await about.waitForFunction(() => !document.documentElement.hasAttribute("data-theme"));
    assert.deepEqual(
      (await rows(page, "settingChange")).map((r) => r.args.metrics.value),
      ["system"],
      "rows of this load",
    );
    await context.close();
  });

  test("presence: the choice in force sends nothing; a change is stored; a failure changes nothing", async () => {
    const { page, context } = await openSettings({ "oskra.settingsTab": "app" });
    assert.deepEqual(await pressed(page, "presenceSeg"), ["Dock and menu bar"]);
    await page.click('[data-presence="both"]');
    await page.click('[data-presence="menubar"]');
    await waitStatus(page, "Oskra now lives");
    assert.equal(await statusText(page), "Oskra now lives in the menu bar only. Click the menu bar icon to open it.");
    assert.deepEqual(await calls(page, "set_menubar_only"), [{ enabled: true }]);
    assert.deepEqual(await pressed(page, "presenceSeg"), ["Menu bar only"]);
    await page.evaluate(() => {
      window.__fake.fail.set_menubar_only = "no tray";
    });
    await page.click('[data-presence="both"]');
    await waitStatus(page, "Couldn't change where Oskra lives: no tray");
    assert.deepEqual(await pressed(page, "presenceSeg"), ["Menu bar only"]);
    assert.deepEqual(
      (await rows(page, "settingChange")).map((r) => [r.args.metrics.setting, r.args.metrics.value]),
      [["menubarOnly", true]],
    );
    await context.close();

    const stored = await env.open("index.html", {
      storage: { ...ONBOARDED, "oskra.settingsTab": "app" },
      cfg: { replies: { get_settings: { menubarOnly: true } } },
    });
    await stored.page.waitForSelector("#app:not([hidden])");
    await stored.page.waitForFunction(() =>
      document.querySelector('[data-presence="menubar"]').classList.contains("is-selected"),
    );
    await stored.context.close();
  });
});
