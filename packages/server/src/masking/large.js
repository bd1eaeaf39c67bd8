// @ts-check
import { tokenFormHint } from '../mappings/token-forms.js';
import { sharedPool } from '../workers/pool.js';
import { handOver } from '../workers/shared-text.js';
import { awaitedLater, inShares, lineStartAfter, nextTurn, threadsFor, wholeRounds } from '../workers/shares.js';
import { MaskPlan } from './mask.js';
import { jsonInner } from './output.js';

// From this length on a text is detected, and its reply written, in the worker pool.
export const LARGE_TEXT = 64 * 1024;
// Runs of lines looked at between two turns of the HTTP loop.
const RESERVE_STEP = 64 * 1024;
// Characters read out past a line that may hold a token shape: where such lines come thick (code
// full of `name_2`), a search for each would cost more than reading them all.
const HINT_READ = 2048;
const RESTORE_STEP = 64 * 1024;
// A reply piece smaller than this costs more to hand over than to write; one larger than the
// most holds the HTTP loop too long while it is handed over (a copy of its text, unless the text
// lies in shared memory).
const RENDER_PIECE_MIN = 64 * 1024;
const RENDER_PIECE_MOST = 512 * 1024;

// Decides what every value of a large text becomes, a share at a time, so that other requests
// are answered in between. The mapping changes as it goes, as it would in one step.
export async function planLarge(args) {
  const { text } = args;
  const plan = new MaskPlan(args);
  await inShares(plan.found.length, (from, to) => plan.check(from, to));
  await inShares(plan.size, (from, to) => plan.judge(from, to));
  plan.settle();
  // Token shapes never span a line, so they are looked for a run of lines at a time. Of a shared
  // text only the lines that may hold one (and a few after them) are read out as strings: a run
  // of it would be megabytes on this thread, for the odd `snake_case_2` in it.
  for (let at = 0; at < text.length;) {
    const end = lineStartAfter(text, at + RESERVE_STEP);
    if (typeof text === 'string') plan.reserve(text.slice(at, end));
    else {
      for (let hint = tokenFormHint(text, at, end); hint >= 0;) {
        const next = hint + HINT_READ >= end ? end : lineStartAfter(text, hint + HINT_READ);
        plan.reserve(text.slice(text.lastIndexOf('\n', hint) + 1, next));
        hint = tokenFormHint(text, next, end);
      }
    }
    at = end;
    await nextTurn();
  }
  await inShares(plan.size, (from, to) => plan.prepare(from, to));
  if (plan.wantsSurrogates) await inShares(plan.size, (from, to) => plan.gather(from, to));
  await inShares(plan.left.length, (from, to) => plan.tally(from, to));
  plan.promise();
  try {
    await inShares(plan.left.length, (from, to) => plan.decide(from, to));
  } finally {
    plan.endPromise();
  }
  plan.release();
  return plan;
}

// Writes the reply's masked text (and its spans when asked) in the pool's threads, one piece of
// the text each, as JSON ready to send. Pieces end at line starts outside any value, so the
// pieces' JSON joined is the JSON of the whole.
export async function renderLarge(text, plan, { includeSpans = false, pool = sharedPool() } = {}) {
  const { spans } = plan;
  const threads = threadsFor(text.length, pool.size);
  const most = Math.max(1, Math.floor(text.length / RENDER_PIECE_MIN));
  const count = Math.max(
    Math.min(wholeRounds(pool.size, threads), most),
    wholeRounds(Math.ceil(text.length / RENDER_PIECE_MOST), threads),
    1,
  );
  const cuts = renderCuts(text, spans, count);
  const lane = pool.lane({ running: threads, waiting: Infinity });
  const running = [];
  let s = 0;
  for (let k = 0; k + 1 < cuts.length; k++) {
    const from = cuts[k];
    const to = cuts[k + 1];
    const first = s;
    while (s < spans.length && spans[s].start < to) s++;
    const payload = { text: handOver(text, from, to), offset: from, ...changes(plan, first, s, from), records: null };
    const transfer = [payload.starts.buffer, payload.ends.buffer];
    if (includeSpans) {
      const r = (payload.records = records(spans, first, s, from));
      transfer.push(r.starts.buffer, r.ends.buffer, r.types.buffer, r.sources.buffer, r.scores.buffer);
    }
    running.push(awaitedLater(lane.run('renderPiece', payload, { transfer })));
    await nextTurn();
  }
  const pieces = await Promise.all(running);
  return {
    text: pieces.map((p) => p.text),
    spans: includeSpans ? pieces.map((p) => p.spans).filter((b) => b.length > 0) : null,
  };
}

// The values of spans [first, last) that the reply changes, offsets from `from`. A kept value
// is written as the text around it is, so it is not handed over at all.
function changes({ spans, surfaces }, first, last, from) {
  const picked = [];
  for (let i = first; i < last; i++) if (surfaces[i] !== null) picked.push(i);
  const starts = new Int32Array(picked.length);
  const ends = new Int32Array(picked.length);
  const replaced = new Array(picked.length);
  picked.forEach((i, k) => {
    starts[k] = spans[i].start - from;
    ends[k] = spans[i].end - from;
    replaced[k] = surfaces[i];
  });
  return { starts, ends, surfaces: replaced };
}

// What the reply's records of spans [first, last) need besides their text, as arrays of
// numbers: a list of thousands of small objects costs far more to hand over.
function records(spans, first, last, from) {
  const n = last - first;
  const r = {
    starts: new Int32Array(n),
    ends: new Int32Array(n),
    types: new Int32Array(n),
    sources: new Int32Array(n),
    scores: new Float64Array(n),
    typeNames: [],
    sourceNames: [],
  };
  const typeIndex = new Map();
  const sourceIndex = new Map();
  const index = (map, names, name) => {
    let at = map.get(name);
    if (at === undefined) map.set(name, (at = names.push(name) - 1));
    return at;
  };
  for (let k = 0; k < n; k++) {
    const span = spans[first + k];
    r.starts[k] = span.start - from;
    r.ends[k] = span.end - from;
    r.types[k] = index(typeIndex, r.typeNames, span.type);
    r.sources[k] = index(sourceIndex, r.sourceNames, span.source);
    r.scores[k] = typeof span.score === 'number' ? span.score : 1;
  }
  return r;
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
// other requests, into the inside of a JSON string; returns its pieces and the counts of what
// was put back and what stayed token-like.
export async function restoreLarge(mapping, text) {
  const pieces = [];
  let restored = 0;
  let unrestored = 0;
  for (let at = 0; at < text.length;) {
    const end = lineStartAfter(text, at + RESTORE_STEP);
    const run = mapping.restore(text.slice(at, end));
    restored += run.restored;
    unrestored += run.unrestored;
    pieces.push(jsonInner(run.text));
    at = end;
    await nextTurn();
  }
  return { pieces, restored, unrestored };
}
