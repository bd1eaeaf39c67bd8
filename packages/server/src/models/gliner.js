// @ts-check
// A span model (GLiNER) over texts of any length. The model reads a prompt of entity labels
// followed by the text's words and scores every span of up to `maxWidth` words for every label.
// Long texts are read in overlapping chunks of words; the spans above the threshold are then
// chosen greedily, best first, so that none overlaps another.
import { int64s } from './int64.js';

const OVERLAP_WORDS = 32;

// Word characters as GLiNER's splitter reads them (a Unicode \w): letters, marks, digits and "_".
const WORDISH = /[\p{L}\p{M}\p{N}_]/u;
const SPACE = 1;
const WORD = 2;
const OTHER = 3;
// Kind of each UTF-16 unit, worked out on first sight; ASCII up front.
const kinds = new Uint8Array(0x10000);
for (let c = 0; c < 128; c++) {
  kinds[c] = c === 32 || (c >= 9 && c <= 13) ? SPACE : /\w/.test(String.fromCharCode(c)) ? WORD : OTHER;
}

function kindAt(text, i) {
  const c = text.charCodeAt(i);
  if (kinds[c]) return kinds[c];
  // A surrogate pair is judged whole and never cached: its halves alone mean nothing.
  if (c >= 0xd800 && c < 0xdc00) return WORDISH.test(String.fromCodePoint(text.codePointAt(i))) ? WORD : OTHER;
  const ch = String.fromCharCode(c);
  return (kinds[c] = /\s/.test(ch) ? SPACE : WORDISH.test(ch) ? WORD : OTHER);
}

const width = (text, i) => (text.charCodeAt(i) >= 0xd800 && text.charCodeAt(i) < 0xdc00 && i + 1 < text.length ? 2 : 1);

// Words as GLiNER splits a text: runs of word characters (joined by single "-" or "_"), and
// every other character that is not white space on its own.
export function splitWords(text) {
  const n = text.length;
  let starts = new Int32Array(Math.max(16, n >> 2));
  let ends = new Int32Array(starts.length);
  let count = 0;
  for (let i = 0; i < n;) {
    const kind = kindAt(text, i);
    if (kind === SPACE) {
      i++;
      continue;
    }
    const start = i;
    i += width(text, i);
    if (kind === WORD) {
      for (;;) {
        if (i < n && kindAt(text, i) === WORD) i += width(text, i);
        else if (i + 1 < n && (text.charCodeAt(i) === 45 || text.charCodeAt(i) === 95) && kindAt(text, i + 1) === WORD)
          i++;
        else break;
      }
    }
    if (count === starts.length) {
      starts = grown(starts);
      ends = grown(ends);
    }
    starts[count] = start;
    ends[count++] = i;
  }
  return { starts: starts.subarray(0, count), ends: ends.subarray(0, count), count };
}

function grown(array) {
  const next = new Int32Array(array.length * 2);
  next.set(array);
  return next;
}

// The prompt pieces: for each label the entity marker and the label's words, then the separator.
export function promptIds(tokenizer, labels, { entToken, sepToken }) {
  const ids = [];
  for (const label of labels) {
    ids.push(...tokenizer.encodeWord(entToken));
    for (const word of label.split(/\s+/)) ids.push(...tokenizer.encodeWord(word));
  }
  ids.push(...tokenizer.encodeWord(sepToken));
  return ids;
}

// Chunks of words that fit the model: at most `maxWords` words and at most `maxTokens` pieces
// with the prompt and the two end tokens; consecutive chunks share up to OVERLAP_WORDS words.
export function chunkWords(pieces, { maxWords, maxTokens, promptLength }) {
  const budget = Math.max(1, maxTokens - promptLength - 2);
  const chunks = [];
  let from = 0;
  const n = pieces.length;
  while (from < n) {
    let to = from;
    let used = 0;
    while (to < n && to - from < maxWords && used + pieces[to].length <= budget) used += pieces[to++].length;
    if (to === from) to = from + 1; // one word longer than the model: its first pieces only
    chunks.push({ from, to });
    if (to >= n) break;
    from = Math.max(from + 1, to - Math.min(OVERLAP_WORDS, (to - from) >> 1));
  }
  return chunks;
}

// The inputs of one chunk, written into `buffers`: the arrays are written again for each chunk
// of a text (a chunk's inputs stay good until the next chunk's are written, which is all one
// model run needs), instead of allocating and filling them afresh hundreds of times a megabyte.
export function chunkInputs(chunk, pieces, prompt, tokenizer, { maxWidth, maxTokens }, buffers = new ChunkBuffers()) {
  let length = 2 + prompt.length;
  for (let w = chunk.from; w < chunk.to; w++) length += pieces[w].length;
  length = Math.min(length, maxTokens);
  const { ids, wordsMask, ones } = buffers.tokens(maxTokens);
  wordsMask.low.fill(0, 0, 2 * length);
  let at = 0;
  ids.low[2 * at++] = tokenizer.cls;
  for (const id of prompt) ids.low[2 * at++] = id;
  for (let w = chunk.from; w < chunk.to && at < length - 1; w++) {
    const word = pieces[w];
    wordsMask.low[2 * at] = w - chunk.from + 1;
    for (let i = 0; i < word.length && at < length - 1; i++) ids.low[2 * at++] = word[i];
  }
  ids.low[2 * at++] = tokenizer.sep;
  const words = chunk.to - chunk.from;
  const spans = words * maxWidth;
  const { spanIdx, spanMask } = buffers.spans(words, maxWidth);
  return {
    input_ids: { type: 'int64', data: ids.big.subarray(0, at), dims: [1, at] },
    attention_mask: { type: 'int64', data: ones.subarray(0, at), dims: [1, at] },
    words_mask: { type: 'int64', data: wordsMask.big.subarray(0, at), dims: [1, at] },
    text_lengths: { type: 'int64', data: BigInt64Array.of(BigInt(words)), dims: [1, 1] },
    span_idx: { type: 'int64', data: spanIdx, dims: [1, spans, 2] },
    span_mask: { type: 'bool', data: spanMask, dims: [1, spans] },
  };
}

