// @ts-check
// Pattern detection: finds structured identifiers and credentials in a text and
// returns them as UTF-16 spans, sorted and without overlaps.
//
// Each family runs as one pass over the text, and only when a cheap test says it
// can match at all (no "@", no e-mail scan; no digit, no number scan), so a
// megabyte of prose costs a handful of regex scans. Person names and postal
// addresses are found from words and context (names/), and lose to any exact
// finding they overlap; `names: false` leaves them out, and `mentions: true` also
// takes the later mentions of a name found in full (it reads the whole text, so
// it is for texts detected in one piece; a piece of a larger one hands them to a
// Mentions instead, settled once the whole text is read). `ocr: true` says the text was
// read from an image: identifiers ending in a check letter are then also found as a
// recognizer misreads them.

import { mayHoldEmail, scanEmails } from './email.js';
import { scanNumbers } from './numbers.js';
import { scanLetters, scanLowerFiscalCodes, scanLowerIbans } from './letters.js';
import { scanMisreadIds } from './misread.js';
import { scanSecrets, SECRET_TYPES } from './secrets.js';
import { Context } from './context.js';
import { scanAddresses } from './names/addresses.js';
import { Mentions, scanPeople } from './names/people.js';
import { asWritten } from './names/plane.js';
import { ViewMap, readString, readView } from './view.js';

export { SECRET_TYPES };

const COUNTRIES = ['ES', 'US', 'GB', 'FR', 'DE', 'TR', 'IT', 'ZA', 'NG', 'KE'];

// Types detected in every text, whatever the countries.
export const UNIVERSAL_TYPES = ['email', 'iban', 'phone', 'credit_card'];

export const COUNTRY_TYPES = {
  ES: ['dni_nif', 'nie', 'cif'],
  US: ['ssn_us', 'itin_us', 'ein_us'],
  GB: ['nino_uk', 'nhs_uk'],
  FR: ['siren_fr', 'siret_fr', 'nir_fr'],
  DE: ['steuer_id_de', 'steuernummer_de'],
  TR: ['tc_kimlik_tr', 'vkn_tr'],
  IT: ['codice_fiscale_it', 'partita_iva_it'],
  ZA: ['sa_id_za', 'tax_ref_za', 'vat_za', 'company_reg_za'],
  NG: ['nin_ng', 'bvn_ng', 'company_reg_ng'],
  KE: ['kra_pin_ke', 'national_id_ke'],
};

const ALL = new Set(COUNTRIES);

// Codes outside the ten are ignored; a list with none of them means all.
const chosen = new Map();

function activeCountries(countries) {
  if (!Array.isArray(countries) || countries.length === 0) return ALL;
  const key = countries.join(',');
  let set = chosen.get(key);
  if (set) return set;
  set = new Set();
  for (const c of countries) {
    const u = String(c).trim().toUpperCase();
    if (ALL.has(u)) set.add(u === 'UK' ? 'GB' : u);
    else if (u === 'UK') set.add('GB');
  }
  if (set.size === 0) set = ALL;
  if (chosen.size < 64) chosen.set(key, set);
  return set;
}

const HAS_DIGIT = /\d/;
const HAS_UPPER = /\p{Lu}/u;
const HAS_UPPER_DIGIT = /[A-Z][ \-]?\d/;

export function detect(text, options = {}) {
  if (typeof text !== 'string' || text.length === 0) return [];
  const view = readView(text);
  if (view === null) return detectRead(text, options);
  const above = readAbove(options.above);
  if (view.removed.length === 0) return detectRead(view.text, { ...options, above });
  // Characters were left out: every position found is mapped back onto the text as written.
  const later = options.mentions instanceof Mentions ? options.mentions : null;
  const read = later ? new Mentions() : null;
  const found = detectRead(view.text, { ...options, above, mentions: read ?? options.mentions });
  const map = new ViewMap(view.removed);
  for (const f of found) {
    f.start = map.start(f.start);
    f.end = map.end(f.end);
  }
  if (later && read) {
    for (let i = 0; i < read.known.length; i += 2) later.known.push(map.start(+read.known[i]), read.known[i + 1]);
    for (const p of read.pending)
      later.pending.push({ start: map.start(p.start), end: map.end(p.end), words: p.words });
  }
  return found;
}

function readAbove(above) {
  if (!above) return above;
  const read = {};
  for (const [d, line] of Object.entries(above)) read[d] = typeof line === 'string' ? readString(line) : line;
  return read;
}

