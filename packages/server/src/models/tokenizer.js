// @ts-check
// Reads a tokenizer.json (the Hugging Face tokenizers format) and turns text into model ids
// with the UTF-16 offsets of each piece in the original text. Two kinds of model are read:
// WordPiece (BERT) and Unigram (SentencePiece). Normalisation works one word at a time, so
// offsets always point into the text as it was given.

const CACHE_LIMIT = 50_000;

class TokenizerError extends Error {}

export function loadTokenizer(spec) {
  if (!spec || typeof spec !== 'object' || !spec.model) throw new TokenizerError('tokenizer.json has no model');
  const added = new Map();
  for (const t of spec.added_tokens ?? []) if (typeof t.content === 'string') added.set(t.content, t.id);
  const normalize = normalizer(spec.normalizer);
  const split = preTokenizer(spec.pre_tokenizer);
  const model =
    spec.model.type === 'WordPiece'
      ? wordPiece(spec.model)
      : spec.model.type === 'Unigram'
        ? unigram(spec.model)
        : null;
  if (!model) throw new TokenizerError(`tokenizer model ${spec.model.type ?? '(none)'} is not supported`);
  return new Tokenizer({ added, normalize, split, model, spec });
}

class Tokenizer {
  constructor({ added, normalize, split, model, spec }) {
    this.added = added;
    this.normalize = normalize;
    this.split = split;
    this.model = model;
    this.cache = new Map();
    const pick = (...names) => names.map((n) => added.get(n) ?? model.idOf(n)).find((id) => id !== undefined);
    const template = templateSpecials(spec.post_processor);
    this.cls = pick(template[0], '[CLS]', '<s>');
    this.sep = pick(template[1], '[SEP]', '</s>');
    this.pad = pick('[PAD]', '<pad>') ?? 0;
    if (this.cls === undefined || this.sep === undefined)
      throw new TokenizerError('tokenizer has no start or end token');
  }

  // The ids of one word as the model reads it on its own (added tokens such as <<ENT>> whole).
  encodeWord(word) {
    const special = this.added.get(word);
    if (special !== undefined) return [special];
    let ids = this.cache.get(word);
    if (ids) return ids;
    ids = this.model.encode(this.split.mark(this.normalize(word)));
    if (this.cache.size >= CACHE_LIMIT) this.cache.clear();
    this.cache.set(word, ids);
    return ids;
  }

  // A reader of the ids of the words of one text, each word given by its place in the text.
  wordsOf(text) {
    return new WordIds(this, text);
  }

  // Every piece of the text, in order: ids, the start and end (UTF-16) of each piece in the
  // text (its word's, where the piece's own share of the word is unknown), and the index of the
  // word it belongs to.
  encode(text) {
    let ids = new Int32Array(Math.max(16, text.length >> 1));
    let starts = new Int32Array(ids.length);
    let ends = new Int32Array(ids.length);
    let words = new Int32Array(ids.length);
    let n = 0;
    let w = 0;
    const known = this.wordsOf(text);
    this.split.words(text, (start, end) => {
      const pieces = known.ids(start, end);
      if (n + pieces.length > ids.length) {
        const size = Math.max(ids.length * 2, n + pieces.length);
        ids = grow(ids, size);
        starts = grow(starts, size);
        ends = grow(ends, size);
        words = grow(words, size);
      }
      const lengths = pieces.length > 1 ? this.model.lengths(pieces, end - start) : null;
      let at = start;
      for (let i = 0; i < pieces.length; i++) {
        ids[n] = pieces[i];
        if (lengths) {
          starts[n] = at;
          at = i === pieces.length - 1 ? end : Math.min(end, at + lengths[i]);
          ends[n] = Math.max(at, starts[n] + 1);
        } else {
          starts[n] = start;
          ends[n] = end;
        }
        words[n] = w;
        n++;
      }
      w++;
    });
    return {
      ids: ids.subarray(0, n),
      starts: starts.subarray(0, n),
      ends: ends.subarray(0, n),
      words: words.subarray(0, n),
      length: n,
    };
  }
}

// The ids of each distinct word of one text, found by the word's characters where they stand. A
// text repeats its words many times, and cutting each one out as a string only to look it up
// costs more than all the rest of tokenizing: here a repeated word costs one hash and one
// comparison over its characters. Open addressing; a slot holds the first place the word was
// seen.
class WordIds {
  constructor(tokenizer, text) {
    this.tokenizer = tokenizer;
    this.text = text;
    this.size = 0;
    this.table(1024);
  }

  table(slots) {
    this.mask = slots - 1;
    this.starts = new Int32Array(slots);
    this.ends = new Int32Array(slots);
    this.hashes = new Int32Array(slots);
    this.list = new Array(slots).fill(null);
  }

