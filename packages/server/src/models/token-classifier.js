// @ts-check
// A token classifier (BERT-style NER) over texts of any length: the text's pieces are cut into
// overlapping windows that fit the model, each piece takes its label from the window in which
// it sits furthest from an edge, and labelled words are joined back into character spans of the
// original text.

import { int64s } from './int64.js';

export const BATCH = 8;

// Windows of at most `size` pieces, each starting `size - overlap` after the previous one; the
// last one ends at `count`. Each window owns the middle of its overlaps, so every piece is
// owned by exactly one window.
export function windows(count, size, overlap) {
  if (count <= size) return [{ from: 0, to: count, own: 0, ownTo: count }];
  const step = Math.max(1, size - overlap);
  /** @type {{ from: number, to: number, own?: number, ownTo?: number }[]} */
  const list = [];
  for (let from = 0; ; from += step) {
    const to = Math.min(count, from + size);
    list.push({ from: to === count ? Math.max(0, count - size) : from, to });
    if (to === count) break;
  }
  for (let i = 0; i < list.length; i++) {
    const w = list[i];
    w.own = i === 0 ? 0 : list[i - 1].ownTo;
    w.ownTo = i === list.length - 1 ? count : Math.ceil((w.to + list[i + 1].from) / 2);
  }
  return list;
}

// The model inputs for a run of windows: [start] pieces [end], padded to the longest.
export function batchInputs(enc, group, { cls, sep, pad }) {
  const seq = Math.max(...group.map((w) => w.to - w.from)) + 2;
  const ids = int64s(group.length * seq);
  const mask = int64s(ids.big.length);
  group.forEach((w, row) => {
    const base = row * seq;
    const used = w.to - w.from + 2;
    ids.low[2 * base] = cls;
    for (let p = w.from; p < w.to; p++) ids.low[2 * (base + 1 + p - w.from)] = enc.ids[p];
    ids.low[2 * (base + used - 1)] = sep;
    for (let i = used; i < seq; i++) ids.low[2 * (base + i)] = pad;
    for (let i = 0; i < used; i++) mask.low[2 * (base + i)] = 1;
  });
  return { ids: ids.big, mask: mask.big, types: new BigInt64Array(ids.big.length), dims: [group.length, seq] };
}

// Reads the logits of one run ([rows, seq, classes]) into the per-piece class and probability
// of the pieces each window owns.
export function readLogits(logits, [rows, seq, classes], group, label, prob) {
  for (let row = 0; row < rows; row++) {
    const w = group[row];
    for (let p = w.own; p < w.ownTo; p++) {
      const at = (row * seq + 1 + p - w.from) * classes;
      let best = 0;
      let max = logits[at];
      for (let c = 1; c < classes; c++) if (logits[at + c] > max) max = logits[at + (best = c)];
      let sum = 0;
      for (let c = 0; c < classes; c++) sum += Math.exp(logits[at + c] - max);
      label[p] = best;
      prob[p] = 1 / sum;
    }
  }
}

const HAS_WORD = /[\p{L}\p{N}]/u;

// Words take the label of their first piece; a word that begins an entity, or whose type
// differs from the one before it, opens a new span; "outside" closes it.
export function decode(text, enc, label, prob, classes) {
  const spans = [];
  let open = null;
  const close = () => {
    if (open && HAS_WORD.test(text.slice(open.start, open.end))) {
      spans.push({
        start: open.start,
        end: open.end,
        type: open.type,
        score: open.score / open.words,
        source: 'model',
      });
    }
    open = null;
  };
  for (let p = 0; p < enc.length; p++) {
    if (p > 0 && enc.words[p] === enc.words[p - 1]) {
      if (open) open.end = Math.max(open.end, enc.ends[p]);
      continue;
    }
    const cls = classes[label[p]] ?? { type: null };
    if (!cls.type) {
      close();
      continue;
    }
    if (!open || cls.begin || cls.type !== open.type) {
      close();
      open = { type: cls.type, start: enc.starts[p], end: enc.ends[p], score: 0, words: 0 };
    }
    open.end = enc.ends[p];
    open.score += prob[p];
    open.words++;
  }
  close();
  return spans;
}

// The whole path for one text. `run(inputs)` runs the model and resolves with its logits as
// { data, dims }.
export async function classify(text, { tokenizer, classes, window, overlap }, run) {
  const enc = tokenizer.encode(text);
  if (enc.length === 0) return [];
  const label = new Int32Array(enc.length);
  const prob = new Float32Array(enc.length);
  const list = windows(enc.length, window, overlap);
  for (let i = 0; i < list.length; i += BATCH) {
    const group = list.slice(i, i + BATCH);
    const { data, dims } = await run(batchInputs(enc, group, tokenizer));
    readLogits(data, dims, group, label, prob);
  }
  return decode(text, enc, label, prob, classes);
}
