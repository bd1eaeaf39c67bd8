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
  for (let i = 0; i < n; ) {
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
        else if (i + 1 < n && (text.charCodeAt(i) === 45 || text.charCodeAt(i) === 95) && kindAt(text, i + 1) === WORD) i++;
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

export function chunkInputs(chunk, pieces, prompt, tokenizer, { maxWidth, maxTokens }) {
  let length = 2 + prompt.length;
  for (let w = chunk.from; w < chunk.to; w++) length += pieces[w].length;
  length = Math.min(length, maxTokens);
  const ids = int64s(length);
  const wordsMask = int64s(length);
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
  const spanIdx = int64s(words * maxWidth * 2);
  const spanMask = new Uint8Array(words * maxWidth);
  for (let w = 0; w < words; w++) {
    for (let k = 0; k < maxWidth; k++) {
      const span = w * maxWidth + k;
      spanIdx.low[span * 4] = w;
      spanIdx.low[span * 4 + 2] = w + k;
      spanMask[span] = w + k < words ? 1 : 0;
    }
  }
  return {
    input_ids: { type: 'int64', data: ids.big.subarray(0, at), dims: [1, at] },
    attention_mask: { type: 'int64', data: new BigInt64Array(at).fill(1n), dims: [1, at] },
    words_mask: { type: 'int64', data: wordsMask.big.subarray(0, at), dims: [1, at] },
    text_lengths: { type: 'int64', data: BigInt64Array.of(BigInt(words)), dims: [1, 1] },
    span_idx: { type: 'int64', data: spanIdx.big, dims: [1, words * maxWidth, 2] },
    span_mask: { type: 'bool', data: spanMask, dims: [1, words * maxWidth] },
  };
}

// Candidates of one chunk's logits ([1, words, maxWidth, labels]) as character spans.
export function readSpans(logits, dims, chunk, words, types, threshold, out) {
  const [, count, width, labels] = dims;
  const limit = Math.log(threshold / (1 - threshold)); // sigmoid(x) > t  <=>  x > logit(t)
  for (let w = 0; w < count; w++) {
    for (let k = 0; k < width && w + k < count; k++) {
      const at = (w * width + k) * labels;
      for (let c = 0; c < labels && c < types.length; c++) {
        const x = logits[at + c];
        if (!(x > limit)) continue;
        out.push({
          start: words.starts[chunk.from + w],
          end: words.ends[chunk.from + w + k],
          type: types[c],
          score: 1 / (1 + Math.exp(-x)),
          source: 'model',
        });
      }
    }
  }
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

export async function findSpans(text, { tokenizer, labels, types, config, threshold }, run) {
  const words = splitWords(text);
  if (words.count === 0) return [];
  const pieces = [];
  for (let w = 0; w < words.count; w++) pieces.push(tokenizer.encodeWord(text.slice(words.starts[w], words.ends[w])));
  const prompt = promptIds(tokenizer, labels, config);
  const candidates = [];
  for (const chunk of chunkWords(pieces, { ...config, promptLength: prompt.length })) {
    const { data, dims } = await run(chunkInputs(chunk, pieces, prompt, tokenizer, config));
    readSpans(data, dims, chunk, words, types, threshold, candidates);
  }
  return chooseSpans(candidates);
}
