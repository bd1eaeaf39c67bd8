// One mapping: the entities one conversation has masked, each pinned to the token or surrogate
// it first got, and the way back from those replacements to the real values.

export const TOKEN_OPEN = '\u27E6';
export const TOKEN_CLOSE = '\u27E7';
const TOKEN_AT = /\u27E6[A-Z0-9_]+\u27E7/y;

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

  isReplacement(text) {
    return this.byReplacement.has(text);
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

  // `reserved`: token-shaped strings already standing in the text being masked (say, tokens of
  // another mapping pasted along); a new token never takes one of them, or restoring would
  // turn that stranger into this value.
  addToken(type, value, reserved = null) {
    const name = tokenType(type);
    let n = this.counters.get(name) ?? 0;
    let token;
    do token = `${TOKEN_OPEN}${name}_${++n}${TOKEN_CLOSE}`;
    while (this.byReplacement.has(token) || reserved?.has(token));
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

  // Puts the real values back: every known token, and every surrogate that stands on its own
  // (not continued by more of the same kind of character: digits, Latin letters, other
  // letters), the longest one first where several start at one place.
  restore(text) {
    const index = this.#surrogates();
    if (index.starts.size === 0) {
      return text.replace(/\u27E6[A-Z0-9_]+\u27E7/g, (token) => this.byReplacement.get(token)?.value ?? token);
    }
    const { first, starts } = index;
    const parts = [];
    let copied = 0;
    const n = text.length;
    for (let i = 0; i < n; i++) {
      const c = text.charCodeAt(i);
      let hit = null;
      if (c === 0x27e6) {
        TOKEN_AT.lastIndex = i;
        const m = TOKEN_AT.exec(text);
        if (m) hit = this.byReplacement.get(m[0]) ?? null;
      } else if (first[c] === 1) {
        // A replacement cannot begin in the middle of a word or number.
        if (i > 0 && glued(text.charCodeAt(i - 1), c)) continue;
        const lengths = starts.get(c * 0x10000 + text.charCodeAt(i + 1));
        if (!lengths) continue;
        for (const len of lengths) {
          if (i + len > n) continue;
          const entry = this.byReplacement.get(text.substr(i, len));
          if (!entry || entry.kind !== SURROGATE) continue;
          if (i + len < n && glued(text.charCodeAt(i + len - 1), text.charCodeAt(i + len))) continue;
          hit = entry;
          break;
        }
      }
      if (hit) {
        parts.push(text.slice(copied, i), hit.value);
        copied = i + hit.replacement.length;
        i = copied - 1;
      }
    }
    if (copied === 0) return text;
    parts.push(text.slice(copied));
    return parts.join('');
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
    const head = JSON.stringify({ id: this.id, createdAt: this.createdAt, usedAt: this.usedAt, counters: Object.fromEntries(this.counters) });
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
