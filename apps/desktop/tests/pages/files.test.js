import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite, rows, statusText } from "./harness.js";

const env = suite({ before, after });
const ONBOARDED = { "oskra.onboarded": "1", "oskra.coach": "done" };
const MAXIMUM = {
  persistMappings: false,
  devMode: false,
  countries: [],
  intensity: "maximum",
  effectiveIntensity: "maximum",
  fullReady: true,
};
const HIGH_WITH_MODEL = { ...MAXIMUM, intensity: "high", effectiveIntensity: "high" };

async function openFiles(opts = {}) {
  const o = await env.open("index.html", { ...opts, storage: { ...ONBOARDED, ...(opts.storage ?? {}) } });
  await o.page.waitForSelector("#app:not([hidden])");
  await o.page.click("#tab-files");
  return o;
}
const drop = (page, paths) => page.evaluate((p) => window.__fake.drag({ type: "drop", paths: p }), paths);
const lines = (page) =>
  page.$$eval("#fileList .file-row", (rs) =>
    rs.map((r) => [r.querySelector(".file-name").textContent, r.querySelector(".file-line").textContent]),
  );
const calls = (page, cmd) =>
  page.evaluate((c) => window.__fake.calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);
const dialogs = (page, kind) =>
  page.evaluate((k) => window.__fake.dialogs.filter((d) => d.kind === k).map((d) => d.args), kind);
const settle = (page, n) =>
  page.waitForFunction((k) => document.querySelectorAll("#fileList .file-row:not(.is-working)").length >= k, n);

