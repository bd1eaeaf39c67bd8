// One mapping: the entities one conversation has masked, each pinned to the token or surrogate
// it first got, and the way back from those replacements to the real values.

import { TOKEN_CLOSE, TOKEN_OPEN, forEachTokenForm, tokenName } from './token-forms.js';

export const TOKEN = 't';
export const SURROGATE = 's';

export function tokenType(type) {
  return type.toUpperCase().replace(/[^A-Z0-9_]/g, '_') || 'ENTITY';
}

export class Mapping {
  constructor(id, now) {
    this.id = id;
    this.createdAt = now;
    this.usedAt = now;
    this.byType = new Map(); // type -> (value -> entry)
    this.count = 0;
    this.byReplacement = new Map(); // token or surrogate -> entry
    this.values = new Set(); // real values, whatever their type
    // Token strings that stood in a text masked with this mapping before it issued them: text
    // of the user's, never handed out and never restored. Stored with the mapping.
    this.reserved = new Set();
    this.counters = new Map(); // TOKEN TYPE -> last counter used
    this.surrogateIndex = null; // built lazily for restoring, dropped when surrogates change
    this.order = []; // entries in the order they were added
    this.savedChunks = []; // JSON of order[0 .. savedUpTo), in pieces, without brackets
    this.savedUpTo = 0;
  }

  get size() {
    return this.count;
  }

  find(type, value) {
    return this.byType.get(type)?.get(value);
  }

  // A surrogate must never be read back as something else: not a real value of this mapping,
  // not another replacement, and not a value that occurs in the text being masked.
  surrogateIsFree(surrogate, textValues) {
    return (
      surrogate.length >= 2 &&
      !this.values.has(surrogate) &&
      !this.byReplacement.has(surrogate) &&
      !textValues.has(surrogate) &&
      !surrogate.includes(TOKEN_OPEN)
    );
  }

  // Records the token shapes standing in a text about to be masked (tokens of another mapping
  // pasted along, a user's own ⟦EMAIL_3⟧ or PHONE_1) that this mapping has not issued: it never
  // issues them later, or restoring would turn that text into one of its values. Returns
  // whether anything new was recorded.
  reserveTokensIn(text) {
    const before = this.reserved.size;
    forEachTokenForm(text, (start, end, token) => {
      if (!this.byReplacement.has(token)) this.reserved.add(token);
    });
    return this.reserved.size !== before;
  }

  addToken(type, value) {
    const name = tokenType(type);
    let n = this.counters.get(name) ?? 0;
    let token;
    do token = `${TOKEN_OPEN}${name}_${++n}${TOKEN_CLOSE}`;
    while (this.byReplacement.has(token) || this.reserved.has(token));
    this.counters.set(name, n);
    return this.#add({ type, value, replacement: token, kind: TOKEN });
  }

  addSurrogate(type, value, surrogate) {
    this.surrogateIndex = null;
    return this.#add({ type, value, replacement: surrogate, kind: SURROGATE });
  }