  ids(start, end) {
    const text = this.text;
    let h = 0x811c9dc5;
    for (let i = start; i < end; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193);
    h ^= h >>> 16;
    const length = end - start;
    for (let slot = h & this.mask; ; slot = (slot + 1) & this.mask) {
      const ids = this.list[slot];
      if (ids === null) break;
      if (this.hashes[slot] !== h || this.ends[slot] - this.starts[slot] !== length) continue;
      const from = this.starts[slot];
      let i = 0;
      while (i < length && text.charCodeAt(from + i) === text.charCodeAt(start + i)) i++;
      if (i === length) return ids;
    }
    const ids = this.tokenizer.encodeWord(text.slice(start, end));
    if (++this.size * 2 > this.mask) this.rehash();
    let slot = h & this.mask;
    while (this.list[slot] !== null) slot = (slot + 1) & this.mask;
    this.starts[slot] = start;
    this.ends[slot] = end;
    this.hashes[slot] = h;
    this.list[slot] = ids;
    return ids;
  }

  rehash() {
    const { starts, ends, hashes, list } = this;
    this.table((this.mask + 1) * 2);
    for (let old = 0; old < list.length; old++) {
      if (list[old] === null) continue;
      let slot = hashes[old] & this.mask;
      while (this.list[slot] !== null) slot = (slot + 1) & this.mask;
      this.starts[slot] = starts[old];
      this.ends[slot] = ends[old];
      this.hashes[slot] = hashes[old];
      this.list[slot] = list[old];
    }
  }
}

function grow(array, size) {
  const next = new Int32Array(size);
  next.set(array);
  return next;
}

function templateSpecials(post) {
  const single = post?.type === 'TemplateProcessing' ? post.single : null;
  if (Array.isArray(single)) {
    const specials = single.filter((p) => p.SpecialToken).map((p) => p.SpecialToken.id);
    return [specials[0], specials[specials.length - 1]];
  }
  if (post?.cls && post?.sep) return [post.cls[0], post.sep[0]];
  return [];
}

// ---------------------------------------------------------------- normalisers (per word)

function normalizer(spec) {
  if (!spec) return (w) => w;
  switch (spec.type) {
    case 'Sequence': {
      const steps = (spec.normalizers ?? []).map(normalizer);
      return (w) => steps.reduce((acc, step) => step(acc), w);
    }
    case 'BertNormalizer': {
      const lower = spec.lowercase === true;
      const strip = spec.strip_accents ?? lower;
      return (w) => {
        let out = strip ? w.normalize('NFD').replace(/\p{Mn}/gu, '') : w;
        if (lower) out = out.toLowerCase();
        return out;
      };
    }
    case 'Lowercase':
      return (w) => w.toLowerCase();
    case 'StripAccents':
      return (w) => w.normalize('NFD').replace(/\p{Mn}/gu, '');
    case 'NFC':
    case 'NFD':
    case 'NFKC':
    case 'NFKD':
      return (w) => w.normalize(spec.type);
    // SentencePiece's compiled character map is, for the models we load, NFKC.
    case 'Precompiled':
      return (w) => w.normalize('NFKC');
    default:
      // Replace and Strip rules touch white space, which never reaches a single word.
      return (w) => w;
  }
}

// ---------------------------------------------------------------- pre-tokenisers

// Kind of each UTF-16 unit for splitting words, worked out on first sight: white space (or a
// control character, which BERT drops), BERT punctuation (every ASCII non-alphanumeric printable,
// the Unicode punctuation and symbol classes, and CJK ideographs, which stand alone), or text.
const SPACE = 1;
const PUNCT = 2;
const TEXT = 3;
const kinds = new Uint8Array(0x10000);

function kindOf(c) {
  if (kinds[c]) return kinds[c];
  let kind = TEXT;
  if (c === 32 || (c >= 9 && c <= 13) || c < 32 || c === 127 || c === 0xfffd) kind = SPACE;
  else if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126)) kind = PUNCT;
  else if (c >= 128) {
    const ch = String.fromCharCode(c);
    if (/\s/.test(ch)) kind = SPACE;
    else if (
      (c >= 0x4e00 && c <= 0x9fff) ||
      (c >= 0x3400 && c <= 0x4dbf) ||
      (c >= 0xf900 && c <= 0xfaff) ||
      /[\p{P}\p{S}]/u.test(ch)
    )
      kind = PUNCT;
  }
  return (kinds[c] = kind);
}

