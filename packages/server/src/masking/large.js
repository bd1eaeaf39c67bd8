import { sharedPool } from '../workers/pool.js';
import { lineStartAfter, nextTurn } from '../workers/shares.js';
import { MaskPlan } from './mask.js';
import { jsonInner } from './output.js';

// From this length on a text is detected, and its reply written, in the worker pool.
export const LARGE_TEXT = 64 * 1024;
// Shares of the work done between two turns of the HTTP loop, a few milliseconds each.
const DECIDE_STEP = 4096;
const RESERVE_STEP = 512 * 1024;
const RESTORE_STEP = 256 * 1024;
// A reply piece smaller than this costs more to hand over than to write.
const RENDER_PIECE_MIN = 64 * 1024;

// Decides what every value of a large text becomes, a share at a time, so that other requests
// are answered in between. The mapping changes as it goes, as it would in one step.
export async function planLarge(args) {
  const { text } = args;
  const plan = new MaskPlan(args);
  // Token shapes never span a line, so they are looked for a run of lines at a time.
  for (let at = 0; at < text.length;) {
    const end = lineStartAfter(text, at + RESERVE_STEP);
    plan.reserve(text.slice(at, end));
    at = end;
    await nextTurn();
  }
  for (let i = 0; i < plan.size; i += DECIDE_STEP) {
    plan.prepare(i, Math.min(plan.size, i + DECIDE_STEP));
    await nextTurn();
  }
  for (let i = 0; i < plan.size; i += DECIDE_STEP) {
    plan.decide(i, Math.min(plan.size, i + DECIDE_STEP));
    await nextTurn();
  }
  return plan;
}

// Writes the reply's masked text (and its spans when asked) in the pool's threads, one piece of
// the text each, as JSON ready to send. Pieces end at line starts outside any value, so the
// pieces' JSON joined is the JSON of the whole.
export async function renderLarge(text, plan, { includeSpans = false, pool = sharedPool() } = {}) {
  const { spans, surfaces } = plan;
  const cuts = renderCuts(text, spans, Math.max(1, Math.min(pool.size, Math.floor(text.length / RENDER_PIECE_MIN))));
  const running = [];
  let s = 0;
  for (let k = 0; k + 1 < cuts.length; k++) {
    const from = cuts[k];
    const to = cuts[k + 1];
    const first = s;
    while (s < spans.length && spans[s].start < to) s++;
    const n = s - first;
    const starts = new Int32Array(n);
    const ends = new Int32Array(n);
    for (let i = 0; i < n; i++) {
      starts[i] = spans[first + i].start - from;
      ends[i] = spans[first + i].end - from;
    }
    const payload = {
      text: text.slice(from, to),
      offset: from,
      starts,
      ends,
      surfaces: surfaces.slice(first, s),
      records: null,
    };
    if (includeSpans)
      payload.records = spans.slice(first, s).map(({ type, score, source }) => ({ type, score, source }));
    running.push(pool.run('renderPiece', payload, { transfer: [starts.buffer, ends.buffer] }));
    await nextTurn();
  }
  const pieces = await Promise.all(running);
  return {
    text: pieces.map((p) => p.text),
    spans: includeSpans ? pieces.map((p) => p.spans).filter((b) => b.length > 0) : null,
  };
}

// Cut points near equal shares, each at a line start that no value covers.
function renderCuts(text, spans, count) {
  const cuts = [0];
  let s = 0;
  for (let k = 1; k < count; k++) {
    let cut = lineStartAfter(text, Math.round((text.length * k) / count));
    for (;;) {
      while (s < spans.length && spans[s].end <= cut) s++;
      if (s < spans.length && spans[s].start < cut) cut = lineStartAfter(text, spans[s].end);
      else break;
    }
    if (cut > cuts[cuts.length - 1] && cut < text.length) cuts.push(cut);
  }
  cuts.push(text.length);
  return cuts;
}

// Restores a large text a run of lines at a time (no token or surrogate spans a line), between
// other requests, into the inside of a JSON string; returns its pieces and the count of what
// stayed token-like.
export async function restoreLarge(mapping, text) {
  const pieces = [];
  let unrestored = 0;
  for (let at = 0; at < text.length;) {
    const end = lineStartAfter(text, at + RESTORE_STEP);
    const restored = mapping.restore(text.slice(at, end));
    unrestored += restored.unrestored;
    pieces.push(jsonInner(restored.text));
    at = end;
    await nextTurn();
  }
  return { pieces, unrestored };
}
