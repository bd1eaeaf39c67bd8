// Fills the result pane so that a long text costs about what the screenful on
// show costs. The text is laid out in blocks cut at line ends, which the
// engine skips while they are off screen (content-visibility), and tokens are
// set as typography only in the first blocks at once and in the others when
// they come near the view. The pane holds the whole text from the start: its
// text content is the result, character for character, whatever is styled.
import { h } from "./dom.js";
import { splitTokens } from "./logic/tokens.js";
import { tokenElement } from "./sweep.js";

const BLOCK = 2048; // characters per block, cut at the next line end
const AT_ONCE = 8192; // a text up to this long is styled whole, at once
// Of a longer text, the characters styled at once, about a screenful; later
// blocks wait until seen. The first frame of a long result costs what these
// tokens cost to lay out.
const EAGER = 2048;
const COLUMNS = 80; // the field's measure, to estimate a block's height before layout

let stopWatching = null;

/** Stops styling blocks as they come into view: the pane is hidden or about to be refilled. */
export function stopStyling() {
  stopWatching?.();
  stopWatching = null;
}

/** Cuts text after a line end at least every BLOCK characters. */
export function blocksOf(text) {
  const out = [];
  let from = 0;
  while (from < text.length) {
    const nl = text.indexOf("\n", from + BLOCK);
    const to = nl < 0 ? text.length : nl + 1;
    out.push(text.slice(from, to));
    from = to;
  }
  return out;
}

// Lines the block takes at the field's measure, so the scroll bar is about
// right before the block is ever laid out.
function estimatedLines(block) {
  let lines = 0;
  let start = 0;
  while (start < block.length) {
    let end = block.indexOf("\n", start);
    if (end < 0) end = block.length;
    lines += Math.max(1, Math.ceil((end - start) / COLUMNS));
    start = end + 1;
  }
  return lines;
}

/** Gives a block skipped by layout the height its text will about take. */
export function estimateHeight(el, text) {
  el.style.containIntrinsicBlockSize = `auto ${(estimatedLines(text) * 1.7).toFixed(1)}em`;
}

/** Puts `text` into `host` with its tokens set; bars on the first `bars` of them. */
function style(host, text, bars) {
  const frag = document.createDocumentFragment();
  let tokens = 0;
  for (const part of splitTokens(text)) {
    if (part.kind === "text") frag.append(part.value);
    else frag.append(tokenElement(part.value, tokens++ < bars));
  }
  host.replaceChildren(frag);
  return tokens;
}

/**
 * Replaces the pane's content with `text`; the first `bars` tokens get a
 * censor bar. Returns how many tokens were styled at once (the sweep plays on
 * those).
 */
export function fillResult(pane, text, bars) {
  stopStyling();
  if (text.length <= AT_ONCE) return style(pane, text, bars);
  const late = [];
  let styled = 0;
  let tokens = 0;
  const frag = document.createDocumentFragment();
  for (const block of blocksOf(text)) {
    const el = h("div", { class: "blk" });
    estimateHeight(el, block);
    if (styled < EAGER || tokens < bars) {
      tokens += style(el, block, Math.max(0, bars - tokens));
      styled += block.length;
    } else {
      el.textContent = block;
      late.push(el);
    }
    frag.append(el);
  }
  pane.replaceChildren(frag);
  if (late.length) styleWhenSeen(pane, late);
  return tokens;
}

// Styles each late block as it first comes near the view. The engine says
// when it starts to render a block it skipped, at no cost while nothing
// changes; where it does not, an observer watches the blocks instead.
function styleWhenSeen(pane, late) {
  const waiting = new Set(late);
  const seen = (el) => {
    if (waiting.delete(el)) style(el, el.textContent, 0);
  };
  if ("ContentVisibilityAutoStateChangeEvent" in window) {
    const onChange = (e) => {
      if (!e.skipped) seen(e.target);
    };
    pane.addEventListener("contentvisibilityautostatechange", onChange, true);
    stopWatching = () => pane.removeEventListener("contentvisibilityautostatechange", onChange, true);
    return;
  }
  if (typeof IntersectionObserver !== "function") return;
  const watcher = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        watcher.unobserve(entry.target);
        seen(entry.target);
      }
    },
    { root: pane, rootMargin: "100% 0px" },
  );
  for (const el of late) watcher.observe(el);
  stopWatching = () => watcher.disconnect();
}

/**
 * The selected part of the pane as plain text. Blocks the engine skips are
 * left out of its own copy of a selection, so a copy by hand goes through here.
 */
export function selectedText(pane) {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0 || sel.isCollapsed) return null;
  const range = sel.getRangeAt(0);
  if (!pane.contains(range.commonAncestorContainer)) return null;
  return range.toString();
}
