// @ts-check
// One mapping: the entities one conversation has masked, each pinned to the token or surrogate
// it first got, and the way back from those replacements to the real values.

import { TokenNumbers } from './numbers.js';
import { StringMap } from './string-map.js';
import { SHAPE, STRAY, TOKEN_CLOSE, TOKEN_OPEN, forEachTokenForm, tokenName, tokenNumber } from './token-forms.js';

const TOKEN = 't';
export const SURROGATE = 's';
// A shorter form of a name that shared the full name's token ("Ms Vidal" for "Marta Vidal Roca"),
// which stores of earlier versions hold. It restored to the full name, not to itself, so it is
// read and dropped: the next mask gives that form a replacement of its own.
const ALIAS = 'a';

// A copy of a value cut from a text that holds none of that text. V8 keeps a slice of a long
// string as a view into the whole, so one value of a 10 MB request kept in a mapping would keep
// all 10 MB alive for as long as the mapping lives; a string joined to another and sliced again
// is copied flat first.
export function ownCopy(value) {
  return ` ${value}`.slice(1);
}

function tokenType(type) {
  return type.toUpperCase().replace(/[^A-Z0-9_]/g, '_') || 'ENTITY';
}

export class Mapping {
  // `numbers`: where token numbers come from, and `issued`: the surrogates given, both shared by
  // every mapping of the service (the registry's), so that no token or surrogate of one mapping
  // is ever another's; a mapping's own by default.
  constructor(id, now, numbers = new TokenNumbers(), issued = new Set()) {
    this.id = id;
    this.createdAt = now;
    this.usedAt = now;
    this.byType = new Map(); // type -> (value -> entry)
    this.count = 0;
    this.byReplacement = new StringMap(); // token or surrogate -> entry
    // Token strings that stood in a text masked with this mapping before it issued them: text
    // of the user's, never handed out and never restored. Stored with the mapping.
    this.reserved = new Set();
    this.numbers = numbers;
    this.issued = issued;
    this.counters = new Map(); // TOKEN TYPE -> highest number this mapping issued
    this.surrogateIndex = null; // built lazily for restoring, dropped when surrogates change
    this.soleTokens = null; // TOKEN TYPE -> its one token, or null for several; built lazily
    this.surrogateCount = 0;
    // Kept from issuing anything new: the store could not vouch that it holds all of this
    // mapping, and a token issued again could restore into someone else's value.
    this.sealed = false;
    this.unsaved = []; // entries added since the store last took them
    this.savedReserved = 0; // how many of `reserved` (in insertion order) the store holds
    // What the store's file holds of this mapping is this mapping less the entries added since
    // (`pending`), with the counters and reserved tokens of `held`: a mask that could not be
    // saved goes back to it (`rollback`), and `generation` tells the masks working on the
    // mapping meanwhile that what they found in it may be gone.
    this.pending = [];
    this.pendingBase = 0; // the number of entries ever added before pending[0]
    this.held = { reserved: 0, counters: new Map() };
    this.generation = 0;
  }

  get size() {
    return this.count;
  }

  find(type, value) {
    return this.byType.get(type)?.get(value);
  }

  // A surrogate must never be read back as something else: not a real value of this mapping,
  // not another replacement of this mapping or of another one, and not a value that occurs in
  // the text being masked.
  surrogateIsFree(surrogate, textValues) {
    return (
      surrogate.length >= 2 &&
      !this.#holds(surrogate) &&
      !this.byReplacement.has(surrogate) &&
      !this.issued.has(surrogate) &&
      !textValues.has(surrogate) &&
      !surrogate.includes(TOKEN_OPEN)
    );
  }