describe("Files panel", () => {
  test("a dropped PDF is anonymized next to the original, keeps the mapping and offers OCR once", async () => {
    const { page, context, errors } = await openFiles();
    await page.evaluate(() => window.__fake.drag({ type: "enter" }));
    assert.equal(await page.locator("#dropTitle").textContent(), "Drop to anonymize");
    await drop(page, ["/home/u/docs/report.pdf"]);
    await settle(page, 1);
    assert.deepEqual(await lines(page), [["report.pdf", "→ report.masked.md · 1 masked"]]);
    assert.equal(await statusText(page), "Anonymized report.pdf.");
    const [args] = await calls(page, "mask_path");
    assert.deepEqual(
      [args.mappingId, args.outDir, args.forceOcr, Object.keys(args.policy).length],
      [null, null, false, 12],
    );
    assert.equal(
      await page.locator("#filesMapState").textContent(),
      "Mapping active. Masked files can be restored. Lives in memory only. Gone when you quit.",
    );
    const [row] = await rows(page, "maskFile");
    assert.deepEqual(
      [row.args.metrics.ext, row.args.metrics.ok, row.args.metrics.counts],
      ["pdf", true, { person: 1 }],
    );

    await page.click(".ocr-retry");
    await settle(page, 2);
    const second = (await calls(page, "mask_path"))[1];
    assert.deepEqual([second.forceOcr, second.mappingId], [true, "map-1"]);
    assert.equal(await page.locator(".ocr-retry").count(), 0, "the OCR pass does not offer OCR again");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("restore needs a mapping; three drops start three restores, newest on top", async () => {
    const { page, context } = await openFiles();
    await page.click("#fileModeUnmask");
    await drop(page, ["/a/x.masked.md"]);
    assert.equal(await statusText(page), "No mapping yet. Anonymize something first this session.");
    assert.equal(await page.locator("#fileList .file-row").count(), 0);
    await page.evaluate(() => {
      window.__fake.mappings["m-9"] = { byToken: {} };
    });
    await page.click("#fileModeMask");
    await drop(page, ["/a/seed.txt"]);
    await settle(page, 1);
    await page.click("#fileModeUnmask");
    assert.match(await page.locator("#dropZoneTitle").textContent(), /Drop a masked file/);
    await drop(page, ["/a/one.masked.md", "/a/two.masked.md", "/a/three.md"]);
    await settle(page, 4);
    assert.deepEqual((await lines(page)).slice(0, 3), [
      ["three.md", "→ three.unmasked.md"],
      ["two.masked.md", "→ two.unmasked.md"],
      ["one.masked.md", "→ one.unmasked.md"],
    ]);
    assert.equal((await calls(page, "unmask_path")).length, 3);

    // Tokens the mapping did not know are left in the copy: the row and the status say so.
    await page.evaluate(() => {
      window.__fake.queue.unmask_path = [
        { text: "⟦EMAIL_7⟧", unrestored: 2, outPath: "/a/four.unmasked.md" },
        { text: "x", unrestored: 1 },
      ];
    });
    await drop(page, ["/a/four.masked.md"]);
    await settle(page, 5);
    assert.deepEqual((await lines(page))[0], ["four.masked.md", "→ four.unmasked.md · 2 not restored"]);
    assert.equal(
      await statusText(page),
      "Restored four.masked.md in part: 2 token-like strings were not recognised by this session's mapping and left as written. Check the copy before using it.",
    );
    assert.equal(await page.locator("#fileList .file-row.is-error").count(), 1);
    await drop(page, ["/a/five.md"]);
    await settle(page, 6);
    assert.deepEqual((await lines(page))[0], ["five.md", "1 not restored"]);
    assert.match(await statusText(page), /^Restored five\.md in part: 1 token-like string was not/);
    await context.close();
  });

  test("one session, one mapping: files dropped together and folder runs share it", async () => {
    // The bridge answers after 150 ms of the page's clock, which moves only here: what runs
    // at once is read off the page, not off how fast a loaded machine gets to look.
    const { page, context } = await openFiles({ cfg: { delay: { mask_path: 150, mask_folder: 150 } }, clock: true });
    const working = () => page.locator("#fileList .file-row.is-working").count();
    const sent = (n) =>
      page.waitForFunction((k) => window.__fake.calls.filter((c) => c.cmd === "mask_path").length === k, n);
    await drop(page, ["/a/one.txt", "/a/two.txt"]);
    await sent(1);
    assert.equal(await working(), 2, "both rows work while the first request is out");
    await page.clock.runFor(150);
    await sent(2);
    await page.clock.runFor(150);
    await settle(page, 2);
    const masks = await calls(page, "mask_path");
    assert.deepEqual(
      masks.map((a) => a.mappingId),
      [null, "map-1"],
      "the second file waits for the mapping the first one started",
    );
    // Once the service has named the id, files run side by side under it.
    await drop(page, ["/a/three.txt", "/a/four.txt"]);
    await sent(4);
    assert.equal(await working(), 2);
    await page.clock.runFor(150);
    await settle(page, 4);
    await page.evaluate(() => {
      window.__fake.dialogReplies.open = ["/home/ana/notes"];
    });
    await page.click("#folderBtn");
    await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "mask_folder"));
    await page.clock.runFor(150);
    await settle(page, 5);
    assert.deepEqual(
      (await calls(page, "mask_path")).concat(await calls(page, "mask_folder")).map((a) => a.mappingId),
      [null, "map-1", "map-1", "map-1", "map-1"],
    );
    assert.equal(await page.evaluate(() => window.__fake.nextMap), 2, "no second mapping was started");
    await context.close();
  });

  test("a restore that put nothing back is never shown as restored", async () => {
    const { page, context } = await openFiles({ storage: {} });
    await drop(page, ["/a/seed.txt"]);
    await settle(page, 1);
    await page.click("#fileModeUnmask");
    await page.evaluate(() => {
      window.__fake.queue.unmask_path = [
        { text: "Dear Jane", restored: 0, unrestored: 0, outPath: "/a/b.unmasked.md" },
        { text: "⟦EMAIL_7⟧", restored: 0, unrestored: 1, outPath: "/a/c.unmasked.md" },
      ];
    });
    await drop(page, ["/a/b.masked.md"]);
    await settle(page, 2);
    assert.deepEqual((await lines(page))[0], ["b.masked.md", "→ b.unmasked.md · nothing restored"]);
    assert.equal(
      await statusText(page),
      "Nothing restored in b.masked.md: it holds nothing from this session's mapping (it was anonymized under another one, or not at all).",
    );
    await drop(page, ["/a/c.masked.md"]);
    await settle(page, 3);
    assert.match(
      await statusText(page),
      /^Nothing restored in c\.masked\.md: .*; 1 token-like string was left as written\.$/,
    );
    assert.equal(await page.locator("#fileList .file-row.is-error").count(), 2);
    assert.equal(await page.locator("#fileList .file-row.is-done").count(), 1, "only the anonymized seed");
    await context.close();
  });

  test("redaction is gated on Maximum, confirmed first, and refuses other formats", async () => {
    const { page, context } = await openFiles({ cfg: { replies: { get_settings: HIGH_WITH_MODEL } } });
    await page.click("#fileModeBurn");
    assert.equal(await page.locator("#dropZoneTitle").textContent(), "Needs Maximum detection");
    await page.click("#dropZone", { force: true });
    assert.equal((await dialogs(page, "open")).length, 0, "no picker while blocked");
    await drop(page, ["/a/scan.pdf"]);
    assert.match(await statusText(page), /Maximum/);
    assert.equal(await page.locator("#filesNote .link-btn").textContent(), "Switch to Maximum");

    await page.evaluate((s) => {
      window.__fake.replies.get_settings = s;
    }, MAXIMUM);
    await page.click("#filesNote .link-btn");
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Detection intensity"));
    assert.equal(await statusText(page), "Detection intensity: maximum. Permanent redaction is ready.");
    assert.deepEqual(await calls(page, "set_intensity"), [{ level: "maximum" }]);
    assert.equal(await page.locator("#dropZoneTitle").textContent(), "Drop a PDF or image to redact permanently");

    await drop(page, ["/a/contract.docx"]);
    assert.equal(await statusText(page), "Permanent redaction supports PDFs and images (png, jpg, webp).");
    await drop(page, ["/a/photo.JPEG"]);
    await page.waitForFunction(() => window.__fake.dialogs.some((d) => d.kind === "confirm"));
    const [[askText, ask]] = await dialogs(page, "confirm");
    assert.equal(ask.title, "Redact permanently");
    assert.equal(ask.kind, "warning");
    assert.equal(
      askText,
      "Burn the detected identifiers into a new copy of photo.JPEG?\n\nThe image is read with OCR, then the matching pixels are painted over. The text under each bar is destroyed. This cannot be undone and produces no mapping. Your original file is left untouched.",
    );
    assert.equal(await page.locator("#fileList .file-row").count(), 0, "declining leaves no row");

    await page.evaluate(() => {
      window.__fake.dialogReplies.confirm = true;
    });
    await drop(page, ["/a/scan.pdf", "/a/photo.png"]);
    await settle(page, 2);
    assert.deepEqual(await lines(page), [
      ["photo.png", "→ photo.redacted.png · 3 redacted"],
      ["scan.pdf", "→ scan.redacted.pdf · 3 redacted on 2 page(s)"],
    ]);
    assert.equal((await rows(page, "burnFile")).length, 2);

    // A settings reply without the effective level or the model's presence: the gate takes the
    // requested level and no model, never what an earlier reply said.
    await page.evaluate(() => {
      window.__fake.replies.get_settings = { persistMappings: false, devMode: false, countries: [], intensity: "high" };
    });
    await page.click("#tab-settings");
    await page.click('#intensitySeg [data-level="high"]');
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Detection intensity"));
    await page.click("#tab-files");
    assert.equal(await page.locator("#dropZoneTitle").textContent(), "Needs Maximum detection");
    assert.equal(await page.locator("#filesNote .link-btn").count(), 0, "no model, so no switch offered");
    await context.close();
  });

  test("a redacted copy the service could not read back says so on its row, never as checked", async () => {
    const reply = { outPath: "/a/scan.redacted.pdf", redactions: 2, pages: 1, image: false };
    const { page, context } = await openFiles({
      cfg: {
        replies: { get_settings: MAXIMUM },
        dialogReplies: { confirm: true },
        queue: {
          burn_path: [
            { ...reply, checked: false },
            { ...reply, checked: true },
          ],
        },
      },
    });
    await page.click("#fileModeBurn");
    await drop(page, ["/a/scan.pdf"]);
    await settle(page, 1);
    const unchecked = page.locator("#fileList .file-row").first();
    assert.deepEqual(await unchecked.evaluate((r) => [...r.classList]), ["file-row", "is-unchecked"]);
    assert.equal(await unchecked.locator(".file-state use").getAttribute("href"), "#i-alert");
    assert.equal(await unchecked.locator(".file-line").textContent(), "→ scan.redacted.pdf · 2 redacted on 1 page(s)");
    assert.equal(
      await unchecked.locator(".file-note").textContent(),
      "Not checked by reading the copy back, because OCR is not installed. Look it over before sharing it, or add OCR in Settings → Detection.",
    );
    assert.equal(await statusText(page), "Redacted scan.pdf, but the copy was not checked: OCR is not installed.");

    await drop(page, ["/a/scan.pdf"]);
    await settle(page, 2);
    const checked = page.locator("#fileList .file-row").first();
    assert.deepEqual(await checked.evaluate((r) => [...r.classList]), ["file-row", "is-done"]);
    assert.equal(await checked.locator(".file-note").count(), 0);
    assert.equal(await statusText(page), "Redacted scan.pdf.");
    await context.close();
  });

  test("a folder run shows what became of every entry, and each copy of one stem its own name", async () => {
    const out = "/home/ana/docs/oskra-masked";
    const folder = {
      masked: 2,
      failed: 1,
      skipped: 2,
      outDir: out,
      mappingId: "m-folder",
      files: [
        { name: "bad.pdf", status: "failed", reason: "this PDF is damaged or is not a PDF" },
        { name: "report.docx", status: "masked", outPath: `${out}/report.masked.md` },
        { name: "report.txt", status: "masked", outPath: `${out}/report (2).masked.md` },
        { name: "settings.json", status: "skipped", reason: "not a type a folder run reads" },
        { name: "sub/", status: "skipped", reason: "a folder: only the files at the top level are anonymized" },
      ],
    };
    const { page, context } = await openFiles({
      cfg: {
        replies: { mask_folder: folder },
        queue: {
          mask_path: [
            { text: "x", mappingId: "m-folder", counts: { person: 1 }, outPath: "/d/letter.masked.md" },
            { text: "x", mappingId: "m-folder", counts: { person: 1 }, outPath: "/d/letter (2).masked.md" },
          ],
        },
      },
    });
    await page.evaluate(() => {
      window.__fake.dialogReplies.open = ["/home/ana/docs"];
    });
    await page.click("#folderBtn");
    await settle(page, 1);
    assert.deepEqual(await lines(page), [["docs/", "2 masked, 1 failed, 2 skipped → oskra-masked/"]]);
    const entries = page.locator("#fileList .file-details");
    assert.equal(await entries.getAttribute("open"), "", "open, since not every file was written");
    assert.deepEqual(
      await entries.locator(".file-entry").evaluateAll((ls) => ls.map((l) => [l.className, l.textContent])),
      [
        ["file-entry is-failed", "bad.pdf: not masked, this PDF is damaged or is not a PDF"],
        ["file-entry is-masked", "report.docx → report.masked.md"],
        ["file-entry is-masked", "report.txt → report (2).masked.md"],
        ["file-entry is-skipped", "settings.json: skipped, not a type a folder run reads"],
        ["file-entry is-skipped", "sub/: skipped, a folder: only the files at the top level are anonymized"],
      ],
    );

    // Two files of one stem: each row names the copy its own file went to.
    await drop(page, ["/d/letter.docx", "/d/letter.pdf"]);
    await settle(page, 3);
    assert.deepEqual(
      (await lines(page))
        .slice(0, 2)
        .map(([, line]) => line)
        .sort(),
      ["→ letter (2).masked.md · 1 masked", "→ letter.masked.md · 1 masked"],
    );
    await context.close();
  });

  test("destination and folder tool: the path never reaches a usage row", async () => {
    const { page, context } = await openFiles();
    await page.evaluate(() => {
      window.__fake.dialogReplies.open = ["/home/ana/out", "/home/ana/notes"];
    });
    await page.click("#destChange");
    await page.waitForFunction(() => !document.getElementById("destReset").hidden);
    assert.equal(await statusText(page), "Output files will be saved to /home/ana/out");
    assert.match(await page.locator("#filesNote").textContent(), /to your chosen folder/);
    const [setting] = await rows(page, "settingChange");
    assert.deepEqual([setting.args.metrics.setting, setting.args.metrics.value], ["outDir", "custom"]);
    assert.equal(await page.evaluate(() => localStorage.getItem("oskra.outDir")), "/home/ana/out");

    await page.click("#folderBtn");
    await settle(page, 1);
    assert.deepEqual(await lines(page), [["notes/", "2 masked → out/"]]);
    assert.equal(await statusText(page), "Masked 2 file(s) → /home/ana/out");
    const [folder] = await calls(page, "mask_folder");
    assert.deepEqual([folder.dir, folder.outDir, folder.mappingId], ["/home/ana/notes", "/home/ana/out", null]);
    // The folder's copies restore with the session's mapping: the page takes up its id.
    assert.match(await page.locator("#filesMapState").textContent(), /^Mapping active/);

    await page.evaluate(() => {
      window.__fake.fail.mask_path = "sidecar not ready";
    });
    await drop(page, ["/a/b.txt"]);
    await settle(page, 2);
    assert.deepEqual((await lines(page))[0], ["b.txt", "sidecar not ready"]);
    assert.equal(await statusText(page), "Couldn't anonymize b.txt: sidecar not ready");

    await page.click("#destReset");
    assert.equal(await page.locator("#destText").textContent(), "the same folder as each file");
    assert.equal(await page.evaluate(() => localStorage.getItem("oskra.outDir")), null);
    await page.click("#tab-settings");
    await drop(page, ["/a/c.txt"]);
    assert.equal(await page.locator("#tab-files").getAttribute("aria-selected"), "true");
    await context.close();
  });
});
