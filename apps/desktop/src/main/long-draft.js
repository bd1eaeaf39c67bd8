// The draft of a long text. A text area lays out its whole text before it
// paints, which holds the window for a second or more at a few hundred
// kilobytes; this editable box holds the text in blocks of lines that the
// engine skips while they are off screen, so opening it costs about what the
// screenful on show costs.
//
// One block is one div; the line end between two blocks is the block
// boundary itself. Inside a block the engine edits on its own (typing, Enter,
// IME, undo); an edit that crosses a boundary is done here, since the engine
// loses the text of a block it joins while that block is skipped.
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

/** Fills the box with `text`. */
export function fillLongDraft(host, text) {
  const pieces = blocksOf(text);
  if (pieces.length === 0) pieces.push("");
  const frag = document.createDocumentFragment();
  pieces.forEach((piece, i) => {
    // Each piece but the last ends at a line end, which the boundary stands for.
    frag.append(newBlock(i < pieces.length - 1 ? piece.slice(0, -1) : piece));
  });
  host.replaceChildren(frag);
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
export function longDraftSelection(host) {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const r = sel.getRangeAt(0);
  const lay = layout(host);
  const start = offsetOf(host, lay, r.startContainer, r.startOffset);
  const end = offsetOf(host, lay, r.endContainer, r.endOffset);
  return start < 0 || end < 0 ? null : { start, end };
}

/** Puts the caret at `offset`, clamped to the text. */
export function placeLongCaret(host, offset) {
  const lay = layout(host);
  const sel = window.getSelection();
  if (lay.length === 0) {
    sel.collapse(host, 0);
    return;
  }
  let entry = lay[lay.length - 1];
  for (const e of lay) {
    if (offset <= e.at + e.text.length) {
      entry = e;
      break;
    }
  }
  // A block the engine skips has no layout to put a caret in (WebKit moves it
  // elsewhere): the caret's block is drawn whether on screen or not.
  host.querySelector(".at-caret")?.classList.remove("at-caret");
  entry.block.classList.add("at-caret");
  let left = Math.max(0, Math.min(offset - entry.at, entry.text.length));
  const walker = document.createTreeWalker(entry.block, NodeFilter.SHOW_TEXT);
  for (let t = walker.nextNode(); t; t = walker.nextNode()) {
    if (left <= t.data.length) {
      sel.collapse(t, left);
      return;
    }
    left -= t.data.length;
  }
  sel.collapse(entry.block, entry.block.childNodes.length);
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

/** Replaces [start, end) of the box's text with `insert`, rewriting only the blocks it touches. */
function replaceRange(host, start, end, insert) {
  const lay = layout(host);
  const first = lay.findIndex((e) => start <= e.at + e.text.length);
  let last = lay.findIndex((e) => end <= e.at + e.text.length);
  if (first < 0) return;
  if (last < 0) last = lay.length - 1;
  const a = lay[first];
  const b = lay[last];
  const text = a.text.slice(0, start - a.at) + insert + b.text.slice(end - b.at);
  for (let i = first + 1; i <= last; i++) lay[i].block.remove();
  paintBlock(a.block, text);
  placeLongCaret(host, start + insert.length);
}

const DELETES_BACK = /^delete.*Backward$/;
const DELETES_FORWARD = /^delete.*Forward$/;

/** The block (a child of the box) that holds `node`. */
function blockOf(host, node) {
  let n = node;
  while (n && n.parentNode !== host) n = n.parentNode;
  return n;
}

/**
 * Whether an edit of this type, over the selection as it is, certainly stays
 * inside one block: worked out from that block alone, since it is asked at
 * every keystroke and reading the whole box is not free at a megabyte.
 */
function staysInBlock(host, inputType) {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return true;
  const r = sel.getRangeAt(0);
  const block = blockOf(host, r.startContainer);
  if (!block || block.nodeName !== "DIV") return false;
  if (!r.collapsed) return block === blockOf(host, r.endContainer);
  const back = DELETES_BACK.test(inputType);
  if (!back && !DELETES_FORWARD.test(inputType)) return true;
  const lay = [{ block, at: 0, text: textOfBlock(block) }];
  const at = offsetOf(host, lay, r.startContainer, r.startOffset);
  return back ? at > 0 : at < lay[0].text.length;
}

/**
 * Takes over the edits that cross a block boundary: a selection spanning
 * blocks that is typed over or deleted, and a delete that would join two
 * blocks. `edited` is called after each one, as after an input event.
 */
export function wireLongDraft(host, edited) {
  // The engine leaves skipped blocks out of its own copy of a selection.
  const copy = (e, cut) => {
    const sel = longDraftSelection(host);
    if (!sel || sel.start === sel.end || !e.clipboardData) return;
    e.clipboardData.setData("text/plain", longDraftText(host).slice(sel.start, sel.end));
    e.preventDefault();
    if (!cut) return;
    replaceRange(host, sel.start, sel.end, "");
    edited();
  };
  host.addEventListener("copy", (e) => copy(e, false));
  host.addEventListener("cut", (e) => copy(e, true));
  host.addEventListener("beforeinput", (e) => {
    if (e.inputType.startsWith("history") || e.inputType === "insertCompositionText") return;
    if (staysInBlock(host, e.inputType)) return;
    const sel = longDraftSelection(host);
    if (!sel) return;
    const lay = layout(host);
    const blockAt = (p) => lay.findIndex((x) => p <= x.at + x.text.length);
    let { start, end } = sel;
    if (start === end) {
      const here = lay[blockAt(start)];
      if (!here) return;
      if (DELETES_BACK.test(e.inputType) && start === here.at && start > 0) start -= 1;
      else if (
        DELETES_FORWARD.test(e.inputType) &&
        end === here.at + here.text.length &&
        end < lay.at(-1).at + lay.at(-1).text.length
      )
        end += 1;
      else return;
    } else if (blockAt(start) === blockAt(end)) return;
    let insert = "";
    if (e.inputType === "insertText" || e.inputType === "insertReplacementText")
      insert = e.data ?? e.dataTransfer?.getData("text/plain") ?? "";
    else if (e.inputType === "insertParagraph" || e.inputType === "insertLineBreak") insert = "\n";
    else if (e.inputType.startsWith("insertFrom"))
      return; // pastes and drops are the page's own
    else if (!e.inputType.startsWith("delete")) return;
    e.preventDefault();
    replaceRange(host, start, end, insert);
    edited();
  });
}
