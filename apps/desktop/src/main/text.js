// The Text panel: one field that is either a draft or the settled result,
// automatic runs on paste and on leaving the field, and a Copy that never
// hands over an unmasked draft.
import { $, h, prefersReducedMotion } from "./dom.js";
import { bridge, invoke } from "./bridge.js";
import { notify, onNotice } from "./notices.js";
import { policy } from "./masking-policy.js";
import {
  formatCounts,
  nothingRestoredReason,
  restoreOutcome,
  unrestoredCount,
  unrestoredPhrase,
} from "./logic/tokens.js";
import { alignMapping } from "./logic/ledger.js";
import { lenBucket, modeHint } from "./logic/labels.js";
import { setStatus } from "./frame.js";
import { record } from "./usage.js";
import { playSweep, SWEEP_CAP } from "./sweep.js";
import { fillResult, selectedText, stopStyling } from "./result-pane.js";
import { FORGET_CONFIRM, confirmMappingGoes, paintMapState } from "./persist.js";
import { currentMappingId, persistOn, setMapping, underSessionMapping } from "./session-mapping.js";
import { setLedger, setLedgerFrom } from "./ledger-view.js";
import { refreshProtection } from "./protection.js";
import {
  fillLongDraft,
  insertIntoLongDraft,
  longDraftText,
  placeLongCaret,
  revealLongCaret,
  wireLongDraft,
} from "./long-draft.js";

// The panel's elements, found once when it is wired.
const textPanel = {};

// What the field holds and the runs over it.
const textState = {
  textMode: "mask", // "mask" or "unmask": what the run button does
  fieldState: "draft", // "draft" (being edited) or "settled" (a result on show)
  settledBy: null, // the mode whose run produced the result on show
  resultText: "",
  longDraft: false, // the draft is in the long-draft box, not the text area
  heldDraft: null, // a large paste held off the field while its run goes (see holdLargePaste)
  busy: false,
  currentRun: null,
  autoRun: null,
  autoTimer: null,
  lastAutoSource: "", // the text of the last automatic run, or the result it gave: no automatic run goes again for it
  pasteFlag: false, // the next input event is a paste's
};

// A paste at least this long skips the text area (see holdLargePaste), and a
// draft at least this long is edited in the long-draft box instead of it.
const LARGE_PASTE = 32 * 1024;

export function resultText() {
  return textState.resultText;
}

function syncActions() {
  const done = textState.fieldState === "settled" && textState.settledBy === textState.textMode;
  textPanel.run.hidden = done;
  textPanel.run.disabled = textState.busy;
  textPanel.run.classList.toggle("loading", textState.busy);
  textPanel.copy.className = done ? "btn btn-primary" : "btn btn-ghost";
  textPanel.edit.hidden = textState.fieldState !== "settled";
  // The label says what produced the text on show, whatever the mode is now.
  const masked = textState.settledBy === "mask";
  textPanel.label.textContent = textState.fieldState === "draft" ? "text" : masked ? "anonymized" : "restored";
  textPanel.result.setAttribute(
    "aria-label",
    masked || textState.fieldState === "draft" ? "Anonymized text" : "Restored text",
  );
}

/** The draft: a large paste held off the field, or the text being edited. */
function draftText() {
  return textState.heldDraft ?? (textState.longDraft ? longDraftText(textPanel.long) : textPanel.input.value);
}

/** Puts `text` into the draft: the text area, or the long-draft box for a long text. */
function setDraft(text) {
  textState.longDraft = text.length >= LARGE_PASTE;
  if (textState.longDraft) {
    fillLongDraft(textPanel.long, text);
    textPanel.input.value = "";
  } else {
    textPanel.input.value = text;
    textPanel.long.replaceChildren();
  }
  showField();
}

// A held paste that did not settle the field goes into the draft after all,
// so it is never lost.
function releaseHeldDraft() {
  if (textState.heldDraft === null) return;
  const held = textState.heldDraft;
  textState.heldDraft = null;
  if (textState.fieldState === "draft") setDraft(held);
}

function showField() {
  const draft = textState.fieldState === "draft";
  textPanel.input.hidden = !draft || textState.longDraft;
  textPanel.long.hidden = !draft || !textState.longDraft;
  textPanel.result.hidden = draft;
}

function setFieldState(state) {
  textState.fieldState = state;
  if (state === "draft") {
    textState.settledBy = null;
    stopStyling();
  }
  showField();
  syncActions();
}

function paintHint() {
  textPanel.hint.textContent = modeHint(textState.textMode, persistOn(), Boolean(currentMappingId()));
}

