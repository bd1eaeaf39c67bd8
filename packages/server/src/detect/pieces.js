// @ts-check
// Large texts are detected in pieces, side by side, with exactly the findings of one pass over
// the whole text. A piece starts at a line start; nothing the detector finds spans a line
// break except a private key block, so no piece starts where one could still be open. What a
// value's meaning depends on before its piece is handed along: the lines just above it (where
// its keyword may stand) and, for each delimiter, the header of a table that began further up.

import { handOver, readText } from '../workers/shared-text.js';
import { lineStartAfter } from '../workers/shares.js';
import { Context } from './context.js';
import { detect } from './index.js';
import { REACH as ADDRESS_REACH } from './names/addresses.js';
import { Mentions, settleMentions } from './names/people.js';

// Below this a piece costs more to hand over than it saves.
export const PIECE_MIN = 64 * 1024;
// A thread reads its piece of a text as strings of at most this many bytes: V8 places a larger
// one in memory of its own, fresh from the system for every piece, and first touching it costs
// more than the copy itself. Below it, a string takes the heap's own reused pages.
const READ_MOST_BYTES = 120 * 1024;
// Keywords are looked for this far back (their window and the longest keyword), and a scan
// must be able to start at a line start before that.
const LOOK_BACK = 128;
// The lines of an address block are read from its postal code up and from its street line
// down this far (names/addresses.js), so a piece reads on past its end to a line end beyond it.
const LOOK_AHEAD = ADDRESS_REACH;
// What the lines before a piece usually add to it: the look-back and the rest of its line.
const LOOK_BACK_MOST = 1024;
const KEY_BLOCK = '-----BEGIN';
// The farthest a private key block reaches from its first character (its body is bounded; the
// words of its BEGIN and END lines are taken at a usual length).
const KEY_BLOCK_REACH = 6400;
const DELIMITERS = [',', ';', '\t', '|'];

// Owned ranges [start, end) covering the text, cut at line starts near equal shares.
export function planPieces(text, count, pieceMin = PIECE_MIN) {
  const n = Math.max(1, Math.min(count, Math.floor(text.length / pieceMin)));
  const cuts = [0];
  for (let k = 1; k < n; k++) {
    const cut = safeCut(text, lineStartAfter(text, Math.round((text.length * k) / n)));
    if (cut > cuts[cuts.length - 1] && cut < text.length) cuts.push(cut);
  }
  cuts.push(text.length);
  const pieces = [];
  for (let k = 0; k + 1 < cuts.length; k++) pieces.push({ start: cuts[k], end: cuts[k + 1] });
  return pieces;
}

// The ranges a thread reads `piece` in, each a string that stays in the heap's reused pages
// once the lines before it are added (see READ_MOST_BYTES): cut at line starts as the pieces are,
// a longer line left whole.
export function readingCuts(text, piece) {
  const most = (text.wide === false ? READ_MOST_BYTES : READ_MOST_BYTES / 2) - LOOK_BACK_MOST;
  const ranges = [];
  let at = piece.start;
  while (piece.end - at > most) {
    let cut = text.lastIndexOf('\n', at + most - 1) + 1;
    if (cut <= at) cut = lineStartAfter(text, at + most);
    cut = safeCut(text, cut);
    if (cut >= piece.end) break;
    ranges.push({ start: at, end: cut });
    at = cut;
  }
  ranges.push({ start: at, end: piece.end });
  return ranges;
}

// Moves a cut past any private key block that could be open at it.
function safeCut(text, cut) {
  while (cut < text.length) {
    const from = Math.max(0, cut - KEY_BLOCK_REACH);
    const at = text.slice(from, cut).lastIndexOf(KEY_BLOCK);
    if (at < 0) return cut;
    cut = lineStartAfter(text, from + at + KEY_BLOCK_REACH);
  }
  return cut;
}

// What the worker for `piece` is given: its text from a line start far enough back for the
// keywords before its first value to a line end far enough on for an address block's code,
// where its own values begin and end, and the table headers above. `tables` is a Context over
// the whole text, shared by the pieces of one text so that a long table is walked once.
export function pieceTask(text, piece, tables) {
  const back = piece.start - LOOK_BACK;
  const from = back <= 0 ? 0 : text.lastIndexOf('\n', back - 1) + 1;
  const to = piece.end >= text.length ? piece.end : lineStartAfter(text, Math.min(text.length, piece.end + LOOK_AHEAD));
  return {
    text: handOver(text, from, to),
    offset: from,
    own: piece.start - from,
    ownEnd: piece.end - from,
    above: headersAbove(text, from, tables),
  };
}

// For each delimiter, the header line of the table that the line before `lineStart` belongs to.
function headersAbove(text, lineStart, tables) {
  if (lineStart === 0) return null;
  const prevStart = text.lastIndexOf('\n', lineStart - 2) + 1;
  const prev = text.slice(prevStart, lineStart - 1);
  let above = null;
  for (const d of DELIMITERS) {
    if (!prev.includes(d)) continue;
    const top = tables.blockTop(prevStart, d);
    const end = text.indexOf('\n', top);
    (above ??= {})[d] = text.slice(top, end < 0 ? text.length : end);
  }
  return above;
}

