// The draft of a long text. A text area lays out its whole text before it
// paints, which holds the window for a second or more at a few hundred
// kilobytes; this editable box holds the text in blocks of lines that the
// engine skips while they are off screen, so opening it costs about what the
// screenful on show costs.
//
// One block is one div; the line end between two blocks is the block
// boundary itself. Every edit is made here, on the box's text, and kept for
// undo and redo as a text area keeps it: the engine loses the text of a block
// it joins while that block is skipped, ends a select-all where layout ends,
// and its own undo would not know the edits made here. Only an input method's
// composition is the engine's (it cannot be refused); it joins the history
// when it ends.
import { h } from "./dom.js";
import { blocksOf, estimateHeight } from "./result-pane.js";

/**
 * A block's own text: its text nodes with each <br> as a line end, less one
 * final line end, which draws no line of its own.
 */
function textOfBlock(node) {
  let s = "";
  const walk = (n) => {
    for (let c = n.firstChild; c; c = c.nextSibling) {
      if (c.nodeType === Node.TEXT_NODE) s += c.data;
      else if (c.nodeName === "BR") s += "\n";
      else if (c.nodeType === Node.ELEMENT_NODE) {
        // A nested block (the engine may make one) starts a line of its own.
        if (c.nodeName === "DIV" && s !== "" && !s.endsWith("\n")) s += "\n";
        walk(c);
      }
    }
  };
  walk(node);
  return s.endsWith("\n") ? s.slice(0, -1) : s;
}

const isEmptyBlock = (b) => b.firstChild === null;

// Per box: the edits that undo takes back ({start, removed, inserted, kind}), newest last, and
// those it took back, for redo.
const histories = new WeakMap();

/** Draws `text` in a block; a text that ends a line gets the line end that shows it. */
function paintBlock(block, text) {
  block.textContent = text === "" || text.endsWith("\n") ? `${text}\n` : text;
}

function newBlock(text) {
  const block = h("div");
  paintBlock(block, text);
  estimateHeight(block, text);
  return block;
}

// The engine can leave text, a <br> or a span straight in the box (after
// select-all and delete, say): such runs are put into blocks of their own.
function normalise(host) {
  const sel = window.getSelection();
  const kept = sel && sel.rangeCount ? [sel.anchorNode, sel.anchorOffset, sel.focusNode, sel.focusOffset] : null;
  let moved = false;
  let c = host.firstChild;
  while (c) {
    if (c.nodeName === "DIV") {
      c = c.nextSibling;
      continue;
    }
    const block = document.createElement("div");
    host.insertBefore(block, c);
    while (c && c.nodeName !== "DIV") {
      const next = c.nextSibling;
      block.append(c);
      c = next;
    }
    moved = true;
  }
  // Moving a node drops a selection inside it: put the selection back.
  if (moved && kept && host.contains(kept[0]) && host.contains(kept[2])) sel.setBaseAndExtent(...kept);
}

function blocks(host) {
  normalise(host);
  return [...host.children];
}

/** Fills the box with `text`, with a history of its own. */
export function fillLongDraft(host, text) {
  histories.delete(host);
  fillBlocks(host, text);
}

/** The box's text, character for character as it was filled and edited. */
export function longDraftText(host) {
  const out = [];
  for (const b of blocks(host)) if (!isEmptyBlock(b)) out.push(textOfBlock(b));
  return out.join("\n");
}

/** Where a block starts in the box's text, with its own text, for every block. */
function layout(host) {
  const out = [];
  let at = 0;
  for (const b of blocks(host)) {
    if (isEmptyBlock(b)) continue;
    const text = textOfBlock(b);
    out.push({ block: b, at, text });
    at += text.length + 1;
  }
  return out;
}