export function setTextMode(mode) {
  textState.textMode = mode === "unmask" ? "unmask" : "mask";
  const unmask = textState.textMode === "unmask";
  textPanel.modeMask.setAttribute("aria-selected", unmask ? "false" : "true");
  textPanel.modeUnmask.setAttribute("aria-selected", unmask ? "true" : "false");
  textPanel.modeMask.tabIndex = unmask ? -1 : 0;
  textPanel.modeUnmask.tabIndex = unmask ? 0 : -1;
  textPanel.panel.classList.toggle("is-unmask", unmask);
  textPanel.runLabel.textContent = unmask ? "De-anonymize" : "Anonymize";
  textPanel.runIcon.setAttribute("href", unmask ? "#i-unlock" : "#i-lock");
  paintHint();
  textPanel.counts.textContent = "";
  syncActions();
}

function renderResult(text, animate) {
  textState.resultText = text;
  const pane = textPanel.result;
  pane.classList.remove("playing");
  pane.replaceChildren();
  if (text === "") {
    pane.append(h("span", { class: "placeholder", text: "Result appears here." }));
    return;
  }
  const bars = animate && !prefersReducedMotion();
  const styled = fillResult(pane, text, bars ? SWEEP_CAP : 0);
  if (bars && styled > 0) playSweep(pane, 42, true);
}

/** One run of the current mode over the field's text; resolves when it ends. */
export function runText() {
  const run = doRun().finally(releaseHeldDraft);
  textState.currentRun = run;
  run.finally(() => {
    if (textState.currentRun === run) textState.currentRun = null;
  });
  return run;
}

async function doRun() {
  const text = textState.fieldState === "settled" ? textState.resultText : draftText();
  const mode = textState.textMode;
  if (text.trim() === "") {
    setStatus("Nothing to process. Paste some text first.", "error");
    return false;
  }
  if (mode === "unmask" && !currentMappingId()) {
    setStatus("No mapping yet. Anonymize something first this session.", "error");
    return false;
  }
  textState.busy = true;
  syncActions();
  setStatus(mode === "mask" ? "Anonymizing…" : "Restoring…", "working");
  const started = performance.now();
  const op = mode === "mask" ? "maskText" : "unmaskText";
  const inLen = lenBucket(text.length);
  try {
    if (mode === "mask") {
      const usedPolicy = policy();
      const res = await underSessionMapping((mappingId) => invoke("mask", { text, mappingId, policy: usedPolicy }));
      const out = typeof res?.text === "string" ? res.text : "";
      renderResult(out, true);
      textState.settledBy = "mask";
      setFieldState("settled");
      textState.lastAutoSource = out;
      // A long result is painted before its ledger is worked out.
      if (out.length < LARGE_PASTE) setLedger(alignMapping(text, out));
      else setLedgerFrom(text, out);
      textPanel.counts.textContent = formatCounts(res?.counts);
      requestAnimationFrame(() => setTimeout(() => performance.mark("oskra:masked-painted"), 0));
      notify("text-processed", "mask");
      paintMapState();
      paintHint();
      setStatus(
        persistOn()
          ? "Anonymized. Mapping stored encrypted on this device."
          : "Anonymized. Mapping kept in memory for this session.",
        "success",
      );
      const ms = Math.round(performance.now() - started);
      record(
        { op, ok: true, ms, inLen, counts: res?.counts ?? {} },
        { op, policy: policy(), input: text, output: out, counts: res?.counts ?? {}, spans: res?.spans ?? null },
      ).then(() => refreshProtection());
    } else {
      const res = await invoke("unmask", { text, mappingId: currentMappingId() });
      const out = typeof res?.text === "string" ? res.text : "";
      const outcome = restoreOutcome(res);
      renderResult(out, false);
      textState.settledBy = "unmask";
      setFieldState("settled");
      textState.lastAutoSource = out;
      textPanel.counts.textContent = "";
      if (outcome !== "nothing") notify("text-processed", "unmask");
      if (outcome === "done") setStatus("Restored to the original.", "success");
      else if (outcome === "partial") setStatus(unrestoredMessage(unrestoredCount(res)), "error");
      else setStatus(`Nothing restored: this text ${nothingRestoredReason(res)}.`, "error");
      record({ op, ok: true, ms: Math.round(performance.now() - started), inLen }, { op, input: text, output: out });
    }
    return true;
  } catch (e) {
    renderResult("", false);
    setFieldState("draft");
    setStatus(`Error: ${e}`, "error");
    record({ op, ok: false, ms: Math.round(performance.now() - started), inLen, error: String(e) });
    return false;
  } finally {
    textState.busy = false;
    syncActions();
  }
}