export class ChunkBuffers {
  #ids = int64s(0);
  #wordsMask = int64s(0);
  #ones = new BigInt64Array(0);
  #spanIdx = int64s(0);
  #spanMask = new Uint8Array(0);
  #words = 0;
  #width = 0;

  tokens(length) {
    if (this.#ids.big.length < length) {
      this.#ids = int64s(length);
      this.#wordsMask = int64s(length);
      this.#ones = new BigInt64Array(length).fill(1n);
    }
    return { ids: this.#ids, wordsMask: this.#wordsMask, ones: this.#ones };
  }

  // [start word, end word] of every span of up to `width` words from each of `words` words, and
  // the mask of those that end inside the chunk. Spans are laid out word by word, every width
  // for each word, so the list for n words is the start of the list for any more words: it is
  // written once per text.
  spans(words, width) {
    const count = words * width;
    if (this.#width !== width || this.#words < words) {
      this.#spanIdx = int64s(count * 2);
      this.#spanMask = new Uint8Array(count);
      for (let w = 0; w < words; w++) {
        for (let k = 0; k < width; k++) {
          const span = w * width + k;
          this.#spanIdx.low[span * 4] = w;
          this.#spanIdx.low[span * 4 + 2] = w + k;
        }
      }
      this.#words = words;
      this.#width = width;
    }
    const spanMask = this.#spanMask.subarray(0, count).fill(1);
    for (let w = Math.max(0, words - width + 1); w < words; w++)
      spanMask.fill(0, w * width + words - w, (w + 1) * width);
    return { spanIdx: this.#spanIdx.big.subarray(0, count * 2), spanMask };
  }
}

// Candidates of one chunk's logits ([1, words, maxWidth, labels]) as character spans. Nearly
// every score is below the threshold, so the logits are read in one flat pass against the
// threshold turned into a logit, and a position is taken apart only for the few above it; they
// come out in the order of the array (word, width, label), as a nested walk would give them.
export function readSpans(logits, dims, chunk, words, types, threshold, out) {
  const [, count, width, labels] = dims;
  const limit = Math.log(threshold / (1 - threshold)); // sigmoid(x) > t  <=>  x > logit(t)
  const total = Math.min(count * width * labels, logits.length);
  // With a threshold of one half or more only scores of positive sign can pass; the sign bits
  // of four floats are tested at once through their integer view.
  const bits =
    limit >= 0 && logits instanceof Float32Array ? new Int32Array(logits.buffer, logits.byteOffset, total) : null;
  for (let i = 0; ; i++) {
    i = bits ? nextPositive(bits, i, total) : nextAbove(logits, i, total, limit);
    if (i >= total) break;
    const x = logits[i];
    if (!(x > limit)) continue;
    const c = i % labels;
    const span = (i - c) / labels;
    const k = span % width;
    const w = (span - k) / width;
    if (w + k >= count || c >= types.length) continue;
    out.push({
      start: words.starts[chunk.from + w],
      end: words.ends[chunk.from + w + k],
      type: types[c],
      score: 1 / (1 + Math.exp(-x)),
      source: 'model',
    });
  }
}

function nextAbove(logits, from, total, limit) {
  for (let i = from; i < total; i++) if (logits[i] > limit) return i;
  return total;
}

// The first float from `from` on whose sign bit is clear (a positive number, +0 or a NaN).
function nextPositive(bits, from, total) {
  let i = from;
  while (i + 4 <= total && (bits[i] & bits[i + 1] & bits[i + 2] & bits[i + 3]) < 0) i += 4;
  for (; i < total; i++) if (bits[i] >= 0) return i;
  return total;
}

// Best first, none overlapping; returned in text order.
export function chooseSpans(candidates) {
  candidates.sort((a, b) => b.score - a.score || b.end - b.start - (a.end - a.start) || a.start - b.start);
  const taken = [];
  const free = (s) => {
    // `taken` is kept sorted by start: find the neighbours by binary search.
    let lo = 0;
    let hi = taken.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (taken[mid].start < s.start) lo = mid + 1;
      else hi = mid;
    }
    if (lo > 0 && taken[lo - 1].end > s.start) return -1;
    if (lo < taken.length && taken[lo].start < s.end) return -1;
    return lo;
  };
  for (const s of candidates) {
    const at = free(s);
    if (at >= 0) taken.splice(at, 0, s);
  }
  return taken;
}

// The ids of each word from `splitWords`.
export function wordPieces(text, words, tokenizer) {
  const ids = tokenizer.wordsOf(text);
  const pieces = new Array(words.count);
  for (let w = 0; w < words.count; w++) pieces[w] = ids.ids(words.starts[w], words.ends[w]);
  return pieces;
}

export async function findSpans(text, { tokenizer, labels, types, config, threshold }, run) {
  const words = splitWords(text);
  if (words.count === 0) return [];
  const pieces = wordPieces(text, words, tokenizer);
  const prompt = promptIds(tokenizer, labels, config);
  const candidates = [];
  const buffers = new ChunkBuffers();
  for (const chunk of chunkWords(pieces, { ...config, promptLength: prompt.length })) {
    const { data, dims } = await run(chunkInputs(chunk, pieces, prompt, tokenizer, config, buffers));
    readSpans(data, dims, chunk, words, types, threshold, candidates);
  }
  return chooseSpans(candidates);
}