/** The offset in the box's text of a point given as node and offset, or -1. */
function offsetOf(host, lay, node, off) {
  if (node === host) {
    // Before the off-th block: where the first laid-out block from there starts.
    const child = host.childNodes[off];
    const e = child
      ? lay.find((x) => x.block === child || child.compareDocumentPosition(x.block) & Node.DOCUMENT_POSITION_FOLLOWING)
      : null;
    return e ? e.at : lay.length ? lay.at(-1).at + lay.at(-1).text.length : 0;
  }
  for (const { block, at, text } of lay) {
    if (!block.contains(node)) continue;
    const r = document.createRange();
    r.setStart(block, 0);
    r.setEnd(node, off);
    const probe = document.createElement("div");
    probe.append(r.cloneContents(), "\n"); // keeps a line end that the point follows
    return at + Math.min(textOfBlock(probe).length, text.length);
  }
  return -1;
}

/** The selection in the box as offsets into its text, or null when it lies elsewhere. */
function longDraftSelection(host) {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const r = sel.getRangeAt(0);
  const lay = layout(host);
  const start = offsetOf(host, lay, r.startContainer, r.startOffset);
  const end = offsetOf(host, lay, r.endContainer, r.endOffset);
  return start < 0 || end < 0 ? null : { start, end };
}

/** The node and offset in it of `offset` of the box's text (clamped), with its block. */
function pointAt(lay, offset) {
  let entry = lay[lay.length - 1];
  for (const e of lay) {
    if (offset <= e.at + e.text.length) {
      entry = e;
      break;
    }
  }
  let left = Math.max(0, Math.min(offset - entry.at, entry.text.length));
  const walker = document.createTreeWalker(entry.block, NodeFilter.SHOW_TEXT);
  for (let t = walker.nextNode(); t; t = walker.nextNode()) {
    if (left <= t.data.length) return { node: t, offset: left, block: entry.block };
    left -= t.data.length;
  }
  return { node: entry.block, offset: entry.block.childNodes.length, block: entry.block };
}

/** Puts the caret at `offset`, clamped to the text. */
export function placeLongCaret(host, offset) {
  const lay = layout(host);
  const sel = window.getSelection();
  if (lay.length === 0) {
    sel.collapse(host, 0);
    return;
  }
  const at = pointAt(lay, offset);
  // A block the engine skips has no layout to put a caret in (WebKit moves it elsewhere): the
  // caret's block is drawn whether on screen or not. The class moves only when the block
  // changes, since each change restyles a block.
  const was = host.querySelector(".at-caret");
  if (was !== at.block) {
    was?.classList.remove("at-caret");
    at.block.classList.add("at-caret");
  }
  sel.collapse(at.node, at.offset);
}

/**
 * Scrolls the box so the caret stands at `y` (a client coordinate), or, with
 * none given, just into view.
 */
export function revealLongCaret(host, y) {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return;
  const range = sel.getRangeAt(0);
  let box = range.getBoundingClientRect();
  if (box.height === 0) box = (range.startContainer.parentElement ?? host).getBoundingClientRect();
  const view = host.getBoundingClientRect();
  if (typeof y === "number") host.scrollTop += box.top - y;
  else if (box.top < view.top || box.bottom > view.bottom) host.scrollTop += box.top - (view.top + view.height / 2);
}

/**
 * Replaces [start, end) of the box's text with `insert`, rewriting only the blocks it touches,
 * cut again at line ends so that no block grows past what a screenful costs; returns the text
 * it replaced.
 */
function replaceRange(host, start, end, insert) {
  const lay = layout(host);
  if (lay.length === 0) {
    fillBlocks(host, insert);
    return "";
  }
  const blockAt = (p) => {
    const i = lay.findIndex((e) => p <= e.at + e.text.length);
    return i < 0 ? lay.length - 1 : i;
  };
  const first = blockAt(start);
  const last = blockAt(end);
  const at = lay[first].at;
  const span = lay
    .slice(first, last + 1)
    .map((e) => e.text)
    .join("\n");
  const removed = span.slice(start - at, end - at);
  const pieces = blocksOf(span.slice(0, start - at) + insert + span.slice(end - at));
  if (pieces.length === 0) pieces.push("");
  const block = lay[first].block;
  for (let i = first + 1; i <= last; i++) lay[i].block.remove();
  const text = (i) => (i < pieces.length - 1 ? pieces[i].slice(0, -1) : pieces[i]);
  paintBlock(block, text(0));
  estimateHeight(block, text(0));
  let after = block;
  for (let i = 1; i < pieces.length; i++) {
    const next = newBlock(text(i));
    after.after(next);
    after = next;
  }
  return removed;
}