export function tablesOf(text) {
  return new Context(text);
}

// The worker's part: the findings that start in its own range, packed as [start, end, type]
// triples over a list of type names, and what its own range leaves for later mentions.
export function detectPiece({ text, own, ownEnd, above, countries }) {
  const later = new Mentions();
  return pack([detect(readText(text), { countries, above, mentions: later })], [later], [[own, ownEnd]], [0]);
}

// The same for several pieces of one text, read one after the other: the findings of each
// that start in its own range, packed with their offsets in the whole text.
export function detectPieces({ pieces, countries, ocr = false }) {
  const laters = pieces.map(() => new Mentions());
  return pack(
    pieces.map(({ text, above }, k) => detect(readText(text), { countries, above, mentions: laters[k], ocr })),
    laters,
    pieces.map((p) => [p.own, p.ownEnd]),
    pieces.map((p) => p.offset),
  );
}

function pack(lists, laters, owns, offsets) {
  const types = [];
  const index = new Map();
  let total = 0;
  for (const found of lists) total += found.length;
  const packed = new Int32Array(total * 3);
  let n = 0;
  lists.forEach((found, k) => {
    const [own, ownEnd] = owns[k];
    const offset = offsets[k];
    for (const f of found) {
      if (f.start < own || f.start >= ownEnd) continue;
      let t = index.get(f.type);
      if (t === undefined) {
        t = types.length;
        types.push(f.type);
        index.set(f.type, t);
      }
      packed[n++] = offset + f.start;
      packed[n++] = offset + f.end;
      packed[n++] = t;
    }
  });
  return { spans: packed.subarray(0, n), types, mentions: packMentions(laters, owns, offsets) };
}

// Only what lies in a piece's own range counts: the lines around it are other pieces', read
// there with all that stands around them. `pending` holds [start, end, word count] for each run,
// its words in order in `words`.
function packMentions(laters, owns, offsets) {
  const known = new Set();
  const pending = [];
  const words = [];
  laters.forEach((later, k) => {
    const [own, ownEnd] = owns[k];
    for (let i = 0; i < later.known.length; i += 2) {
      const at = later.known[i];
      if (at >= own && at < ownEnd) known.add(later.known[i + 1]);
    }
    for (const p of later.pending) {
      if (p.start < own || p.start >= ownEnd) continue;
      pending.push(offsets[k] + p.start, offsets[k] + p.end, p.words.length);
      for (const w of p.words) words.push(w);
    }
  });
  return { known: [...known], pending: Int32Array.from(pending), words };
}

// The later mentions of a text read in pieces: the pieces' known words and undecided runs are
// gathered as the pieces come back, and settled over the whole text once all are in.
export class PieceMentions {
  constructor() {
    this.known = new Set();
    this.pending = [];
  }

  add({ offset }, { mentions }) {
    for (const w of mentions.known) this.known.add(w);
    const { pending, words } = mentions;
    for (let i = 0, w = 0; i < pending.length; i += 3) {
      const count = pending[i + 2];
      this.pending.push({ start: offset + pending[i], end: offset + pending[i + 1], words: words.slice(w, w + count) });
      w += count;
    }
  }

  // The settled mentions, in text order, as detection reports a finding.
  settle() {
    const found = [];
    settleMentions(this.known, this.pending, found);
    return found.map(({ start, end, type }) => ({ start, end, type, source: 'regex' }));
  }
}

// Merges the mentions into the findings (both in text order), a mention kept only where no
// finding overlaps it: a person found by its words alone loses to every other finding. Works in
// steps: `step(count)` places the next `count` entries; `spans` is the result once `done`.
export class MentionMerge {
  constructor(found, mentions) {
    this.found = found;
    this.mentions = mentions;
    this.spans = [];
    this.i = 0;
    this.j = 0;
    this.steps = found.length + mentions.length;
  }

  step(count) {
    const { found, mentions, spans } = this;
    for (let k = 0; k < count; k++) {
      const m = mentions[this.j];
      if (m !== undefined && (this.i >= found.length || m.start < found[this.i].start)) {
        this.j++;
        const prev = spans[spans.length - 1];
        const next = found[this.i];
        if ((prev === undefined || prev.end <= m.start) && (next === undefined || next.start >= m.end)) spans.push(m);
      } else if (this.i < found.length) spans.push(found[this.i++]);
    }
  }
}

// The pieces' findings, in text order, as one pass over the whole text gives them, appended to
// `spans`.
export function joinPieces(tasks, results) {
  const spans = [];
  const mentions = new PieceMentions();
  for (let k = 0; k < tasks.length; k++) {
    joinPiece(tasks[k], results[k], spans);
    mentions.add(tasks[k], results[k]);
  }
  const merge = new MentionMerge(spans, mentions.settle());
  merge.step(merge.steps);
  return merge.spans;
}

// Findings [from, to) of one piece, appended to `spans`.
export function joinPiece({ offset }, { spans: packed, types }, spans, from = 0, to = packed.length / 3) {
  for (let i = from * 3; i < to * 3; i += 3) {
    spans.push({
      start: offset + packed[i],
      end: offset + packed[i + 1],
      type: types[packed[i + 2]],
      source: 'regex',
    });
  }
}