function preTokenizer(spec) {
  const type = spec?.type === 'Sequence' ? spec.pretokenizers?.map((p) => p.type) : [spec?.type];
  const metaspace = (spec?.type === 'Sequence' ? spec.pretokenizers : [spec]).find((p) => p?.type === 'Metaspace');
  const bertLike = type.includes('BertPreTokenizer') || type.includes('Punctuation');
  const mark = metaspace ? (w) => (metaspace.replacement ?? '\u2581') + w : (w) => w;
  return {
    mark,
    words(text, emit) {
      const n = text.length;
      let start = -1;
      for (let i = 0; i < n; i++) {
        const kind = kindOf(text.charCodeAt(i));
        if (kind === SPACE) {
          if (start >= 0) emit(start, i);
          start = -1;
        } else if (kind === PUNCT && bertLike) {
          if (start >= 0) emit(start, i);
          emit(i, i + 1);
          start = -1;
        } else if (start < 0) {
          start = i;
        }
      }
      if (start >= 0) emit(start, n);
    },
  };
}

// ---------------------------------------------------------------- models

function wordPiece(spec) {
  const vocab = new Map(Object.entries(spec.vocab ?? {}));
  const prefix = spec.continuing_subword_prefix ?? '##';
  const unk = vocab.get(spec.unk_token ?? '[UNK]');
  if (unk === undefined) throw new TokenizerError('WordPiece vocabulary has no unknown token');
  const maxChars = spec.max_input_chars_per_word ?? 100;
  const pieceLength = new Map(); // id -> characters it covers in the word
  for (const [piece, id] of vocab)
    pieceLength.set(id, piece.startsWith(prefix) ? piece.length - prefix.length : piece.length);
  return {
    idOf: (piece) => vocab.get(piece),
    // Greedy longest match first, as BERT does; a word that cannot be covered is one unknown.
    encode(word) {
      if (word.length > maxChars) return [unk];
      const ids = [];
      let start = 0;
      while (start < word.length) {
        let end = word.length;
        let found;
        while (end > start) {
          const piece = start > 0 ? prefix + word.slice(start, end) : word.slice(start, end);
          found = vocab.get(piece);
          if (found !== undefined) break;
          end--;
        }
        if (found === undefined) return [unk];
        ids.push(found);
        start = end;
      }
      return ids;
    },
    lengths: (ids, wordLength) => ids.map((id) => (id === unk ? wordLength : pieceLength.get(id))),
  };
}

function unigram(spec) {
  const pieces = new Map();
  let minScore = 0;
  let longest = 1;
  (spec.vocab ?? []).forEach(([piece, score], id) => {
    pieces.set(piece, [id, score]);
    if (score < minScore) minScore = score;
    if (piece.length > longest) longest = piece.length;
  });
  const unk = spec.unk_id ?? pieces.get('<unk>')?.[0];
  if (unk === undefined || unk === null) throw new TokenizerError('Unigram vocabulary has no unknown token');
  const unkScore = minScore - 10;
  const lengthOf = new Map();
  for (const [piece, [id]] of pieces) lengthOf.set(id, piece.length);
  return {
    idOf: (piece) => pieces.get(piece)?.[0],
    // Viterbi: the segmentation with the highest total score; characters no piece covers
    // become one unknown each, merged when they follow each other.
    encode(word) {
      const n = word.length;
      const best = new Float64Array(n + 1).fill(-Infinity);
      const from = new Int32Array(n + 1);
      const idAt = new Int32Array(n + 1);
      best[0] = 0;
      for (let i = 0; i < n; i++) {
        if (best[i] === -Infinity) continue;
        let matched = false;
        for (let len = 1; len <= longest && i + len <= n; len++) {
          const hit = pieces.get(word.slice(i, i + len));
          if (!hit) continue;
          matched = true;
          const score = best[i] + hit[1];
          if (score > best[i + len]) {
            best[i + len] = score;
            from[i + len] = i;
            idAt[i + len] = hit[0];
          }
        }
        if (!matched) {
          const step = word.charCodeAt(i) >= 0xd800 && word.charCodeAt(i) < 0xdc00 && i + 1 < n ? 2 : 1;
          const score = best[i] + unkScore;
          if (score > best[i + step]) {
            best[i + step] = score;
            from[i + step] = i;
            idAt[i + step] = unk;
          }
        }
      }
      const ids = [];
      for (let at = n; at > 0; at = from[at]) {
        if (idAt[at] === unk && ids.length && ids[ids.length - 1] === unk) continue;
        ids.push(idAt[at]);
      }
      ids.reverse();
      return ids;
    },
    // The first piece carries the word-boundary mark, which is not in the text.
    lengths: (ids, wordLength) =>
      ids.map((id, i) => (id === unk ? wordLength : Math.max(1, lengthOf.get(id) - (i === 0 ? 1 : 0)))),
  };
}