// Token-like strings the mapping could not put back (rewritten past
// recognition, made up, or from another mapping) stay in the text as written.
function unrestoredMessage(n) {
  return `Restored in part: ${unrestoredPhrase(n)} not recognised by this session's mapping and left as written. Check the text before using it.`;
}

function cancelAuto() {
  clearTimeout(textState.autoTimer);
  textState.autoTimer = null;
}

function scheduleAuto() {
  cancelAuto();
  textState.autoTimer = setTimeout(maybeAuto, 0);
}

function autoRunDue(draft) {
  if (textState.fieldState !== "draft" || textState.busy || draft.trim() === "" || draft === textState.lastAutoSource)
    return false;
  // An error the user never asked for is worse than waiting for the button.
  return textState.textMode !== "unmask" || Boolean(currentMappingId());
}

function startAuto(draft) {
  textState.lastAutoSource = draft;
  const run = runText().finally(() => {
    if (textState.autoRun === run) textState.autoRun = null;
  });
  textState.autoRun = run;
  return run;
}

/** Starts an automatic run when one is due; returns it, or null. */
function maybeAuto() {
  cancelAuto();
  const draft = draftText();
  return autoRunDue(draft) ? startAuto(draft) : null;
}

// Laying a few hundred kilobytes out in the text area holds the window for
// seconds, only for the field to settle a moment later: a large paste that
// runs at once is held as the draft instead, and the draft only gets it when
// the run does not settle the field.
function holdLargePaste(e) {
  const pasted = e.clipboardData?.getData("text/plain") ?? "";
  if (pasted.length < LARGE_PASTE) return false;
  const ta = textPanel.input;
  const draft = ta.value.slice(0, ta.selectionStart) + pasted.replace(/\r\n?/g, "\n") + ta.value.slice(ta.selectionEnd);
  if (!autoRunDue(draft)) return false;
  e.preventDefault();
  cancelAuto();
  textState.heldDraft = draft;
  startAuto(draft);
  return true;
}

// The long-draft box takes every paste as plain text itself, as one step of
// its history, which costs little whatever the length.
function pasteIntoLongDraft(e) {
  e.preventDefault();
  const pasted = (e.clipboardData?.getData("text/plain") ?? "").replace(/\r\n?/g, "\n");
  insertIntoLongDraft(textPanel.long, pasted);
  revealLongCaret(textPanel.long);
  scheduleAuto();
}

async function copyText() {
  // Let a run already in flight settle the field first.
  const inFlight = textState.autoRun ?? textState.currentRun;
  if (inFlight) await inFlight.catch(() => {});
  if (textState.textMode === "mask") {
    // Only text the service returned masked for exactly what the field holds:
    // a draft is masked first, and so is a restored text shown in this mode.
    if (textState.fieldState === "draft" && draftText().trim() !== "") {
      // Copy masks the draft even where no automatic run is due: the draft is
      // the text a run just failed on, or a result opened with Edit.
      cancelAuto();
      const run = textState.busy ? null : startAuto(draftText());
      if (run) await run.catch(() => {});
    } else if (textState.fieldState === "settled" && textState.settledBy !== "mask" && !textState.busy) {
      await runText().catch(() => {});
    }
    if (textState.fieldState !== "settled" || textState.settledBy !== "mask") {
      setStatus("Couldn't anonymize — nothing copied.", "error");
      return;
    }
  }
  const text = textState.fieldState === "settled" ? textState.resultText : draftText();
  if (text === "") return;
  try {
    await bridge().clipboard.writeText(text);
    setStatus("Copied to clipboard.", "success");
  } catch {
    setStatus("Couldn't copy to clipboard.", "error");
  }
}

/**
 * Focuses the draft with the caret at `offset` (clamped; the end when none is
 * given); a long draft scrolls the caret to `y`, where it was clicked.
 */
function focusDraft(offset, y) {
  const box = textState.longDraft ? textPanel.long : textPanel.input;
  box.focus({ preventScroll: textState.longDraft });
  const len = textState.longDraft ? Infinity : box.value.length;
  const at = typeof offset === "number" && offset >= 0 ? Math.min(offset, len) : len;
  if (!textState.longDraft) {
    box.setSelectionRange(at, at);
    return;
  }
  placeLongCaret(box, at);
  revealLongCaret(box, y);
}

/** Makes `text` the draft, as if an automatic run had already been made for it. */
export function loadDraft(text) {
  setDraft(text);
  textState.lastAutoSource = text;
  setFieldState("draft");
}

function toDraft(offset, y) {
  loadDraft(textState.resultText);
  focusDraft(offset, y);
}