  // Whether `value` is a real value of this mapping, whatever its type: a mapping holds a
  // handful of types, and a set of all its values besides would cost as much as one more map.
  #holds(value) {
    for (const values of this.byType.values()) if (values.has(value)) return true;
    return false;
  }

  // Records the token shapes standing in a text about to be masked (tokens of another mapping
  // pasted along, a user's own ⟦EMAIL_3⟧ or PHONE_1, a ⟦ of their own) that this mapping has not
  // issued: it never issues them later, or restoring would turn that text into one of its
  // values, and never counts them as left unrestored. Returns whether anything new was recorded.
  reserveTokensIn(text) {
    const before = this.reserved.size;
    forEachTokenForm(text, (start, end, token) => {
      if (!this.byReplacement.has(token) && !this.reserved.has(token)) this.reserved.add(ownCopy(token));
    });
    return this.reserved.size !== before;
  }

  // The token numbers that masking `count` new values per entity type (a Map) may draw: one a
  // value, and one more for each token shape of that name ahead of the numbers given so far that
  // this mapping keeps from issuing, since it passes over those.
  numbersFor(count) {
    const need = new Map();
    for (const [type, k] of count) {
      const name = tokenType(type);
      need.set(name, (need.get(name) ?? 0) + k);
    }
    if (need.size === 0 || this.reserved.size === 0) return need;
    for (const token of this.reserved) {
      const name = tokenName(token);
      const k = need.get(name);
      if (k !== undefined && tokenNumber(token) > (this.numbers.last.get(name) ?? 0)) need.set(name, k + 1);
    }
    return need;
  }

  // The values given to `addToken` and `addSurrogate` are kept as they are: a value
  // cut from a text that must not stay alive with the mapping is given as an `ownCopy`. `grant`:
  // the numbers promised to the mask that adds the token (see `TokenNumbers.promise`).
  addToken(type, value, grant = null) {
    const name = tokenType(type);
    let n;
    let token;
    // Joined rather than concatenated: a concatenation keeps its parts as a tree, which a
    // mapping of tens of thousands of tokens would carry beside each token's flat text.
    do {
      n = this.numbers.take(name, grant);
      token = [TOKEN_OPEN, name, '_', n, TOKEN_CLOSE].join('');
    } while (this.byReplacement.has(token) || this.reserved.has(token));
    if (n > (this.counters.get(name) ?? 0)) this.counters.set(name, n);
    return this.#add({ type, value, replacement: token, kind: TOKEN });
  }

  addSurrogate(type, value, surrogate) {
    this.issued.add(surrogate);
    this.surrogateIndex = null;
    this.surrogateCount++;
    return this.#add({ type, value, replacement: surrogate, kind: SURROGATE });
  }

  // Masking adds only values the mapping does not hold; a stored mapping read back may repeat one.
  #add(entry) {
    let values = this.byType.get(entry.type);
    if (!values) this.byType.set(entry.type, (values = new StringMap()));
    if (!values.has(entry.value)) this.count++;
    values.set(entry.value, entry);
    this.unsaved.push(entry);
    this.pending.push(entry);
    this.byReplacement.set(entry.replacement, entry);
    if (entry.kind === TOKEN) this.soleTokens = null;
    return entry;
  }

  // Puts the real values back: every token this mapping issued, in any of the shapes AI tools
  // rewrite it into (a token's bracket around a name without its counter stands for the one
  // token of that name, when the mapping issued only one), and every surrogate that stands on
  // its own (not continued by more of the same kind of character: digits, Latin letters, other
  // letters), the longest one first where several start at one place. `unrestored` counts the
  // token-like text left afterwards: an exact token it does not know, a shape with a token's own
  // bracket that fits none of its tokens, a stray bracket, and another shape of a token name it
  // issues; the user's own token-like text that it saw while masking is not counted. `restored`
  // counts the replacements put back: 0 says the text holds nothing of this mapping.
  restore(text) {
    const forms = [];
    let unrestored = 0;
    let restored = 0;
    forEachTokenForm(text, (start, end, token, kind) => {
      if (this.reserved.has(token)) return;
      const entry = kind === STRAY ? undefined : this.#fit(token);
      if (entry) forms.push(start, end, entry.value);
      else if (kind !== SHAPE || this.counters.has(tokenName(token))) forms.push(start, end, null);
    });
    const { first, starts } = this.#surrogates();
    if (forms.length === 0 && starts.size === 0) return { text, restored, unrestored };

    const parts = [];
    let copied = 0;
    let f = 0; // next entry of `forms`
    const n = text.length;
    const put = (at, length, value) => {
      parts.push(text.slice(copied, at), value);
      copied = at + length;
      restored++;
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
      if (!first.has(c)) continue;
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
    if (copied === 0) return { text, restored, unrestored };
    parts.push(text.slice(copied));
    return { text: parts.join(''), restored, unrestored };
  }

  // The token of this mapping that `token` names: itself, or for a name without a counter the one
  // token of that name, when there is only one.
  #fit(token) {
    const entry = this.byReplacement.get(token);
    if (entry) return entry.kind === TOKEN ? entry : undefined;
    const last = token.charCodeAt(token.length - 2);
    if (last >= 0x30 && last <= 0x39) return undefined; // a counter: that token or none
    if (!this.soleTokens) {
      const byName = new Map();
      for (const e of this.byReplacement.values()) {
        if (e.kind !== TOKEN) continue;
        const name = tokenName(e.replacement);
        byName.set(name, byName.has(name) ? null : e);
      }
      this.soleTokens = byName;
    }
    return this.soleTokens.get(tokenName(token)) ?? undefined;
  }

  // Which characters can start a surrogate, and for each pair of first two characters the
  // lengths of the surrogates that begin with it, longest first: restoring looks at a handful of
  // candidates per position at most. Sized by the surrogates, so a mapping of tokens only costs
  // nothing here.
  #surrogates() {
    if (this.surrogateCount === 0) return NO_SURROGATES;
    if (this.surrogateIndex) return this.surrogateIndex;
    const first = new StartSet();
    const starts = new Map();
    for (const entry of this.byReplacement.values()) {
      if (entry.kind !== SURROGATE) continue;
      const r = entry.replacement;
      first.add(r.charCodeAt(0));
      const key = r.charCodeAt(0) * 0x10000 + r.charCodeAt(1);
      const lengths = starts.get(key) ?? [];
      if (!lengths.includes(r.length)) lengths.push(r.length);
      starts.set(key, lengths);
    }
    for (const lengths of starts.values()) lengths.sort((a, b) => b - a);
    this.surrogateIndex = { first, starts };
    return this.surrogateIndex;
  }

  // The whole mapping as the store keeps it (JSON text); `markSaved` once the store has it.
  snapshot() {
    return partsText(this.snapshotParts());
  }

  // The same as the JSON text around the entries held now ({ open, entries, close }), for a
  // large mapping to be written out a share at a time: later changes do not reach it.
  snapshotParts() {
    const open = JSON.stringify({ ...this.#head(), createdAt: this.createdAt, reserved: [...this.reserved] });
    return {
      open: `${open.slice(0, -1)},"entries":[`,
      entries: [...this.byReplacement.values()],
      close: this.sealed ? '],"sealed":true}' : ']}',
    };
  }

  // What was added since the store last took this mapping (JSON text), or null for nothing.
  takeChanges() {
    const parts = this.takeChangeParts();
    return parts && partsText(parts);
  }

  // The same as parts, like `snapshotParts`: the entries added until now.
  takeChangeParts() {
    if (this.unsaved.length === 0 && this.reserved.size === this.savedReserved) return null;
    const entries = this.unsaved;
    const reserved = [];
    if (this.reserved.size > this.savedReserved) {
      let i = 0;
      for (const token of this.reserved) if (i++ >= this.savedReserved) reserved.push(token);
    }
    this.markSaved();
    const open = JSON.stringify({ ...this.#head(), reserved });
    return { open: `${open.slice(0, -1)},"entries":[`, entries, close: ']}' };
  }

  #head() {
    return { id: this.id, usedAt: this.usedAt, counters: Object.fromEntries(this.counters) };
  }

  markSaved() {
    this.unsaved = [];
    this.savedReserved = this.reserved.size;
  }

  // Where this mapping stands now, for `confirm` once the store's file holds it.
  mark() {
    return {
      at: this.pendingBase + this.pending.length,
      reserved: this.reserved.size,
      counters: new Map(this.counters),
    };
  }

  // The file holds this mapping as it stood at `mark`.
  confirm(mark = this.mark()) {
    const n = mark.at - this.pendingBase;
    if (n < 0) return;
    this.pending = n === this.pending.length ? [] : this.pending.slice(n);
    this.pendingBase = mark.at;
    this.held = { reserved: mark.reserved, counters: mark.counters };
  }

  // Goes back to what the file holds: what was added since is forgotten.
  rollback() {
    this.soleTokens = null;
    for (let i = this.pending.length - 1; i >= 0; i--) {
      const entry = this.pending[i];
      const values = this.byType.get(entry.type);
      if (values?.get(entry.value) === entry) {
        values.delete(entry.value);
        this.count--;
      }
      if (this.byReplacement.get(entry.replacement) === entry) {
        this.byReplacement.delete(entry.replacement);
        if (entry.kind === SURROGATE) this.surrogateCount--;
      }
    }
    this.pendingBase += this.pending.length;
    this.pending = [];
    if (this.reserved.size > this.held.reserved) {
      let i = 0;
      for (const token of [...this.reserved]) if (i++ >= this.held.reserved) this.reserved.delete(token);
    }
    this.counters = new Map(this.held.counters);
    this.surrogateIndex = null;
    this.unsaved = [];
    this.savedReserved = this.reserved.size;
    this.generation++;
  }

  // A mapping from its stored whole; throws on anything that is not one.
  static fromSnapshot(data) {
    if (typeof data?.id !== 'string' || !Number.isFinite(data.createdAt)) throw new Error('mapping');
    const mapping = new Mapping(data.id, data.createdAt);
    mapping.applyChanges(data);
    mapping.sealed = data.sealed === true;
    return mapping;
  }

  // Adds stored changes (or a stored whole) to this mapping; throws on anything malformed.
  applyChanges(data) {
    if (data?.id !== this.id || !Number.isFinite(data.usedAt)) throw new Error('mapping');
    const { counters, reserved = [], entries } = data;
    if (!counters || typeof counters !== 'object' || !Array.isArray(reserved) || !Array.isArray(entries))
      throw new Error('mapping');
    for (const n of Object.values(counters)) if (!Number.isSafeInteger(n) || n < 0) throw new Error('mapping');
    for (const token of reserved) if (typeof token !== 'string') throw new Error('mapping');
    for (const e of entries) {
      if (
        !Array.isArray(e) ||
        e.length !== 4 ||
        e.slice(0, 3).some((x) => typeof x !== 'string') ||
        (e[3] !== TOKEN && e[3] !== SURROGATE && e[3] !== ALIAS)
      )
        throw new Error('mapping');
    }
    this.usedAt = data.usedAt;
    for (const [name, n] of Object.entries(counters))
      this.counters.set(name, Math.max(n, this.counters.get(name) ?? 0));
    this.numbers.raise(this.counters);
    for (const token of reserved) this.reserved.add(token);
    for (const [type, value, replacement, kind] of entries) {
      if (kind === SURROGATE) this.addSurrogate(type, value, replacement);
      else if (kind === TOKEN) this.#add({ type, value, replacement, kind });
    }
    this.markSaved();
    this.confirm(); // read from the store
  }
}

// Entries [from, to) as the store writes them: JSON array items, comma-separated.
export function entryRows(entries, from, to) {
  const rows = [];
  for (let i = from; i < to; i++) {
    const e = entries[i];
    rows.push([e.type, e.value, e.replacement, e.kind]);
  }
  return JSON.stringify(rows).slice(1, -1);
}

export function partsText({ open, entries, close }) {
  return `${open}${entryRows(entries, 0, entries.length)}${close}`;
}

// First characters of surrogates: a flag per ASCII code, a set for the rest.
class StartSet {
  ascii = new Uint8Array(128);
  other = new Set();

  add(c) {
    if (c < 128) this.ascii[c] = 1;
    else this.other.add(c);
  }

  has(c) {
    return c < 128 ? this.ascii[c] === 1 : this.other.has(c);
  }
}

const NO_SURROGATES = { first: new StartSet(), starts: new Map() };

// Kinds of characters for word edges: 0 none, 1 ASCII digit, 2 ASCII letter, 3 any other letter
// or digit. Two neighbours of the same kind belong to one word; a digit next to a letter, or a
// Latin letter next to a CJK one, is an edge, as the detector also reads it.
const WORD = /[\p{L}\p{N}]/u;
const ASCII_KIND = new Uint8Array(128).map((_, c) =>
  c >= 48 && c <= 57 ? 1 : /[A-Za-z]/.test(String.fromCharCode(c)) ? 2 : 0,
);

function kind(code) {
  if (code < 0x80) return ASCII_KIND[code];
  if (Number.isNaN(code)) return 0;
  return WORD.test(String.fromCharCode(code)) ? 3 : 0;
}

function glued(before, after) {
  const k = kind(before);
  return k !== 0 && k === kind(after);
}
