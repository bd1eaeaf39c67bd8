// The Text panel: one field that is either a draft or the settled result,
// automatic runs on paste and on leaving the field, and a Copy that never
// hands over an unmasked draft.
import { $, h, prefersReducedMotion } from "./dom.js";
import { bridge, invoke } from "./bridge.js";
import { S } from "./state.js";
import { onNotice } from "./notices.js";
import { buildPolicy } from "./logic/policy.js";
import {
  formatCounts,
  nothingRestoredReason,
  restoreOutcome,
  unrestoredCount,
  unrestoredPhrase,
} from "./logic/tokens.js";
import { alignMapping } from "./logic/ledger.js";
import { lenBucket, modeHint } from "./logic/labels.js";
import { record, setStatus } from "./frame.js";
import { playSweep, SWEEP_CAP } from "./sweep.js";
import { fillResult, selectedText, stopStyling } from "./result-pane.js";
import { setMapping, paintMapState } from "./persist.js";
import { underSessionMapping } from "./session-mapping.js";
import { setLedger, setLedgerFrom } from "./ledger-view.js";
import { coachAdvance } from "./coach.js";
import { refreshProtection } from "./protection.js";
import {
  fillLongDraft,
  insertIntoLongDraft,
  longDraftText,
  placeLongCaret,
  revealLongCaret,
  wireLongDraft,
} from "./long-draft.js";

export { buildPolicy };

export function policy() {
  return buildPolicy(S.pseudoMode);
}

const el = {};

// A paste at least this long skips the text area (see holdLargePaste), and a
// draft at least this long is edited in the long-draft box instead of it.
const LARGE_PASTE = 32 * 1024;

export function resultText() {
  return S.resultText;
}

function syncActions() {
  const done = S.fieldState === "settled" && S.settledBy === S.textMode;
  el.run.hidden = done;
  el.run.disabled = S.busy;
  el.run.classList.toggle("loading", S.busy);
  el.copy.className = done ? "btn btn-primary" : "btn btn-ghost";
  el.edit.hidden = S.fieldState !== "settled";
  // The label says what produced the text on show, whatever the mode is now.
  const masked = S.settledBy === "mask";
  el.label.textContent = S.fieldState === "draft" ? "text" : masked ? "anonymized" : "restored";
  el.result.setAttribute("aria-label", masked || S.fieldState === "draft" ? "Anonymized text" : "Restored text");
}

/** The draft: a large paste held off the field, or the text being edited. */
function draftText() {
  return S.heldDraft ?? (S.longDraft ? longDraftText(el.long) : el.input.value);
}

/** Puts `text` into the draft: the text area, or the long-draft box for a long text. */
export function setDraft(text) {
  S.longDraft = text.length >= LARGE_PASTE;
  if (S.longDraft) {
    fillLongDraft(el.long, text);
    el.input.value = "";
  } else {
    el.input.value = text;
    el.long.replaceChildren();
  }
  showField();
}

// A held paste that did not settle the field goes into the draft after all,
// so it is never lost.
function releaseHeldDraft() {
  if (S.heldDraft === null) return;
  const held = S.heldDraft;
  S.heldDraft = null;
  if (S.fieldState === "draft") setDraft(held);
}

function showField() {
  const draft = S.fieldState === "draft";
  el.input.hidden = !draft || S.longDraft;
  el.long.hidden = !draft || !S.longDraft;
  el.result.hidden = draft;
}

export function setFieldState(state) {
  S.fieldState = state;
  if (state === "draft") {
    S.settledBy = null;
    stopStyling();
  }
  showField();
  syncActions();
}

function paintHint() {
  el.hint.textContent = modeHint(S.textMode, S.persistMappings, Boolean(S.mappingId));
}

