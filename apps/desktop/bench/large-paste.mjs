// Prints, for pastes of 50 KB, 200 KB and 1 MB in headless Chromium with the
// scripted bridge: the time from the paste until the masked text is painted,
// the longest gap between two painted frames from the paste until the result
// has settled (sweep and ledger included), the same two figures for Edit on the
// result, and what a Copy clicked straight after the paste put on the
// clipboard; then, in the long draft the Edit opened, a letter typed, Ctrl+A and
// Delete, and Ctrl+Z, each from the key to the next painted frame. Frame gaps are wall-clock time and grow with whatever else the
// machine runs, so beside each the CPU time of the page's longest main-thread
// task is printed, which does not. Run: npm run build && node bench/large-paste.mjs
import { launch, openPage, startServer } from "../tests/pages/harness.js";

const SIZES = [
  ["50 KB", 50 * 1024],
  ["200 KB", 200 * 1024],
  ["1 MB", 1024 * 1024],
];
const SETTLE_MS = 3000; // the sweep of a long result ends within 2.4 s

// Identifiers every line, many of them distinct, as in a long pasted export;
// with the masked form the service would return, so that the scripted bridge
// answers at once and the figures are the page's own share. Its reply comes in
// a task of its own, as the application's bridge delivers it.
function sample(bytes) {
  const lines = [];
  const masked = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const n = String(100000 + i).slice(-6);
    const row = (person, email, phone, iban) =>
      `Row ${i}: write to ${person} at ${email} or call ${phone}, ` +
      `IBAN ${iban}; the contract was signed after a long review of the annex.\n`;
    const line = row(
      "Ana Ruiz",
      `user${n}@example.com`,
      `6${n.slice(0, 2)} ${n.slice(2, 5)} ${n.slice(3, 6)}`,
      "ES91 2100 0418 4502 0005 1332",
    );
    lines.push(line);
    masked.push(row("⟦PERSON_1⟧", `⟦EMAIL_${i + 1}⟧`, `⟦PHONE_${i + 1}⟧`, "⟦IBAN_1⟧"));
    size += line.length;
  }
  return { text: lines.join(""), masked: masked.join(""), rows: lines.length };
}

// Pastes the text staged in the page beforehand, as the harness's paste does,
// so the measured task holds the paste itself and not the transfer of the
// text into the page.
async function stage(page, text) {
  await page.evaluate((t) => {
    window.__staged = t;
  }, text);
}