  #add(entry) {
    let values = this.byType.get(entry.type);
    if (!values) this.byType.set(entry.type, (values = new Map()));
    if (!values.has(entry.value)) this.count++;
    values.set(entry.value, entry);
    this.order.push(entry);
    this.byReplacement.set(entry.replacement, entry);
    this.values.add(entry.value);
    return entry;
  }

  // Puts the real values back: every token this mapping issued, in any of the shapes AI tools
  // rewrite it into, and every surrogate that stands on its own (not continued by more of the
  // same kind of character: digits, Latin letters, other letters), the longest one first where
  // several start at one place. `unrestored` counts what still looks like one of this mapping's
  // tokens afterwards: an exact token it does not know, or another shape of a token name it
  // issues; the user's own token-like text that it saw while masking is not counted.
  restore(text) {
    const forms = [];
    let unrestored = 0;
    forEachTokenForm(text, (start, end, token, exact) => {
      const entry = this.byReplacement.get(token);
      if (entry?.kind === TOKEN) forms.push(start, end, entry.value);
      else if (!this.reserved.has(token) && (exact || this.counters.has(tokenName(token)))) {
        forms.push(start, end, null);
      }
    });
    const { first, starts } = this.#surrogates();
    if (forms.length === 0 && starts.size === 0) return { text, unrestored };

    const parts = [];
    let copied = 0;
    let f = 0; // next entry of `forms`
    const n = text.length;
    const put = (at, length, value) => {
      parts.push(text.slice(copied, at), value);
      copied = at + length;
    };
    for (let i = 0; i < n; i++) {
      while (f < forms.length && forms[f] < i) f += 3; // inside a surrogate just replaced
      if (f < forms.length && forms[f] === i) {
        const end = forms[f + 1];
        const value = forms[f + 2];
        f += 3;
        if (value === null) unrestored++;
        else put(i, end - i, value);
        i = end - 1;
        continue;
      }
      if (starts.size === 0) {
        if (f >= forms.length) break;
        i = forms[f] - 1;
        continue;
      }
      const c = text.charCodeAt(i);
      if (first[c] !== 1) continue;
      // A replacement cannot begin in the middle of a word or number.
      if (i > 0 && glued(text.charCodeAt(i - 1), c)) continue;
      const lengths = starts.get(c * 0x10000 + text.charCodeAt(i + 1));
      if (!lengths) continue;
      for (const len of lengths) {
        if (i + len > n) continue;
        const entry = this.byReplacement.get(text.substr(i, len));
        if (!entry || entry.kind !== SURROGATE) continue;
        if (i + len < n && glued(text.charCodeAt(i + len - 1), text.charCodeAt(i + len))) continue;
        put(i, len, entry.value);
        i += len - 1;
        break;
      }
    }
    if (copied === 0) return { text, unrestored };
    parts.push(text.slice(copied));
    return { text: parts.join(''), unrestored };
  }

  // Which characters can start a surrogate, and for each pair of first two characters the
  // lengths of the surrogates that begin with it, longest first: restoring looks at a handful of
  // candidates per position at most.
  #surrogates() {
    if (this.surrogateIndex) return this.surrogateIndex;
    const first = new Uint8Array(0x10000);
    const starts = new Map();
    for (const entry of this.byReplacement.values()) {
      if (entry.kind !== SURROGATE) continue;
      const r = entry.replacement;
      first[r.charCodeAt(0)] = 1;
      const key = r.charCodeAt(0) * 0x10000 + r.charCodeAt(1);
      const lengths = starts.get(key) ?? [];
      if (!lengths.includes(r.length)) lengths.push(r.length);
      starts.set(key, lengths);
    }
    for (const lengths of starts.values()) lengths.sort((a, b) => b - a);
    this.surrogateIndex = { first, starts };
    return this.surrogateIndex;
  }

  // Appends the stored form, as pieces of JSON text, to `parts`. Entries never change once added,
  // so the JSON of those already stored is kept and only new ones are written; the pieces are
  // never joined into one large string, which on some systems costs more than the encryption.
  serializeInto(parts) {
    if (this.savedUpTo < this.order.length) {
      const fresh = this.order.slice(this.savedUpTo).map((e) => [e.type, e.value, e.replacement, e.kind]);
      this.savedChunks.push(JSON.stringify(fresh).slice(1, -1));
      this.savedUpTo = this.order.length;
      if (this.savedChunks.length > 64) this.savedChunks = [this.savedChunks.join(',')];
    }
    const head = JSON.stringify({
      id: this.id,
      createdAt: this.createdAt,
      usedAt: this.usedAt,
      counters: Object.fromEntries(this.counters),
      ...(this.reserved.size ? { reserved: [...this.reserved] } : {}),
    });
    parts.push(`${head.slice(0, -1)},"entries":[`);
    this.savedChunks.forEach((chunk, i) => {
      if (i) parts.push(',');
      parts.push(chunk);
    });
    parts.push(']}');
  }

  static fromJSON(data) {
    const mapping = new Mapping(data.id, data.createdAt);
    mapping.usedAt = data.usedAt;
    for (const [name, n] of Object.entries(data.counters)) mapping.counters.set(name, n);
    for (const token of data.reserved ?? []) mapping.reserved.add(token);
    for (const [type, value, replacement, kind] of data.entries) mapping.#add({ type, value, replacement, kind });
    return mapping;
  }
}

// Kinds of characters for word edges: 0 none, 1 ASCII digit, 2 ASCII letter, 3 any other letter
// or digit. Two neighbours of the same kind belong to one word; a digit next to a letter, or a
// Latin letter next to a CJK one, is an edge, as the detector also reads it.
const WORD = /[\p{L}\p{N}]/u;
const ASCII_KIND = new Uint8Array(128).map((_, c) => (c >= 48 && c <= 57 ? 1 : /[A-Za-z]/.test(String.fromCharCode(c)) ? 2 : 0));

function kind(code) {
  if (code < 0x80) return ASCII_KIND[code];
  if (Number.isNaN(code)) return 0;
  return WORD.test(String.fromCharCode(code)) ? 3 : 0;
}

function glued(before, after) {
  const k = kind(before);
  return k !== 0 && k === kind(after);
}