export function setTextMode(mode) {
  S.textMode = mode === "unmask" ? "unmask" : "mask";
  const unmask = S.textMode === "unmask";
  el.modeMask.setAttribute("aria-selected", unmask ? "false" : "true");
  el.modeUnmask.setAttribute("aria-selected", unmask ? "true" : "false");
  el.modeMask.tabIndex = unmask ? -1 : 0;
  el.modeUnmask.tabIndex = unmask ? 0 : -1;
  el.panel.classList.toggle("is-unmask", unmask);
  el.runLabel.textContent = unmask ? "De-anonymize" : "Anonymize";
  el.runIcon.setAttribute("href", unmask ? "#i-unlock" : "#i-lock");
  paintHint();
  el.counts.textContent = "";
  syncActions();
}

export function renderResult(text, animate) {
  S.resultText = text;
  const pane = el.result;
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
  S.currentRun = run;
  run.finally(() => {
    if (S.currentRun === run) S.currentRun = null;
  });
  return run;
}

async function doRun() {
  const text = S.fieldState === "settled" ? S.resultText : draftText();
  const mode = S.textMode;
  if (text.trim() === "") {
    setStatus("Nothing to process. Paste some text first.", "error");
    return false;
  }
  if (mode === "unmask" && !S.mappingId) {
    setStatus("No mapping yet. Anonymize something first this session.", "error");
    return false;
  }
  S.busy = true;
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
      S.settledBy = "mask";
      setFieldState("settled");
      S.lastAutoSource = out;
      // A long result is painted before its ledger is worked out.
      if (out.length < LARGE_PASTE) setLedger(alignMapping(text, out));
      else setLedgerFrom(text, out);
      el.counts.textContent = formatCounts(res?.counts);
      requestAnimationFrame(() => setTimeout(() => performance.mark("oskra:masked-painted"), 0));
      coachAdvance("mask");
      paintMapState();
      paintHint();
      setStatus(
        S.persistMappings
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
      const res = await invoke("unmask", { text, mappingId: S.mappingId });
      const out = typeof res?.text === "string" ? res.text : "";
      const outcome = restoreOutcome(res);
      renderResult(out, false);
      S.settledBy = "unmask";
      setFieldState("settled");
      S.lastAutoSource = out;
      el.counts.textContent = "";
      if (outcome !== "nothing") coachAdvance("unmask");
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
    S.busy = false;
    syncActions();
  }
}

// Token-like strings the mapping could not put back (rewritten past
// recognition, made up, or from another mapping) stay in the text as written.
function unrestoredMessage(n) {
  return `Restored in part: ${unrestoredPhrase(n)} not recognised by this session's mapping and left as written. Check the text before using it.`;
}

function cancelAuto() {
  clearTimeout(S.autoTimer);
  S.autoTimer = null;
}

function scheduleAuto() {
  cancelAuto();
  S.autoTimer = setTimeout(maybeAuto, 0);
}

function autoRunDue(draft) {
  if (S.fieldState !== "draft" || S.busy || draft.trim() === "" || draft === S.lastAutoSource) return false;
  // An error the user never asked for is worse than waiting for the button.
  return S.textMode !== "unmask" || Boolean(S.mappingId);
}

function startAuto(draft) {
  S.lastAutoSource = draft;
  const run = runText().finally(() => {
    if (S.autoRun === run) S.autoRun = null;
  });
  S.autoRun = run;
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
  const ta = el.input;
  const draft = ta.value.slice(0, ta.selectionStart) + pasted.replace(/\r\n?/g, "\n") + ta.value.slice(ta.selectionEnd);
  if (!autoRunDue(draft)) return false;
  e.preventDefault();
  cancelAuto();
  S.heldDraft = draft;
  startAuto(draft);
  return true;
}

// The long-draft box takes every paste as plain text itself, as one step of
// its history, which costs little whatever the length.
function pasteIntoLongDraft(e) {
  e.preventDefault();
  const pasted = (e.clipboardData?.getData("text/plain") ?? "").replace(/\r\n?/g, "\n");
  insertIntoLongDraft(el.long, pasted);
  revealLongCaret(el.long);
  scheduleAuto();
}