function pasteStaged(page) {
  return page.evaluate(() => {
    const ta = document.getElementById("input");
    ta.focus();
    ta.select();
    const clipboardData = new DataTransfer();
    clipboardData.setData("text/plain", window.__staged);
    if (!ta.dispatchEvent(new ClipboardEvent("paste", { bubbles: true, cancelable: true, clipboardData }))) return;
    ta.value = window.__staged;
    ta.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

// A frame clock in the page: the longest gap between two animation frames
// since the last reset.
function installFrameClock() {
  const clock = { last: performance.now(), max: 0 };
  const tick = (t) => {
    clock.max = Math.max(clock.max, t - clock.last);
    clock.last = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  window.__frames = {
    reset() {
      clock.last = performance.now();
      clock.max = 0;
    },
    max: () => clock.max,
  };
}

// Runs `during` with the renderer traced; returns the CPU milliseconds of the
// longest task its main thread ran meanwhile.
async function longestTask(browser, page, during) {
  await browser.startTracing(page, { categories: ["toplevel", "disabled-by-default-devtools.timeline"] });
  const value = await during();
  const { traceEvents } = JSON.parse((await browser.stopTracing()).toString());
  const main = traceEvents.find((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain");
  let longest = 0;
  for (const e of traceEvents) {
    if (e.ph === "X" && e.name === "ThreadControllerImpl::RunTask" && e.pid === main.pid && e.tid === main.tid) {
      longest = Math.max(longest, (e.tdur ?? e.dur) / 1000);
    }
  }
  return { value, longest };
}

const srv = await startServer();
const browser = await launch();
try {
  for (const [label, bytes] of SIZES) {
    const { text, masked, rows } = sample(bytes);
    const reply = { text: masked, mappingId: "map-1", counts: { person: rows, email: rows, phone: rows, iban: rows } };
    const { page, context } = await openPage(browser, srv.url, "index.html", {
      storage: { "oskra.onboarded": "1", "oskra.coach": "done" },
      cfg: { replies: { mask: reply }, delay: { mask: 1 } },
    });
    await page.waitForFunction(() => performance.getEntriesByName("oskra:text-interactive").length > 0);
    // The window has settled after start-up, as it has before anyone pastes.
    await page.waitForTimeout(1000);
    await stage(page, text);
    await page.evaluate(installFrameClock);
    await page.evaluate(() => window.__frames.reset());
    const { value: painted, longest: pasteTask } = await longestTask(browser, page, async () => {
      await pasteStaged(page);
      // Copy clicked at once, while the mask and the rendering are under way.
      await page.evaluate(() => document.getElementById("copyBtn").click());
      await page.waitForFunction(() => performance.getEntriesByName("oskra:masked-painted").length > 0, null, {
        timeout: 120000,
      });
      await page.waitForTimeout(SETTLE_MS);
      return page.evaluate(
        () =>
          performance.getEntriesByName("oskra:masked-painted")[0].startTime -
          performance.getEntriesByName("oskra:paste")[0].startTime,
      );
    });
    const pasteGap = await page.evaluate(() => window.__frames.max());
    const clip = await page.evaluate(() => window.__fake.clipboard);
    const copied =
      clip.length === 0 ? "nothing" : clip.length === 1 && clip[0] === masked ? "the masked text" : "SOMETHING ELSE";

    await page.evaluate(() => window.__frames.reset());
    const { value: editShown, longest: editTask } = await longestTask(browser, page, async () => {
      const editStart = await page.evaluate(() => {
        const t = performance.now();
        document.getElementById("editBtn").click();
        return t;
      });
      await page.waitForSelector("#input:not([hidden]), #draftLong:not([hidden])");
      const shown = await page.evaluate(
        (t) => new Promise((r) => requestAnimationFrame(() => r(performance.now() - t))),
        editStart,
      );
      await page.waitForTimeout(500);
      return shown;
    });
    const editGap = await page.evaluate(() => window.__frames.max());

    // Editing the long draft: each key from the press to the next painted frame.
    const keyToFrame = (key) =>
      longestTask(browser, page, async () => {
        const t0 = await page.evaluate(() => performance.now());
        await page.keyboard.press(key);
        return page.evaluate((t) => new Promise((r) => requestAnimationFrame(() => r(performance.now() - t))), t0);
      });
    const typed = await keyToFrame("x");
    await page.keyboard.press("Control+a");
    const deleted = await keyToFrame("Delete");
    const undone = await keyToFrame("Control+z");
    const emptied = await page.evaluate(() => document.getElementById("draftLong").textContent.length);

    const ms = (x, w) => `${x.toFixed(0).padStart(w)} ms`;
    console.log(
      `${label.padEnd(6)} paste → masked painted ${ms(painted, 5)}, longest frame gap ${ms(pasteGap, 5)} (longest task ${ms(pasteTask, 4)} CPU);` +
        ` Edit → draft shown ${ms(editShown, 5)}, longest frame gap ${ms(editGap, 5)} (longest task ${ms(editTask, 4)} CPU); Copy during the paste: ${copied}`,
    );
    const key = (r) => `${ms(r.value, 5)} (task ${ms(r.longest, 4)} CPU)`;
    console.log(
      `${"".padEnd(6)} in the long draft, key → painted: a letter ${key(typed)}, Ctrl+A Delete ${key(deleted)}, Ctrl+Z ${key(undone)}; draft after the undo ${emptied > 0 ? "holds the text" : "EMPTY"}`,
    );
    await context.close();
  }
} finally {
  await browser.close();
  await srv.close();
}
