import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite, rows, statusText } from "./harness.js";

const env = suite({ before, after });
const ONBOARDED = { "oskra.onboarded": "1", "oskra.coach": "done" };
const INSTALLED = { ready: true, tier: "full", modelInstalled: true };

async function openDetection(cfg = {}, opts = {}) {
  const o = await env.open("index.html", { cfg, storage: ONBOARDED, ...opts });
  await o.page.waitForSelector("#app:not([hidden])");
  await o.page.click("#tab-settings");
  await o.page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "status"));
  return o;
}

const shown = (page, id) => page.locator(`#${id}`).isVisible();
const text = (page, id) => page.locator(`#${id}`).textContent();
const calls = (page, cmd) =>
  page.evaluate((c) => window.__fake.calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);
const bar = (page, id) =>
  page.locator(`#${id}`).evaluate((b) => [b.style.transform, b.classList.contains("indeterminate")]);

describe("detection engine row", () => {
  test("follows the status: download offered until the full model is installed, then the missing OCR packs", async () => {
    const cases = [
      [{}, { dl: true, pill: false, ocr: false, state: /^Lite: regex rules only/ }],
      [
        { replies: { status: INSTALLED, ocr_lang_status: [] } },
        { dl: false, pill: true, ocr: false, state: /^Full: local AI model plus OCR/ },
      ],
      [
        { replies: { status: INSTALLED, ocr_lang_status: ["fra"] } },
        { dl: false, pill: true, ocr: "1 language pack available (fra)." },
      ],
      [
        { replies: { status: INSTALLED, ocr_lang_status: ["tur", "afr"] } },
        { ocr: "2 language packs available (tur, afr)." },
      ],
      [{ replies: { status: INSTALLED }, fail: { ocr_lang_status: "no data dir" } }, { ocr: false }],
      // OCR comes with the model's download: when that stage failed, the download is offered again.
      [
        { replies: { status: { ...INSTALLED, ocrInstalled: false }, ocr_lang_status: [] } },
        {
          dl: true,
          pill: false,
          ocr: false,
          state: /^Full: local AI model\. OCR for scans and images is not installed/,
        },
      ],
      [
        { replies: { status: { ready: true, tier: "regex", modelInstalled: false, modelDamaged: true } } },
        { dl: true, pill: false, state: /^The full model's files no longer match what was downloaded/ },
      ],
    ];
    for (const [cfg, want] of cases) {
      const { page, context, errors } = await openDetection(cfg);
      await page.waitForFunction(() => document.getElementById("engineState").textContent !== "Checking…");
      if ("dl" in want) assert.equal(await shown(page, "dl"), want.dl);
      if ("pill" in want) assert.equal(await shown(page, "engineFullPill"), want.pill);
      if (want.state) assert.match(await text(page, "engineState"), want.state);
      if (want.ocr) {
        await page.waitForSelector("#ocrLangRow:not([hidden])");
        assert.equal(await text(page, "ocrLangState"), want.ocr);
      } else {
        await page.waitForTimeout(100);
        assert.equal(await shown(page, "ocrLangRow"), false, JSON.stringify(cfg));
      }
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test("the Settings button starts the shared download; a failure stops the bar and offers the button again", async () => {
    const { page, context } = await openDetection({
      fail: { download_model: "no network connection" },
      hold: ["download_model"],
    });
    await page.click("#dl");
    assert.equal(await shown(page, "dlPanel2"), true);
    assert.equal(await text(page, "dlTitle2"), "Downloading models + OCR (~2.9 GB)…");
    assert.equal(await page.locator("#dl").isDisabled(), true);
    await page.evaluate(() =>
      window.__fake.emit("model-progress", "gliner_multi_pii-v1/onnx/model.onnx: 7% (84.0 of 1200.0 MB)"),
    );
    assert.deepEqual(await bar(page, "dlBar2"), ["scaleX(0.07)", false]);
    // Another download while this one runs does nothing.
    await page.evaluate(() => {
      document.getElementById("ocrTopup").click();
      document.getElementById("pfAddBtn").click();
    });
    assert.deepEqual(await calls(page, "topup_ocr_langs"), []);
    await page.evaluate(() => window.__fake.release("download_model"));
    await page.waitForFunction(() => document.getElementById("dlMsg2").textContent.startsWith("Download failed"));
    assert.equal(await text(page, "dlMsg2"), "Download failed: no network connection");
    assert.deepEqual(await bar(page, "dlBar2"), ["scaleX(0.07)", false]);
    assert.equal(await page.locator("#dl").isDisabled(), false);
    const [start] = await rows(page, "modelDownload");
    assert.equal(start.args.metrics.origin, "settings");
    await context.close();
  });
});

describe("top-ups", () => {
  test("OCR languages: added count, panel hidden after success; a failure stays, still", async () => {
    const { page, context } = await openDetection(
      {
        replies: { status: INSTALLED, ocr_lang_status: ["tur", "afr"] },
        queue: { topup_ocr_langs: [2, 1] },
      },
      { clock: true },
    );
    const putAway = () => page.locator("#dlPanel2").evaluate((p) => p.hidden);
    await page.waitForSelector("#ocrLangRow:not([hidden])");
    for (const [n, msg] of [
      [2, "Added 2 language packs."],
      [1, "Added 1 language pack."],
    ]) {
      await page.click("#ocrTopup");
      await page.waitForFunction((m) => document.getElementById("dlMsg2").textContent === m, msg);
      assert.equal(await text(page, "dlTitle2"), "Updating OCR languages…");
      assert.equal(await statusText(page), "OCR languages updated.", String(n));
      assert.deepEqual(await bar(page, "dlBar2"), ["scaleX(1)", false]);
      assert.equal(await putAway(), false);
      await page.clock.runFor(2600);
      assert.equal(await putAway(), true, "put away a while after it succeeds");
    }
    await page.evaluate(() => {
      window.__fake.fail.topup_ocr_langs = "OCR is not installed yet — run the full model download first";
    });
    await page.click("#ocrTopup");
    await page.waitForFunction(() =>
      document.getElementById("dlMsg2").textContent.startsWith("Language update failed"),
    );
    assert.equal(
      await statusText(page),
      "Language update failed: OCR is not installed yet — run the full model download first",
    );
    assert.deepEqual(await bar(page, "dlBar2"), ["scaleX(0)", false]);
    await page.clock.runFor(5000);
    assert.equal(await shown(page, "dlPanel2"), true, "a failure stays");
    assert.deepEqual(
      (await rows(page, "ocrLangTopup")).map((r) => [r.args.metrics.phase, r.args.metrics.ok]),
      [
        ["start", undefined],
        ["done", true],
        ["start", undefined],
        ["done", true],
        ["start", undefined],
        ["done", false],
      ],
    );
    await context.close();
  });

  test("source-file model: shown with the full model only, re-read after its download", async () => {
    const { page, context } = await openDetection({
      queue: {
        get_settings: [
          { intensity: "maximum", effectiveIntensity: "maximum", fullReady: true, pfReady: false },
          { intensity: "maximum", effectiveIntensity: "maximum", fullReady: true, pfReady: true },
        ],
      },
    });
    await page.waitForSelector("#pfRow:not([hidden])");
    assert.equal(
      await text(page, "intensityHint"),
      "Strongest protection, lowest leak. Everything runs on the full model. Add the source-file model below to speed up code.",
    );
    await page.click("#pfAddBtn");
    await page.waitForSelector("#pfRow", { state: "hidden" });
    assert.equal(await text(page, "dlMsg2"), "Source-file model added.");
    assert.equal(
      await text(page, "intensityHint"),
      "Strongest protection, lowest leak. Documents run on the full model, source files on a faster one built for code.",
    );
    await context.close();
  });
});

describe("intensity and countries", () => {
  const selected = (page) =>
    page.evaluate(() =>
      [...document.querySelectorAll("#intensitySeg [data-level]")].map((s) => [
        s.dataset.level,
        s.classList.contains("is-selected"),
        s.disabled,
      ]),
    );

  test("the choice and its hint follow the settings reply", async () => {
    const cases = [
      [
        { intensity: "maximum", effectiveIntensity: "high", fullReady: false },
        "maximum",
        true,
        "Maximum needs the full model. Running at High until it's installed.",
      ],
      [
        {},
        "high",
        true,
        "Regex plus on-device AI. Fast, but lighter protection (~1% residual leak, up to 2.6% on Catalan). Choose Maximum for the lowest leak.",
      ],
      [
        { intensity: "high", effectiveIntensity: "standard" },
        "high",
        true,
        "Running at standard (model not ready for high).",
      ],
      [
        { intensity: "standard", fullReady: true, pfReady: true },
        "standard",
        false,
        "Pattern rules only (emails, IDs, cards). Instant, no AI, lightest protection.",
      ],
    ];
    for (const [reply, level, maxDisabled, hint] of cases) {
      const { page, context } = await openDetection({ replies: { get_settings: reply } });
      await page.waitForFunction(() => document.getElementById("intensityHint").textContent !== "");
      const steps = await selected(page);
      assert.deepEqual(
        steps.filter(([, on]) => on).map(([l]) => l),
        [level],
        JSON.stringify(reply),
      );
      assert.equal(steps.find(([l]) => l === "maximum")[2], maxDisabled, JSON.stringify(reply));
      assert.equal(await text(page, "intensityHint"), hint);
      await context.close();
    }
  });

  test("a click sets the level and reports what is in force; a failure says so", async () => {
    const { page, context } = await openDetection({
      queue: { get_settings: [{ intensity: "high" }, { intensity: "standard", effectiveIntensity: "standard" }] },
    });
    await page.waitForFunction(() => document.getElementById("intensityHint").textContent !== "");
    await page.click('#intensitySeg [data-level="standard"]');
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Detection intensity"));
    assert.equal(await statusText(page), "Detection intensity: standard");
    assert.deepEqual(await calls(page, "set_intensity"), [{ level: "standard" }]);
    await page.evaluate(() => {
      window.__fake.fail.set_intensity = "invalid intensity: x";
    });
    await page.click('#intensitySeg [data-level="standard"]');
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Couldn't"));
    assert.equal(await statusText(page), "Couldn't change intensity: invalid intensity: x");
    assert.deepEqual(
      (await rows(page, "settingChange")).map((r) => r.args.metrics.value),
      ["standard"],
    );
    await context.close();
  });

  test("countries: all checked for an empty list; changes save what is checked", async () => {
    const { page, context } = await openDetection();
    await page.waitForFunction(() => document.querySelectorAll("#countryList input").length === 10);
    const boxes = () =>
      page.evaluate(() =>
        [...document.querySelectorAll("#countryList label")].map((l) => [
          l.textContent,
          l.querySelector("input").checked,
        ]),
      );
    assert.deepEqual(
      (await boxes()).map(([name]) => name),
      [
        "Spain",
        "United States",
        "United Kingdom",
        "France",
        "Germany",
        "Türkiye",
        "Italy",
        "South Africa",
        "Nigeria",
        "Kenya",
      ],
    );
    assert.ok((await boxes()).every(([, on]) => on));
    await page.evaluate(() => {
      for (const b of document.querySelectorAll("#countryList input"))
        if (!["ES", "FR"].includes(b.value)) b.checked = false;
    });
    await page.click('#countryList input[value="FR"]');
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Detecting"));
    assert.equal(await statusText(page), "Detecting IDs for: ES");
    await page.click('#countryList input[value="ES"]');
    await page.waitForFunction(() => document.getElementById("status").textContent === "Detecting all countries");
    await page.evaluate(() => {
      window.__fake.fail.set_countries = "settings file is read-only";
    });
    await page.click('#countryList input[value="IT"]');
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Couldn't"));
    assert.equal(await statusText(page), "Couldn't update countries: settings file is read-only");
    assert.equal(await page.locator('#countryList input[value="IT"]').isChecked(), true);
    assert.deepEqual(await calls(page, "set_countries"), [
      { countries: ["ES"] },
      { countries: [] },
      { countries: ["IT"] },
    ]);
    assert.deepEqual(
      (await rows(page, "settingChange")).map((r) => [r.args.metrics.setting, r.args.metrics.value]),
      [
        ["countries", 1],
        ["countries", 0],
      ],
    );
    await context.close();
  });
});