async function copyText() {
  // Let a run already in flight settle the field first.
  const inFlight = S.autoRun ?? S.currentRun;
  if (inFlight) await inFlight.catch(() => {});
  if (S.textMode === "mask") {
    // Only text the service returned masked for exactly what the field holds:
    // a draft is masked first, and so is a restored text shown in this mode.
    if (S.fieldState === "draft" && draftText().trim() !== "") {
      // Copy masks the draft even where no automatic run is due: the draft is
      // the text a run just failed on, or a result opened with Edit.
      cancelAuto();
      const run = S.busy ? null : startAuto(draftText());
      if (run) await run.catch(() => {});
    } else if (S.fieldState === "settled" && S.settledBy !== "mask" && !S.busy) {
      await runText().catch(() => {});
    }
    if (S.fieldState !== "settled" || S.settledBy !== "mask") {
      setStatus("Couldn't anonymize — nothing copied.", "error");
      return;
    }
  }
  const text = S.fieldState === "settled" ? S.resultText : draftText();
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
  const box = S.longDraft ? el.long : el.input;
  box.focus({ preventScroll: S.longDraft });
  const len = S.longDraft ? Infinity : box.value.length;
  const at = typeof offset === "number" && offset >= 0 ? Math.min(offset, len) : len;
  if (!S.longDraft) {
    box.setSelectionRange(at, at);
    return;
  }
  placeLongCaret(box, at);
  revealLongCaret(box, y);
}

export function toDraft(offset, y) {
  setDraft(S.resultText);
  S.lastAutoSource = S.resultText;
  setFieldState("draft");
  focusDraft(offset, y);
}

/** Offset in the pane's text of the caret under a point, or undefined. */
function caretOffsetAt(x, y) {
  const pane = el.result;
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
  Object.assign(el, {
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
  onNotice("persist", () => setTextMode(S.textMode));

  el.input.addEventListener("paste", (e) => {
    performance.mark("oskra:paste");
    if (holdLargePaste(e)) return;
    S.pasteFlag = true;
    scheduleAuto();
  });
  el.long.addEventListener("paste", (e) => {
    performance.mark("oskra:paste");
    pasteIntoLongDraft(e);
  });
  wireLongDraft(el.long, cancelAuto);
  for (const box of [el.input, el.long]) {
    box.addEventListener("input", () => {
      if (S.pasteFlag) {
        S.pasteFlag = false;
        scheduleAuto();
      } else {
        cancelAuto();
      }
    });
    box.addEventListener("blur", (e) => {
      if (e.relatedTarget === el.run || e.relatedTarget === el.copy) return;
      scheduleAuto();
    });
  }

  el.run.addEventListener("click", () => {
    if (S.busy) return;
    cancelAuto();
    runText();
  });
  el.copy.addEventListener("click", () => {
    copyText();
  });
  el.edit.addEventListener("click", () => toDraft());
  el.modeMask.addEventListener("click", () => setTextMode("mask"));
  el.modeUnmask.addEventListener("click", () => setTextMode("unmask"));
  for (const tab of [el.modeMask, el.modeUnmask]) {
    tab.addEventListener("keydown", (e) => {
      if (e.key !== "ArrowLeft" && e.key !== "ArrowRight") return;
      e.preventDefault();
      const next = S.textMode === "mask" ? "unmask" : "mask";
      setTextMode(next);
      (next === "mask" ? el.modeMask : el.modeUnmask).focus();
    });
  }

  el.result.addEventListener("click", (e) => {
    const sel = window.getSelection();
    if (sel && !sel.isCollapsed && sel.toString() !== "" && el.result.contains(sel.anchorNode)) return;
    toDraft(caretOffsetAt(e.clientX, e.clientY), e.clientY);
  });
  el.result.addEventListener("copy", (e) => {
    const text = selectedText(el.result);
    if (text === null || !e.clipboardData) return;
    e.clipboardData.setData("text/plain", text);
    e.preventDefault();
  });
  el.result.addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    toDraft();
  });

  $("forgetBtn").addEventListener("click", () => clearMapping());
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
  if (S.textMode === "unmask") paintHint();
  setStatus("All mappings forgotten. New anonymizations start fresh.", "success");
}

/** Boot: a draft in Anonymize mode with the mapping state painted. */
export function initTextPanel() {
  renderResult("", false);
  setFieldState("draft");
  setTextMode("mask");
  paintMapState();
}