/** The box's blocks for `text`, without touching its history. */
function fillBlocks(host, text) {
  const pieces = blocksOf(text);
  if (pieces.length === 0) pieces.push("");
  const frag = document.createDocumentFragment();
  pieces.forEach((piece, i) => {
    // Each piece but the last ends at a line end, which the boundary stands for.
    frag.append(newBlock(i < pieces.length - 1 ? piece.slice(0, -1) : piece));
  });
  host.replaceChildren(frag);
}

function historyOf(host) {
  let h = histories.get(host);
  if (!h) histories.set(host, (h = { done: [], undone: [] }));
  return h;
}

/**
 * One edit of the box, kept for undo. Typing goes on in one undo step while each character
 * follows the last, and so does deleting backwards, as in a text area.
 */
function edit(host, start, end, insert, kind) {
  const h = historyOf(host);
  const removed = replaceRange(host, start, end, insert);
  placeLongCaret(host, start + insert.length);
  if (removed === "" && insert === "") return;
  const last = h.done.at(-1);
  if (kind === "typing" && last?.kind === "typing" && removed === "" && last.start + last.inserted.length === start)
    last.inserted += insert;
  else if (kind === "back" && last?.kind === "back" && insert === "" && start + removed.length === last.start) {
    last.start = start;
    last.removed = removed + last.removed;
  } else h.done.push({ start, removed, inserted: insert, kind });
  h.undone = [];
}

function undo(host) {
  const h = historyOf(host);
  const e = h.done.pop();
  if (!e) return false;
  replaceRange(host, e.start, e.start + e.inserted.length, e.removed);
  placeLongCaret(host, e.start + e.removed.length);
  h.undone.push(e);
  return true;
}

function redo(host) {
  const h = historyOf(host);
  const e = h.undone.pop();
  if (!e) return false;
  replaceRange(host, e.start, e.start + e.removed.length, e.inserted);
  placeLongCaret(host, e.start + e.inserted.length);
  h.done.push(e);
  return true;
}

/** Puts `text` in place of the selection (a paste), as one step of the history. */
export function insertIntoLongDraft(host, text) {
  const len = () => layout(host).reduce((n, e) => n + e.text.length + 1, 0) - 1;
  const sel = longDraftSelection(host) ?? { start: Math.max(0, len()), end: Math.max(0, len()) };
  edit(host, sel.start, sel.end, text, "paste");
}

const DELETES_BACK = /^delete.*Backward$/;

/** The length of the character that ends just before `offset` (a surrogate pair counts as one). */
function charBefore(lay, offset) {
  if (offset <= 0) return 0;
  const e = lay.find((x) => offset <= x.at + x.text.length);
  const at = offset - e.at;
  if (at === 0) return 1; // the line end between two blocks
  const c = e.text.charCodeAt(at - 1);
  return c >= 0xdc00 && c <= 0xdfff && at > 1 ? 2 : 1;
}

/** The length of the character that starts at `offset`, 0 at the end of the text. */
function charAfter(lay, offset) {
  const e = lay.find((x) => offset <= x.at + x.text.length);
  if (!e) return 0;
  const at = offset - e.at;
  if (at === e.text.length) return e === lay.at(-1) ? 0 : 1;
  const c = e.text.charCodeAt(at);
  return c >= 0xd800 && c <= 0xdbff && at + 1 < e.text.length ? 2 : 1;
}

/** The range the engine says an input event acts on, as offsets, when it lies in the box. */
function targetOf(host, lay, e) {
  const [target] = e.getTargetRanges?.() ?? [];
  if (!target) return null;
  const start = offsetOf(host, lay, target.startContainer, target.startOffset);
  const end = offsetOf(host, lay, target.endContainer, target.endOffset);
  return start >= 0 && end >= start ? { start, end } : null;
}