function detectRead(text, options) {
  const active = activeCountries(options.countries);
  // Each pass keeps its own list, in text order; they are merged rather than
  // sorted, which matters when a text holds tens of thousands of values.
  const lists = [];
  const pass = (scan) => {
    const list = [];
    scan(list);
    if (list.length) lists.push(inOrder(list));
  };
  pass((l) => scanSecrets(text, l));
  if (mayHoldEmail(text)) pass((l) => scanEmails(text, l));
  if (HAS_DIGIT.test(text)) {
    if (HAS_UPPER_DIGIT.test(text)) pass((l) => scanLetters(text, active, l));
    if (active.has('IT')) pass((l) => scanLowerFiscalCodes(text, l));
    pass((l) => scanLowerIbans(text, l));
    const prior = merge(lists);
    lists.length = 0;
    lists.push(prior);
    pass((l) => scanNumbers(text, active, l, new Context(text, options.above), prior));
    if (options.ocr === true) pass((l) => scanMisreadIds(text, active, l));
  }
  if (options.names !== false) namePasses(text, options, pass);
  return resolve(merge(lists), text);
}

// The persons and postal addresses `detect` finds in `text` before they meet its exact findings
// (a name or an address loses to one it overlaps), in no particular order.
export function detectNames(text, options = {}) {
  const out = [];
  if (typeof text !== 'string') return out;
  const view = readView(text);
  if (view === null) namePasses(text, options, (scan) => scan(out));
  else {
    namePasses(view.text, { ...options, above: readAbove(options.above) }, (scan) => scan(out));
    const map = new ViewMap(view.removed);
    for (const f of out) {
      f.start = map.start(f.start);
      f.end = map.end(f.end);
    }
  }
  return out;
}

function namePasses(text, /** @type {{ above?: unknown, mentions?: boolean | Mentions }} */ { above, mentions }, pass) {
  if (!HAS_UPPER.test(text)) return;
  // Whether the patterns read the text as written: both passes need it, and it reads the text.
  const written = asWritten(text);
  if (HAS_DIGIT.test(text)) pass((l) => scanAddresses(text, l, written));
  const later = mentions instanceof Mentions ? mentions : null;
  pass((l) => scanPeople(text, l, { above, mentions: mentions === true, written, later }));
}

function inOrder(list) {
  for (let i = 1; i < list.length; i++) {
    if (list[i].start < list[i - 1].start) return list.sort((a, b) => a.start - b.start);
  }
  return list;
}

function merge(lists) {
  if (lists.length === 0) return [];
  if (lists.length === 1) return lists[0];
  const out = [];
  const at = new Array(lists.length).fill(0);
  for (;;) {
    let best = -1;
    let bestStart = Infinity;
    for (let i = 0; i < lists.length; i++) {
      const j = at[i];
      if (j < lists[i].length && lists[i][j].start < bestStart) {
        bestStart = lists[i][j].start;
        best = i;
      }
    }
    if (best < 0) return out;
    out.push(lists[best][at[best]++]);
  }
}

// Overlaps are settled within each cluster of overlapping findings: the higher
// priority wins, then the longer span, then the earlier one. `found` is in
// text order.
function resolve(found, text) {
  const result = [];
  const n = found.length;
  let i = 0;
  while (i < n) {
    let j = i + 1;
    let end = found[i].end;
    while (j < n && found[j].start < end) {
      if (found[j].end > end) end = found[j].end;
      j++;
    }
    if (j === i + 1) result.push(span(found[i]));
    // Two findings over one another, the most common cluster by far: the first unless the
    // second ranks before it.
    else if (j === i + 2 && (byRank(found[i + 1], found[i]) < 0 ? found[i] : found[i + 1]).type !== 'address')
      result.push(span(byRank(found[i + 1], found[i]) < 0 ? found[i + 1] : found[i]));
    else {
      const ranked = found.slice(i, j).sort(byRank);
      const kept = [];
      for (const f of ranked) {
        if (!kept.some((k) => f.start < k.end && k.start < f.end)) kept.push(f);
        else if (f.type === 'address') for (const rest of outside(f, kept, text)) kept.push(rest);
      }
      kept.sort((a, b) => a.start - b.start);
      for (const f of kept) result.push(span(f));
    }
    i = j;
  }
  return result;
}

// An address found from its words gives up only the characters of the findings it lost to: the
// parts of it on either side of them that still read as something (a letter and four
// characters) stay an address, so that a phone number written into it hides nothing beside it.
function outside(f, kept, text) {
  const rest = [];
  let at = f.start;
  const over = kept.filter((k) => f.start < k.end && k.start < f.end).sort((a, b) => a.start - b.start);
  for (const k of [...over, { start: f.end, end: f.end }]) {
    let s = at;
    let e = Math.min(k.start, f.end);
    while (s < e && /[\s,;:/|()-]/.test(text[s])) s++;
    while (e > s && /[\s,;:/|()-]/.test(text[e - 1])) e--;
    if (e - s >= 4 && /\p{L}/u.test(text.slice(s, e)) && !kept.some((o) => s < o.end && o.start < e))
      rest.push({ ...f, start: s, end: e });
    at = Math.max(at, k.end);
  }
  return rest;
}

function byRank(a, b) {
  return b.prio - a.prio || b.end - b.start - (a.end - a.start) || a.start - b.start;
}

function span(f) {
  return { start: f.start, end: f.end, type: f.type, source: 'regex' };
}