/** Offset in the pane's text of the caret under a point, or undefined. */
function caretOffsetAt(x, y) {
  const pane = textPanel.result;
  const box = pane.getBoundingClientRect();
  const cs = getComputedStyle(pane);
  if (
    x < box.left + parseFloat(cs.paddingLeft) ||
    x > box.right - parseFloat(cs.paddingRight) ||
    y < box.top + parseFloat(cs.paddingTop) ||
    y > box.bottom - parseFloat(cs.paddingBottom)
  )
    return undefined;
  let node = null;
  let off = 0;
  if (document.caretPositionFromPoint) {
    const p = document.caretPositionFromPoint(x, y);
    if (p) {
      node = p.offsetNode;
      off = p.offset;
    }
  } else if (document.caretRangeFromPoint) {
    const r = document.caretRangeFromPoint(x, y);
    if (r) {
      node = r.startContainer;
      off = r.startOffset;
    }
  }
  if (!node || !pane.contains(node)) return undefined;
  const range = document.createRange();
  range.setStart(pane, 0);
  try {
    range.setEnd(node, off);
  } catch {
    return undefined;
  }
  return range.toString().length;
}

export function wireTextPanel() {
  Object.assign(textPanel, {
    panel: $("panel-text"),
    input: $("input"),
    result: $("result"),
    run: $("runBtn"),
    runLabel: $("runLabel"),
    runIcon: $("runIcon"),
    copy: $("copyBtn"),
    edit: $("editBtn"),
    label: $("fieldLabel"),
    counts: $("counts"),
    hint: $("modeHint"),
    modeMask: $("modeMask"),
    modeUnmask: $("modeUnmask"),
    long: $("draftLong"),
  });
  // The hint under the field says what becomes of the mapping.
  onNotice("persist", () => setTextMode(textState.textMode));

  textPanel.input.addEventListener("paste", (e) => {
    performance.mark("oskra:paste");
    if (holdLargePaste(e)) return;
    textState.pasteFlag = true;
    scheduleAuto();
  });
  textPanel.long.addEventListener("paste", (e) => {
    performance.mark("oskra:paste");
    pasteIntoLongDraft(e);
  });
  wireLongDraft(textPanel.long, cancelAuto);
  for (const box of [textPanel.input, textPanel.long]) {
    box.addEventListener("input", () => {
      if (textState.pasteFlag) {
        textState.pasteFlag = false;
        scheduleAuto();
      } else {
        cancelAuto();
      }
    });
    box.addEventListener("blur", (e) => {
      if (e.relatedTarget === textPanel.run || e.relatedTarget === textPanel.copy) return;
      scheduleAuto();
    });
  }

  textPanel.run.addEventListener("click", () => {
    if (textState.busy) return;
    cancelAuto();
    runText();
  });
  textPanel.copy.addEventListener("click", () => {
    copyText();
  });
  textPanel.edit.addEventListener("click", () => toDraft());
  textPanel.modeMask.addEventListener("click", () => setTextMode("mask"));
  textPanel.modeUnmask.addEventListener("click", () => setTextMode("unmask"));
  for (const tab of [textPanel.modeMask, textPanel.modeUnmask]) {
    tab.addEventListener("keydown", (e) => {
      if (e.key !== "ArrowLeft" && e.key !== "ArrowRight") return;
      e.preventDefault();
      const next = textState.textMode === "mask" ? "unmask" : "mask";
      setTextMode(next);
      (next === "mask" ? textPanel.modeMask : textPanel.modeUnmask).focus();
    });
  }

  textPanel.result.addEventListener("click", (e) => {
    const sel = window.getSelection();
    if (sel && !sel.isCollapsed && sel.toString() !== "" && textPanel.result.contains(sel.anchorNode)) return;
    toDraft(caretOffsetAt(e.clientX, e.clientY), e.clientY);
  });
  textPanel.result.addEventListener("copy", (e) => {
    const text = selectedText(textPanel.result);
    if (text === null || !e.clipboardData) return;
    e.clipboardData.setData("text/plain", text);
    e.preventDefault();
  });
  textPanel.result.addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    toDraft();
  });

  $("forgetBtn").addEventListener("click", async () => {
    if (await confirmMappingGoes(...FORGET_CONFIRM)) clearMapping();
  });
}

export async function clearMapping() {
  try {
    await invoke("forget_mappings");
  } catch {
    /* drop the handle all the same */
  }
  setMapping(null);
  setLedger([]);
  paintMapState();
  if (textState.textMode === "unmask") paintHint();
  setStatus("All mappings forgotten. New anonymizations start fresh.", "success");
}

/** Boot: a draft in Anonymize mode with the mapping state painted. */
export function initTextPanel() {
  renderResult("", false);
  setFieldState("draft");
  setTextMode("mask");
  paintMapState();
}