/**
 * What a delete with the caret at `at` takes: a character for the plain keys; for a word or
 * a line, the range the engine says it would take, when that lies in the box, else a character.
 */
function deletion(host, e, at) {
  const lay = layout(host);
  if (!/^deleteContent/.test(e.inputType)) {
    const target = targetOf(host, lay, e);
    if (target && target.end > target.start) return target;
  }
  return DELETES_BACK.test(e.inputType)
    ? { start: at - charBefore(lay, at), end: at }
    : { start: at, end: at + charAfter(lay, at) };
}

const COMPOSING = new Set([
  "insertCompositionText",
  "deleteCompositionText",
  "insertFromComposition",
  "deleteByComposition",
]);

/**
 * Makes every edit of the box here: typing, line ends, deletes of every kind, cut, drops, undo
 * and redo. `edited` is called after each one, as after an input event.
 */
export function wireLongDraft(host, edited) {
  // The engine leaves skipped blocks out of its own copy of a selection.
  const copy = (e, cut) => {
    const sel = longDraftSelection(host);
    if (!sel || sel.start === sel.end || !e.clipboardData) return;
    e.clipboardData.setData("text/plain", longDraftText(host).slice(sel.start, sel.end));
    e.preventDefault();
    if (!cut) return;
    edit(host, sel.start, sel.end, "", "cut");
    edited();
  };
  host.addEventListener("copy", (e) => copy(e, false));
  host.addEventListener("cut", (e) => copy(e, true));
  host.addEventListener("keydown", (e) => {
    if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
    const key = e.key.toLowerCase();
    const redoing = (key === "z" && e.shiftKey) || (key === "y" && !e.shiftKey);
    if (key !== "z" && !redoing) return;
    e.preventDefault();
    if (redoing ? redo(host) : undo(host)) edited();
  });
  host.addEventListener("beforeinput", (e) => {
    const type = e.inputType;
    if (COMPOSING.has(type)) return;
    e.preventDefault();
    if (type === "historyUndo" || type === "historyRedo") {
      if (type === "historyUndo" ? undo(host) : redo(host)) edited();
      return;
    }
    const sel = longDraftSelection(host);
    if (!sel) return;
    let { start, end } = sel;
    let insert = "";
    let kind = "typing";
    if (type === "insertText" || type === "insertReplacementText")
      insert = e.data ?? e.dataTransfer?.getData("text/plain") ?? "";
    else if (type === "insertParagraph" || type === "insertLineBreak") insert = "\n";
    else if (type === "insertFromDrop" || type === "insertFromPaste") {
      insert = (e.dataTransfer?.getData("text/plain") ?? "").replace(/\r\n?/g, "\n");
      kind = "paste";
      // A drop lands where the pointer let go, not where the selection was.
      const target = type === "insertFromDrop" ? targetOf(host, layout(host), e) : null;
      if (target) ({ start, end } = target);
    } else if (type.startsWith("delete")) {
      kind = DELETES_BACK.test(type) ? "back" : "delete";
      if (start === end) ({ start, end } = deletion(host, e, start));
    } else return; // formatting and the like: plain text has none
    edit(host, start, end, insert, kind);
    edited();
  });
  // An input method's composition is edited by the engine; what it changed joins the history.
  let before = null;
  host.addEventListener("compositionstart", () => {
    before = longDraftText(host);
  });
  host.addEventListener("compositionend", () => {
    if (before === null) return;
    const now = longDraftText(host);
    const was = before;
    before = null;
    let a = 0;
    while (a < was.length && a < now.length && was[a] === now[a]) a++;
    let b = 0;
    while (b < was.length - a && b < now.length - a && was[was.length - 1 - b] === now[now.length - 1 - b]) b++;
    const removed = was.slice(a, was.length - b);
    const inserted = now.slice(a, now.length - b);
    if (removed === "" && inserted === "") return;
    const h = historyOf(host);
    h.done.push({ start: a, removed, inserted, kind: "compose" });
    h.undone = [];
  });
}
