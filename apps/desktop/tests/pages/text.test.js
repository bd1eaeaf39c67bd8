import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { suite, paste, rows, statusText } from "./harness.js";

const env = suite({ before, after });
const ONBOARDED = { "oskra.onboarded": "1", "oskra.coach": "done" };
const SAMPLE = "Write to Ana Ruiz at ana.ruiz@example.com or call 612 345 678.\nIBAN ES91 2100 0418 4502 0005 1332.";

async function openText(opts = {}) {
  const o = await env.open("index.html", { ...opts, storage: { ...ONBOARDED, ...(opts.storage ?? {}) } });
  await o.page.waitForSelector("#app:not([hidden])");
  return o;
}

const settled = (page) => page.waitForSelector("#result:not([hidden])");

describe("Text panel", () => {
  test("a paste masks on the spot and settles the field", async () => {
    const { page, errors, context } = await openText();
    await paste(page, SAMPLE);
    await settled(page);
    const shown = await page.locator("#result").textContent();
    assert.equal(shown, "Write to ⟦PERSON_1⟧ at ⟦EMAIL_1⟧ or call ⟦PHONE_1⟧.\nIBAN ⟦IBAN_1⟧.");
    assert.equal(await page.locator("#runBtn").isHidden(), true);
    assert.match(await page.locator("#copyBtn").getAttribute("class"), /btn-primary/);
    assert.equal(await page.locator("#fieldLabel").textContent(), "anonymized");
    assert.equal(await page.locator("#counts").textContent(), "iban:1  email:1  phone:1  person:1");
    assert.equal(await statusText(page), "Anonymized. Mapping kept in memory for this session.");
    const call = await page.evaluate(() => window.__fake.calls.find((c) => c.cmd === "mask").args);
    assert.equal(call.mappingId, null);
    assert.equal(Object.keys(call.policy).length, 12);
    const [row] = await rows(page, "maskText");
    const m = row.args.metrics;
    assert.deepEqual([m.ok, m.inLen, m.tier, m.pseudoMode, m.persist], [true, "<200", "regex", false, false]);
    assert.deepEqual(m.counts, { iban: 1, email: 1, phone: 1, person: 1 });
    assert.equal(row.args.trace, null);
    assert.ok(m.eventId && m.session && typeof m.ms === "number");
    await page.waitForFunction(() => !document.getElementById("result").classList.contains("playing"));
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("Copy right after a paste waits for the mask and copies only the masked text", async () => {
    // The mask is held until the click has ended: the field settling mid-click hides the run
    // button and slides Edit under the pointer, which would lose the click itself. With the
    // clock still, Copy comes before the paste's automatic run has started; without, while it runs.
    for (const clock of [true, false]) {
      const { page, context } = await openText({ cfg: { hold: ["mask"] }, clock });
      await paste(page, SAMPLE);
      if (!clock) await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "mask"));
      await page.click("#copyBtn");
      await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "mask"));
      assert.equal(await statusText(page), "Anonymizing…", `clock ${clock}`);
      await page.evaluate(() => window.__fake.release("mask"));
      await page.waitForFunction(() => window.__fake.clipboard.length > 0);
      const fake = await page.evaluate(() => window.__fake);
      assert.deepEqual(fake.clipboard, ["Write to ⟦PERSON_1⟧ at ⟦EMAIL_1⟧ or call ⟦PHONE_1⟧.\nIBAN ⟦IBAN_1⟧."]);
      assert.equal(fake.calls.filter((c) => c.cmd === "mask").length, 1, "one run, waited for by Copy");
      assert.equal(await statusText(page), "Copied to clipboard.");
      await context.close();
    }
  });

  test("Copy never copies an unmasked draft: it masks the draft first, or copies nothing", async () => {
    const { page, context } = await openText({ cfg: { fail: { mask: "sidecar not ready" } } });
    const masked = "Write to ⟦PERSON_1⟧ at ⟦EMAIL_1⟧ or call ⟦PHONE_1⟧.\nIBAN ⟦IBAN_1⟧.";
    const masks = () => page.evaluate(() => window.__fake.calls.filter((c) => c.cmd === "mask").length);
    const clipboard = () => page.evaluate(() => window.__fake.clipboard);
    await page.click("#copyBtn");
    assert.equal(await statusText(page), "Couldn't anonymize — nothing copied.");
    await page.fill("#input", SAMPLE);
    for (const tries of [1, 2]) {
      // The second Copy retries the mask on the draft the first one failed on.
      await page.click("#copyBtn");
      await page.waitForFunction((n) => window.__fake.calls.filter((c) => c.cmd === "mask").length === n, tries);
      await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Couldn't"));
      assert.equal(await statusText(page), "Couldn't anonymize — nothing copied.");
    }
    assert.deepEqual(await clipboard(), []);
    // The service works again: the same draft is masked by Copy itself.
    await page.evaluate(() => {
      delete window.__fake.fail.mask;
    });
    await page.click("#copyBtn");
    await page.waitForFunction(() => window.__fake.clipboard.length === 1);
    assert.deepEqual(await clipboard(), [masked]);
    // A result opened with Edit is masked again before it is copied.
    await page.click("#editBtn");
    const before = await masks();
    await page.click("#copyBtn");
    await page.waitForFunction(() => window.__fake.clipboard.length === 2);
    assert.equal(await masks(), before + 1);
    assert.deepEqual(await clipboard(), [masked, masked]);
    assert.equal(await statusText(page), "Copied to clipboard.");
    await page.evaluate(() => {
      window.__fake.clipboardFails = true;
    });
    await page.click("#copyBtn");
    await page.waitForFunction(() => document.getElementById("status").textContent === "Couldn't copy to clipboard.");
    await context.close();
  });

  test("the label and Copy follow what produced the text, not the mode", async () => {
    const { page, context } = await openText();
    const masked = "Write to ⟦PERSON_1⟧ at ⟦EMAIL_1⟧ or call ⟦PHONE_1⟧.\nIBAN ⟦IBAN_1⟧.";
    const label = () => page.locator("#fieldLabel").textContent();
    await paste(page, SAMPLE);
    await settled(page);
    await page.click("#modeUnmask");
    assert.equal(await label(), "anonymized");
    await page.click("#runBtn");
    await page.waitForFunction(() => document.getElementById("status").textContent === "Restored to the original.");
    assert.equal(await label(), "restored");
    await page.click("#modeMask");
    assert.equal(await label(), "restored");
    assert.equal(await page.locator("#result").getAttribute("aria-label"), "Restored text");
    // Copy in Anonymize mode over restored text masks it first, or copies nothing.
    await page.evaluate(() => {
      window.__fake.fail.mask = "sidecar not ready";
    });
    await page.click("#copyBtn");
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Couldn't"));
    assert.equal(await statusText(page), "Couldn't anonymize — nothing copied.");
    assert.deepEqual(await page.evaluate(() => window.__fake.clipboard), []);
    await page.evaluate(() => {
      delete window.__fake.fail.mask;
    });
    await page.click("#runBtn"); // back to the restored text in the field
    await page.click("#modeUnmask");
    await page.click("#runBtn");
    await page.waitForFunction(() => document.getElementById("status").textContent === "Restored to the original.");
    await page.click("#modeMask");
    await page.click("#copyBtn");
    await page.waitForFunction(() => window.__fake.clipboard.length > 0);
    assert.deepEqual(await page.evaluate(() => window.__fake.clipboard), [masked]);
    assert.equal(await statusText(page), "Copied to clipboard.");
    assert.equal(await label(), "anonymized");
    await context.close();
  });

  test("a restore that leaves tokens behind says so instead of claiming success", async () => {
    const { page, context } = await openText({
      cfg: { replies: { unmask: { text: "Dear Ana, see ⟦EMAIL_9⟧ and [IBAN_7]", unrestored: 2 } } },
    });
    await paste(page, SAMPLE);
    await settled(page);
    await page.click("#modeUnmask");
    await page.click("#runBtn");
    await page.waitForFunction(() => document.getElementById("fieldLabel").textContent === "restored");
    assert.equal(await page.locator("#result").textContent(), "Dear Ana, see ⟦EMAIL_9⟧ and [IBAN_7]");
    assert.equal(
      await statusText(page),
      "Restored in part: 2 token-like strings were not recognised by this session's mapping and left as written. Check the text before using it.",
    );
    assert.match(await page.locator("#status").getAttribute("class"), /error/);

    // A text that holds nothing of the mapping is not restored either.
    await page.evaluate(() => {
      window.__fake.replies.unmask = { text: "Dear Jane", restored: 0, unrestored: 0 };
    });
    await page.click("#editBtn");
    await page.fill("#input", "Dear Jane");
    await page.click("#runBtn");
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Nothing"));
    assert.equal(
      await statusText(page),
      "Nothing restored: this text holds nothing from this session's mapping (it was anonymized under another one, or not at all).",
    );
    assert.match(await page.locator("#status").getAttribute("class"), /error/);
    await context.close();
  });

  test("a large paste is held off the text area, painted in blocks, and a Copy during it still copies the masked text", async () => {
    const { page, context } = await openText({ cfg: { delay: { mask: 300 } } });
    const line = (i) => `Row ${i}: mail u${i}@example.com or call 612 345 678 today, the annex is signed.\n`;
    const big = Array.from({ length: 1500 }, (_, i) => line(i)).join("");
    await paste(page, big);
    await page.click("#copyBtn");
    await page.waitForFunction(() => window.__fake.clipboard.length > 0);
    const [clip] = await page.evaluate(() => window.__fake.clipboard);
    assert.equal(clip.length < big.length && !clip.includes("@example.com"), true);
    assert.equal(await statusText(page), "Copied to clipboard.");
    assert.equal(await page.locator("#input").inputValue(), "", "the raw paste never went into the text area");
    // The whole text is in the pane at once; tokens far below are set only when seen.
    assert.equal(await page.locator("#result").textContent(), clip);
    const styled = await page.locator("#result .tok").count();
    assert.ok(styled > 0 && styled < 3000, `${styled} tokens styled at once`);
    await page.evaluate(() => {
      const r = document.getElementById("result");
      r.scrollTop = r.scrollHeight;
    });
    await page.waitForFunction(() => document.querySelector("#result .blk:last-child .tok") !== null);
    // A copy by hand of the whole pane gets every line, shown or not.
    const byHand = await page.evaluate(() => {
      let got = null;
      document.addEventListener(
        "copy",
        (e) => {
          got = e.clipboardData.getData("text/plain");
        },
        { once: true },
      );
      getSelection().selectAllChildren(document.getElementById("result"));
      document.execCommand("copy");
      return got;
    });
    assert.equal(byHand, clip);
    await context.close();

    // A large paste whose mask fails lands in the draft after all.
    const failed = await openText({ cfg: { fail: { mask: "sidecar not ready" } } });
    await paste(failed.page, big);
    await failed.page.waitForFunction(() => document.getElementById("status").classList.contains("error"));
    await failed.page.click("#modeUnmask");
    await failed.page.click("#copyBtn"); // a De-anonymize draft copies as it stands
    await failed.page.waitForFunction(() => window.__fake.clipboard.length === 1);
    assert.equal((await failed.page.evaluate(() => window.__fake.clipboard))[0], big);
    await failed.context.close();
  });

  test("Edit on a long result opens a draft in blocks whose edits, joins and pastes are what a run and Copy get", async () => {
    const { page, context } = await openText();
    const line = (i) => `Row ${i}: mail u${i}@example.com or call 612 345 678 today, the annex is signed.\n`;
    await paste(page, Array.from({ length: 1500 }, (_, i) => line(i)).join(""));
    await settled(page);
    let text = await page.locator("#result").textContent();
    const masks = () => page.evaluate(() => window.__fake.calls.filter((c) => c.cmd === "mask"));
    // Leaving the draft runs it: the mask sent is the draft's exact text.
    const runDraft = async () => {
      const n = (await masks()).length;
      await page.click(".mode-hint");
      await page.waitForFunction((k) => window.__fake.calls.filter((c) => c.cmd === "mask").length > k, n);
      await settled(page);
      return (await masks()).at(-1).args.text;
    };

    await page.click("#editBtn");
    assert.equal(await page.locator("#input").isVisible(), false);
    assert.equal(await page.locator("#input").inputValue(), "", "the text area never gets the long text");
    assert.equal(await page.evaluate(() => document.activeElement.id), "draftLong");
    assert.ok((await page.locator("#draftLong > div").count()) > 1);
    assert.equal(await page.locator("#fieldLabel").textContent(), "text");
    await page.keyboard.type("!\nEnd");
    text += "!\nEnd";
    assert.equal(await runDraft(), text);

    // A click at the start of the second block, then Backspace, joins it to the line above.
    const at = await page.evaluate(() => {
      const pane = document.getElementById("result");
      const second = pane.querySelectorAll(".blk")[1];
      second.scrollIntoView();
      pane.scrollTop -= 40;
      const r = document.createRange();
      r.setStart(pane, 0);
      r.setEnd(second, 0);
      return r.toString().length;
    });
    const point = await page.evaluate(() => {
      const t = document
        .createTreeWalker(document.querySelectorAll("#result .blk")[1], NodeFilter.SHOW_TEXT)
        .nextNode();
      const r = document.createRange();
      r.setStart(t, 0);
      r.setEnd(t, 1);
      const b = r.getBoundingClientRect();
      return { x: b.left + 1, y: b.top + b.height / 2 };
    });
    await page.mouse.click(point.x, point.y);
    await page.waitForSelector("#draftLong:not([hidden])");
    await page.keyboard.press("Backspace");
    text = text.slice(0, at - 1) + text.slice(at);
    assert.equal(await runDraft(), text);

    // A selection across blocks typed over, and a paste into the draft (which runs at once).
    await page.click("#editBtn");
    await page.evaluate(() => {
      const [a, , c] = document.querySelectorAll("#draftLong > div");
      getSelection().setBaseAndExtent(a.firstChild, 5, c.firstChild, 3);
    });
    const cut = await page.evaluate(() => {
      const [a, b] = document.querySelectorAll("#draftLong > div");
      return { from: 5, to: a.textContent.length + 1 + b.textContent.length + 1 + 3 };
    });
    await page.keyboard.type("Z");
    text = text.slice(0, cut.from) + "Z" + text.slice(cut.to);
    const n = (await masks()).length;
    await page.evaluate(() => {
      const clipboardData = new DataTransfer();
      clipboardData.setData("text/plain", " Ana Ruiz");
      document
        .getElementById("draftLong")
        .dispatchEvent(new ClipboardEvent("paste", { bubbles: true, cancelable: true, clipboardData }));
    });
    await page.waitForFunction((k) => window.__fake.calls.filter((c) => c.cmd === "mask").length > k, n);
    text = text.slice(0, cut.from + 1) + " Ana Ruiz" + text.slice(cut.from + 1);
    assert.equal((await masks()).at(-1).args.text, text);
    await settled(page);

    // Copy on an edited long draft masks it first, and copies only that.
    await page.click("#editBtn");
    await page.keyboard.type(" Luis Gil");
    await page.click("#copyBtn");
    await page.waitForFunction(() => window.__fake.clipboard.length === 1);
    const [clip] = await page.evaluate(() => window.__fake.clipboard);
    assert.equal((await masks()).at(-1).args.text, `${text.replace(" Ana Ruiz", " ⟦PERSON_1⟧")} Luis Gil`);
    assert.ok(clip.endsWith(" ⟦PERSON_2⟧") && !clip.includes("Ruiz"));
    assert.equal(await page.locator("#fieldLabel").textContent(), "anonymized");

    // Everything selected and typed over, then undone in one step and redone.
    await page.click("#editBtn");
    const longText = () =>
      page.evaluate(() =>
        [...document.getElementById("draftLong").children].map((b) => b.textContent.replace(/\n$/, "")).join("\n"),
      );
    const opened = await longText();
    assert.equal(opened, await page.locator("#result").textContent());
    await page.keyboard.press("Control+a");
    await page.keyboard.type("hello");
    await page.keyboard.press("Enter");
    await page.keyboard.type("world");
    assert.equal(await longText(), "hello\nworld");
    await page.keyboard.press("Control+z");
    assert.equal(await longText(), opened);
    await page.keyboard.press("Control+Shift+z");
    assert.equal(await runDraft(), "hello\nworld");
    await context.close();
  });

  test("typing does not mask; leaving the field does", async () => {
    const { page, context } = await openText({ clock: true });
    await page.click("#input");
    await page.keyboard.type("mail ana.ruiz@example.com");
    await page.clock.runFor(60_000); // whatever a pause in typing could start has run
    assert.equal(await page.evaluate(() => window.__fake.calls.filter((c) => c.cmd === "mask").length), 0);
    await page.click(".mode-hint");
    await page.clock.runFor(1000);
    await settled(page);
    assert.equal(await page.locator("#result").textContent(), "mail ⟦EMAIL_1⟧");
    await context.close();
  });

  test("restore in place after switching to De-anonymize, then clicking opens the draft at the caret", async () => {
    const { page, context } = await openText();
    await paste(page, SAMPLE);
    await settled(page);
    await page.click("#modeUnmask");
    assert.equal(await page.locator("#runBtn").isVisible(), true);
    assert.equal(await page.locator("#runLabel").textContent(), "De-anonymize");
    assert.equal(
      await page.locator("#modeHint").textContent(),
      "Putting the original identifiers back, using this session's mapping.",
    );
    assert.match(await page.locator("#panel-text").getAttribute("class"), /is-unmask/);
    await page.click("#runBtn");
    await page.waitForFunction(() => document.getElementById("status").textContent === "Restored to the original.");
    assert.equal(await page.locator("#result").textContent(), SAMPLE);
    assert.equal(await page.locator("#fieldLabel").textContent(), "restored");
    const [row] = await rows(page, "unmaskText");
    assert.equal(row.args.metrics.ok, true);
    // A click on the "R" of "Ruiz" puts the caret right before it.
    const box = await page.evaluate(() => {
      const pane = document.getElementById("result");
      const node = pane.firstChild;
      const r = document.createRange();
      const at = node.textContent.indexOf("Ruiz");
      r.setStart(node, at);
      r.setEnd(node, at + 1);
      const b = r.getBoundingClientRect();
      return { x: b.left + 1, y: b.top + b.height / 2, at };
    });
    await page.mouse.click(box.x, box.y);
    await page.waitForSelector("#input:not([hidden])");
    assert.equal(await page.evaluate(() => document.getElementById("input").selectionStart), box.at);
    await context.close();
  });

  test("De-anonymize without a mapping refuses with its message and never runs on blur", async () => {
    const { page, context } = await openText({ clock: true });
    await page.click("#modeUnmask");
    assert.equal(
      await page.locator("#modeHint").textContent(),
      "Nothing to restore yet. Anonymize something first so a mapping exists.",
    );
    await page.fill("#input", "⟦PERSON_1⟧ called");
    await page.click(".mode-hint");
    await page.clock.runFor(60_000); // whatever leaving the field could start has run
    assert.equal(await page.evaluate(() => window.__fake.calls.filter((c) => c.cmd === "unmask").length), 0);
    await page.click("#runBtn");
    assert.equal(await statusText(page), "No mapping yet. Anonymize something first this session.");
    await page.fill("#input", "   ");
    await page.click("#runBtn");
    assert.equal(await statusText(page), "Nothing to process. Paste some text first.");
    await context.close();
  });

  test("a failed run shows the error as text and returns to the draft", async () => {
    const hostile = `<img src=x id=pwn onerror="window.__pwned=1"><b>bold</b>`;
    const { page, context } = await openText({ cfg: { fail: { mask: hostile } } });
    await paste(page, SAMPLE);
    await page.waitForFunction(() => document.getElementById("status").classList.contains("error"));
    assert.equal(await statusText(page), `Error: ${hostile}`);
    assert.equal(await page.locator("#status img, #status b").count(), 0);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.equal(await page.locator("#input").inputValue(), SAMPLE);
    assert.equal(await page.locator("#result").isHidden(), true);
    const [row] = await rows(page, "maskText");
    assert.deepEqual([row.args.metrics.ok, row.args.metrics.error], [false, hostile]);
    await context.close();
  });

  test("persistence, surrogates and Forget", async () => {
    const { page, context } = await openText({
      cfg: { replies: { get_settings: { persistMappings: true, devMode: true } } },
      storage: { "oskra.pseudoMode": "1" },
    });
    await page.waitForFunction(
      () => document.getElementById("ledgerFate").textContent === "Will be stored encrypted on this device.",
    );
    await paste(page, SAMPLE);
    await settled(page);
    assert.equal(await page.evaluate(() => localStorage.getItem("oskra.mappingId")), "map-1");
    const call = await page.evaluate(() => window.__fake.calls.find((c) => c.cmd === "mask").args);
    assert.equal(Object.keys(call.policy).length, 43);
    const [row] = await rows(page, "maskText");
    assert.equal(row.args.trace.input, SAMPLE);
    assert.equal(row.args.trace.eventId, row.args.metrics.eventId);
    assert.equal(row.args.metrics.persist, true);
    assert.equal(row.args.metrics.pseudoMode, true);
    assert.equal(await page.locator("#ledgerFate").textContent(), "Encrypted on this device until you forget it.");
    assert.equal(await statusText(page), "Anonymized. Mapping stored encrypted on this device.");
    await page.evaluate(() => (window.__fake.dialogReplies.confirm = true));
    await page.click("#forgetBtn");
    await page.waitForFunction(
      () => document.getElementById("status").textContent === "All mappings forgotten. New anonymizations start fresh.",
    );
    assert.equal(await page.evaluate(() => localStorage.getItem("oskra.mappingId")), null);
    assert.deepEqual(await page.evaluate(() => window.__fake.dialogs.map((d) => d.args[1].title)), ["Forget mapping"]);
    assert.equal(await page.locator("#ledgerList li").count(), 0);
    assert.match(await page.locator("#ledgerEmptyText").textContent(), /^Surrogates are on/);
    assert.equal(await page.locator("#result").isVisible(), true, "Forget leaves the field alone");
    await context.close();
  });

  test("a persisted mapping id comes back at boot only with persistence on", async () => {
    for (const persist of [true, false]) {
      const { page, context } = await openText({
        cfg: { replies: { get_settings: { persistMappings: persist } } },
        storage: { "oskra.mappingId": "kept-7" },
      });
      await page.waitForFunction(() => window.__fake.calls.some((c) => c.cmd === "record_event"));
      await page.click("#modeUnmask");
      const hint = await page.locator("#modeHint").textContent();
      assert.equal(hint.startsWith("Putting"), persist);

      await context.close();
    }
  });

  test("sweep: bars on the first 40 tokens only, class removed after the capped time; none under reduced motion", async () => {
    const many = Array.from({ length: 41 }, (_, i) => `u${i}@example.com`).join(" ");
    // Timed on the page's clock, which moves only here: 1 ms for the paste's run to start.
    const { page, context } = await openText({ clock: true });
    await paste(page, many);
    await page.clock.runFor(1);
    await settled(page);
    assert.equal(await page.locator("#result .tok").count(), 41);
    assert.equal(await page.locator("#result .swipe").count(), 40);
    assert.equal(await page.locator("#result .tok").nth(40).locator(".swipe").count(), 0);
    const playing = () => page.evaluate(() => document.getElementById("result").classList.contains("playing"));
    await page.clock.runFor(2378);
    assert.equal(await playing(), true, "still playing 2.379 s after the paste");
    await page.clock.runFor(820);
    assert.equal(await playing(), false, "ended within 3.2 s of the paste");
    await context.close();

    const rm = await openText({ reducedMotion: "reduce" });
    await paste(rm.page, SAMPLE);
    await settled(rm.page);
    assert.equal(await rm.page.locator("#result .swipe").count(), 0);
    assert.equal(
      await rm.page.locator("#result").textContent(),
      "Write to ⟦PERSON_1⟧ at ⟦EMAIL_1⟧ or call ⟦PHONE_1⟧.\nIBAN ⟦IBAN_1⟧.",
    );
    await rm.context.close();
  });
});
