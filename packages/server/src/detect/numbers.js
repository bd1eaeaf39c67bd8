// @ts-check
// Identifiers that start with a digit (or a "+"/"(" before one): one pass finds
// runs of digit groups, then each run is cut at group boundaries into the longest
// pieces that some identifier's shape, check rule and context accept.

import * as ck from './checks.js';
import { phoneKind } from './phone.js';
import { PRIORITY } from './priority.js';

// A run: digit groups (a group may end in one letter, as in 12345678Z or 2A)
// joined by one separator each. Not after a letter or digit, a minus sign, a
// slash in a path, or a decimal point. A lone letter is no group where it opens
// an abbreviation (the "C" of "C.F.", the "P" of "P.IVA"). Bounded so that no
// input makes it backtrack far.
const RUN =
  /(?<![\w@#$€£¥%&\\\-]|\w\/|\d[.:])(?:\+ ?|\(\+?)?\d{1,19}(?:[ABab]\d{1,15})?[A-Za-z]?(?:(?:[ \u00a0]?[\-.\/][ \u00a0]?|[ \u00a0]|\) ?| ?\()(?:\d{1,19}[A-Za-z]?|[A-Z](?![\w]|\.[A-Za-z]))|-[a-z](?![\w]|\.[A-Za-z]))*/g;

// Shapes: anchored on the candidate's text. `ctx`: the value needs a keyword
// (its type's, or a header cell naming it) before it.
const RULES = [
  { type: 'credit_card', min: 13, max: 19, shape: /^\d{13,19}$/, valid: ck.cardValid },
  // However its digits are grouped (4111 1111 1111 1111, 4111 11 11 1111 1111, 411 111 111 111
  // 1111, 4111-1111-1111 1111, 4111 111111111111 where a blank went missing), the prefix, the
  // length and the check digit decide.
  { type: 'credit_card', min: 12, max: 19, shape: { test: cardGrouping }, valid: ck.cardValid },
  {
    type: 'dni_nif',
    country: 'ES',
    min: 8,
    max: 8,
    shape: /^\d{8}[ \-]?[A-Za-z]$|^\d{2}([. ])\d{3}\1\d{3}[ \-]?[A-Za-z]$/,
    valid: ck.dniValid,
  },
  { type: 'ssn_us', country: 'US', min: 9, max: 9, shape: /^\d{3}([ .\-])\d{2}\1\d{4}$/, valid: ck.ssnValid },
  { type: 'ssn_us', country: 'US', min: 9, max: 9, shape: /^\d{9}$/, valid: ck.ssnValid, ctx: true },
  { type: 'itin_us', country: 'US', min: 9, max: 9, shape: /^9\d{2}([ .\-])\d{2}\1\d{4}$/, valid: ck.itinValid },
  { type: 'itin_us', country: 'US', min: 9, max: 9, shape: /^9\d{8}$/, valid: ck.itinValid, ctx: true },
  { type: 'ein_us', country: 'US', min: 9, max: 9, shape: /^\d{2}-\d{7}$/, valid: ck.einValid },
  { type: 'ein_us', country: 'US', min: 9, max: 9, shape: /^\d{9}$/, valid: ck.einValid, ctx: true },
  {
    type: 'nhs_uk',
    country: 'GB',
    min: 10,
    max: 10,
    shape: /^\d{3}([ .\-])\d{3}\1\d{4}$|^\d{10}$/,
    valid: ck.nhsValid,
    ctx: true,
  },
  { type: 'siren_fr', country: 'FR', min: 9, max: 9, shape: /^\d{3} ?\d{3} ?\d{3}$/, valid: ck.sirenValid, ctx: true },
  { type: 'siret_fr', country: 'FR', min: 14, max: 14, shape: /^\d{3} \d{3} \d{3} \d{5}$/, valid: ck.siretValid },
  { type: 'siret_fr', country: 'FR', min: 14, max: 14, shape: /^\d{14}$/, valid: ck.siretValid, ctx: true },
  {
    type: 'nir_fr',
    country: 'FR',
    min: 13,
    max: 15,
    shape: /^[12378] ?\d{2} ?\d{2} ?(?:\d{2}|2[ABab]) ?\d{3} ?\d{3} ?\d{2}$/,
    valid: ck.nirValid,
  },
  {
    type: 'steuer_id_de',
    country: 'DE',
    min: 11,
    max: 11,
    shape: /^[1-9]\d ?\d{3} ?\d{3} ?\d{3}$/,
    valid: ck.steuerIdValid,
  },
  { type: 'steuer_id_de', country: 'DE', min: 11, max: 11, shape: /^[1-9]\d{10}$/, valid: ck.steuerIdValid, ctx: true },
  // The Länder's own forms: 2/3/5 and 3/3/5 stand alone; North Rhine-Westphalia's
  // 3/4/4 reads like any list of numbers (300/1200/2400) and needs its name.
  { type: 'steuernummer_de', country: 'DE', min: 10, max: 11, shape: /^\d{2,3}\/\d{3}\/\d{5}$/, valid: () => true },
  {
    type: 'steuernummer_de',
    country: 'DE',
    min: 10,
    max: 13,
    shape: /^\d{3}\/\d{4}\/\d{4}$|^\d{10,13}$|^\d{2,3} \d{3,4} \d{4,5}$/,
    valid: () => true,
    ctx: true,
  },
  {
    type: 'tc_kimlik_tr',
    country: 'TR',
    min: 11,
    max: 11,
    shape: /^[1-9]\d{10}$|^[1-9]\d{2} \d{3} \d{3} \d{2}$/,
    valid: ck.tcValid,
  },
  {
    type: 'vkn_tr',
    country: 'TR',
    min: 10,
    max: 10,
    shape: /^\d{10}$|^\d{3} \d{3} \d{4}$/,
    valid: ck.vknValid,
    ctx: true,
  },
  { type: 'partita_iva_it', country: 'IT', min: 11, max: 11, shape: /^\d{11}$/, valid: ck.pivaValid, ctx: true },
  {
    type: 'sa_id_za',
    country: 'ZA',
    min: 13,
    max: 13,
    shape: /^\d{13}$|^\d{6}[ \-]\d{4}[ \-]\d{3}$|^\d{6} \d{4} \d{2} \d$/,
    valid: ck.saIdValid,
  },
  { type: 'tax_ref_za', country: 'ZA', min: 10, max: 10, shape: /^\d{4}\/\d{3}\/\d{2}\/\d$/, valid: ck.zaTaxRefValid },
  {
    type: 'tax_ref_za',
    country: 'ZA',
    min: 10,
    max: 10,
    shape: /^\d{10}$|^\d{4} \d{3} \d{3}$/,
    valid: ck.zaTaxRefValid,
    ctx: true,
  },
  {
    type: 'vat_za',
    country: 'ZA',
    min: 10,
    max: 10,
    shape: /^4\d{9}$|^4\d{3} \d{3} \d{3}$/,
    valid: ck.zaVatValid,
    ctx: true,
  },
  {
    type: 'company_reg_za',
    country: 'ZA',
    min: 12,
    max: 12,
    shape: /^\d{4}\/\d{6}\/\d{2}$/,
    valid: (d, s) => ck.zaCompanyValid(s),
  },
  {
    type: 'nin_ng',
    country: 'NG',
    min: 11,
    max: 11,
    shape: /^\d{11}$|^\d{4} \d{3} \d{4}$/,
    valid: () => true,
    ctx: true,
  },
  { type: 'bvn_ng', country: 'NG', min: 11, max: 11, shape: /^\d{11}$/, valid: () => true, ctx: true },
  { type: 'national_id_ke', country: 'KE', min: 7, max: 8, shape: /^\d{7,8}$/, valid: (d) => d[0] !== '0', ctx: true },
];

// A card's groups: blanks or dashes between groups of any size with one of four digits or more
// among them, and where groups of one or two digits stand inside (not a last odd digit), two
// such: a row of small numbers is no card. Dots only in the printed form (4111.1111.1111.1111,
// 3782.822463.10005), as amounts and versions are dotted too.
const CARD_DOTTED = /^\d{4}(?:\.\d{3,})+$/;
const CARD_GROUPS = /^\d+(?:[ \-]\d+)+$/;

function cardGrouping(s) {
  if (!CARD_GROUPS.test(s)) return CARD_DOTTED.test(s);
  let long = 0;
  let short = false;
  let len = 0;
  for (let k = 0; k <= s.length; k++) {
    const c = s.charCodeAt(k);
    if (c >= 48 && c <= 57) {
      len++;
      continue;
    }
    if (len >= 4) long++;
    else if (len <= 2 && k < s.length) short = true;
    len = 0;
  }
  return long >= 2 || (long === 1 && !short);
}

const MAX_DIGITS = 19;
// The most groups any written form has: a French NIR, 1 84 12 76 451 089 46.
const MAX_GROUPS = 7;

// 0123456789, 1234567890, 9876543210, 1111111111: sample digits, not a value.
const PLACEHOLDER_DIGITS = /^(?:0?123456789|1234567890|9876543210|(\d)\1{6,})\D?$/;

// Dates inside a run: a piece holding one is never an identifier.
const HAS_DIGIT = /\d/;
// A phone number holds no letter: a letter after it belongs to what follows.
const HAS_LETTER = /[A-Za-z]/;

const DATE_IN =
  /(?:^|\D)(?:\d{1,2}[.\/\-]\d{1,2}[.\/\-](?:19|20)\d{2}|(?:19|20)\d{2}[.\/\-]\d{1,2}[.\/\-]\d{1,2})(?:\D|$)/;

// `prior`: the findings of the earlier passes (addresses, IBANs, keys) in text
// order; runs inside them need no second look.
export function scanNumbers(text, active, out, ctx, prior = []) {
  let p = 0;
  RUN.lastIndex = 0;
  let m;
  while ((m = RUN.exec(text)) !== null) {
    const runStart = m.index;
    const run = m[0];
    if (run.length < 7) continue;
    const runEnd = runStart + run.length;
    while (p < prior.length && prior[p].end <= runStart) p++;
    if (p < prior.length && prior[p].start <= runStart && prior[p].end >= runEnd) continue;
    if (ibanTail(text, runStart, run)) continue;
    const after = text.charCodeAt(runEnd);
    // 3.5, 1.234.567,89 and 12% are amounts, not identifiers.
    if (after === 37) continue;
    if (after === 46 && isDigit(text.charCodeAt(runEnd + 1))) continue;
    if (after === 44 && isDigit(text.charCodeAt(runEnd + 1)) && (run.includes('.') || lastGroupShort(run))) continue;
    classifyRun(text, runStart, run, active, out, ctx);
  }
}

// Whether the run is the rest of an IBAN that failed its check (ES08 7002 5384 26 9274831508):
// after a country's code and two digits, as long as that country's IBAN. Its groups are no card
// or phone of their own.
function ibanTail(text, runStart, run) {
  if (runStart < 5 || text.charCodeAt(runStart - 1) !== 32) return false;
  const a = text.charCodeAt(runStart - 5);
  const b = text.charCodeAt(runStart - 4);
  if (!(a >= 65 && a <= 90 && b >= 65 && b <= 90)) return false;
  if (!isDigit(text.charCodeAt(runStart - 3)) || !isDigit(text.charCodeAt(runStart - 2))) return false;
  if (runStart > 5 && isAlnum(text.charCodeAt(runStart - 6))) return false;
  const need = ck.IBAN_LENGTHS[text.slice(runStart - 5, runStart - 3)];
  if (need === undefined) return false;
  let have = 4;
  for (let k = 0; k < run.length && have < need; k++) if (isAlnum(run.charCodeAt(k))) have++;
  return have >= need;
}

function lastGroupShort(run) {
  let k = run.length;
  while (k > 0 && isDigit(run.charCodeAt(k - 1))) k--;
  return run.length - k <= 3 && k > 0;
}

function isWord(c) {
  return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95;
}

function isDigit(c) {
  return c >= 48 && c <= 57;
}

function isAlnum(c) {
  return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
}

// Group tables of the run being read, reused from run to run (one run at a
// time; detection is synchronous), grown when a run has more groups.
let cap = 64;
let G_START = new Int32Array(cap);
let G_END = new Int32Array(cap);
let G_BEFORE = new Int32Array(cap + 1);
let G_ONES = new Int32Array(cap + 1);
let G_NUMS = new Int32Array(cap + 1);
let G_SOFT = new Uint8Array(cap);

function grow() {
  cap *= 2;
  const copy = (a, n) => {
    const b = new a.constructor(n);
    b.set(a);
    return b;
  };
  G_START = copy(G_START, cap);
  G_END = copy(G_END, cap);
  G_BEFORE = copy(G_BEFORE, cap + 1);
  G_ONES = copy(G_ONES, cap + 1);
  G_NUMS = copy(G_NUMS, cap + 1);
  G_SOFT = copy(G_SOFT, cap);
}

function classifyRun(text, runStart, run, active, out, ctx) {
  // Groups: stretches of letters and digits, with a leading "+" or "(" and a
  // closing ")" kept on them. For each: where it starts and ends, the digits
  // before it (pieces with too few digits are skipped unseen), whether the
  // separator before it holds a blank (soft), and the count of lone-digit groups
  // so far.
  //
  // A piece starts and ends only at soft separators: groups joined by a bare
  // dash, dot or slash belong together, so an ISBN or a reference number is not
  // cut open to find a phone inside it. No identifier has a lone digit inside
  // it, so a table of small numbers is not searched piece by piece; a lone digit
  // right after a country code or a bracketed trunk zero is fine
  // (+33 1 64 79 70 25, +33 (0)1 23 45 67 89).
  const L = run.length;
  let n = 0;
  let k = 0;
  let total = 0;
  let blank = false;
  G_BEFORE[0] = 0;
  G_ONES[0] = 0;
  G_NUMS[0] = 0;
  while (k < L) {
    let c = run.charCodeAt(k);
    if (c === 32 || c === 160) blank = true;
    if (!isAlnum(c) && c !== 43 && c !== 40) {
      k++;
      continue;
    }
    const a = k;
    while (k < L && ((c = run.charCodeAt(k)) === 43 || c === 40)) {
      if (c === 40) blank = true;
      k++;
    }
    const digitsBefore = total;
    while (k < L && isAlnum((c = run.charCodeAt(k)))) {
      if (c <= 57) total++;
      k++;
    }
    if (k < L && run.charCodeAt(k) === 41) k++;
    if (k === a) {
      k++;
      continue;
    }
    if (n === cap) grow();
    const prevFirst = n > 0 ? run.charCodeAt(G_START[n - 1]) : 0;
    const lone = k - a === 1 && total - digitsBefore === 1 && prevFirst !== 43 && prevFirst !== 40;
    G_SOFT[n] = n === 0 || blank ? 1 : 0;
    G_START[n] = a;
    G_END[n] = k;
    G_BEFORE[n + 1] = total;
    G_ONES[n + 1] = G_ONES[n] + (lone ? 1 : 0);
    // Groups holding digits so far.
    G_NUMS[n + 1] = G_NUMS[n] + (total > digitsBefore ? 1 : 0);
    n++;
    blank = false;
  }
  if (total < 7) return;
  let i = 0;
  // Groups of digits taken by values found so far: those are no row of figures.
  let taken = 0;
  while (i < n) {
    if (!G_SOFT[i]) {
      i++;
      continue;
    }
    let found = null;
    let top = i;
    while (top + 1 < n && top - i < MAX_GROUPS - 1 && G_END[top + 1] - G_START[i] <= 40) top++;
    for (let j = top; j >= i && !found; j--) {
      const nd = G_BEFORE[j + 1] - G_BEFORE[i];
      if (nd < 7) break;
      if (j + 1 < n && !G_SOFT[j + 1]) continue;
      if (j - i > 1 && G_ONES[j] - G_ONES[i + 1] > 0) continue;
      if (nd > MAX_DIGITS + 2) continue;
      const a = G_START[i];
      let b = G_END[j];
      if (isWord(text.charCodeAt(runStart + b))) continue;
      if (run.charCodeAt(b - 1) === 41 && run.lastIndexOf('(', b) < a) b--;
      const others = G_NUMS[n] - (G_NUMS[j + 1] - G_NUMS[i]) - taken;
      found = classifyPiece(runStart + a, runStart + b, run.slice(a, b), nd, active, ctx, others);
    }
    if (found) {
      out.push(found);
      const from = i;
      while (i < n && G_START[i] + runStart < found.end) i++;
      taken += G_NUMS[i] - G_NUMS[from];
    } else i++;
  }
}

// Rules by digit count, per set of active countries.
const byCount = new WeakMap();

function rulesFor(active) {
  let table = byCount.get(active);
  if (!table) {
    table = [];
    for (let nd = 0; nd <= MAX_DIGITS + 2; nd++) {
      table.push(RULES.filter((r) => nd >= r.min && nd <= r.max && (!r.country || active.has(r.country))));
    }
    byCount.set(active, table);
  }
  return table;
}

// `others`: groups of digits of the run outside the piece (a letter after it, as the "C" of a
// "C.F." that follows, is no figure of a row). A card number does not sit in
// the middle of a long list of numbers (a table row of measurements), nor does
// a national phone number.
function classifyPiece(start, end, s, nd, active, ctx, others) {
  if (DATE_IN.test(s)) return null;
  if (PLACEHOLDER_DIGITS.test(s)) return null;
  let digits = null;
  let comp = null;
  let best = null;
  let bestDist = -1;
  // The best type that the value's own shape and check rule make it, without a keyword.
  let own = null;
  const rules = rulesFor(active)[nd];
  for (let q = 0; q < rules.length; q++) {
    const r = rules[q];
    if (r.type === 'credit_card' && others >= 3) continue;
    if (!r.shape.test(s)) continue;
    let v;
    if (r.type === 'dni_nif' || r.type === 'nir_fr') v = comp ?? (comp = ck.compact(s));
    else v = digits ?? (digits = ck.digitsOf(s));
    if (!r.valid(v, s)) continue;
    let prio = PRIORITY.strong;
    let dist = -1;
    if (r.ctx) {
      dist = ctx.distance(start, r.type);
      if (dist < 0) continue;
      prio = PRIORITY.context;
    } else {
      if (r.type === 'credit_card') prio = PRIORITY.card;
      if (!own || prio > own.prio) own = { start, end, type: r.type, prio };
    }
    // Between two context-confirmed types, the nearer keyword wins.
    if (!best || prio > best.prio || (prio === best.prio && dist >= 0 && dist < bestDist)) {
      best = { start, end, type: r.type, prio };
      bestDist = dist;
    }
  }
  // A keyword with another number between it and this value named that number: the type the
  // value's own check rule gives it wins ("NIN: 78202240938 TC Kimlik No: 40824656274").
  if (own && best && best.prio === PRIORITY.context && bestDist > 0) {
    if (HAS_DIGIT.test(ctx.text.slice(start - bestDist, start))) best = own;
  }
  if (nd >= 9 && nd <= 15 && (!best || best.prio <= PRIORITY.context) && !HAS_LETTER.test(s)) {
    // Without a country code, a phone among more numbers of the same run is a
    // row of figures (PostScript, hex dumps, tables); a trunk zero allows one
    // neighbour.
    const lone = others === 0 || s[0] === '+' || (others === 1 && s[0] === '0');
    let pk = lone ? phoneKind(s, digits ?? (digits = ck.digitsOf(s))) : null;
    // A national number right after a keyword naming another identifier
    // ("P.IVA 07643520568", "NHS 943 476 5918") is that identifier written
    // wrong, not a phone; a country code, or a phone keyword nearer, still
    // makes it one.
    if (pk && s[0] !== '+' && s[1] !== '+' && namedOtherwise(ctx, start)) pk = null;
    // A phone that reads as one on its own, with nothing to compete with, needs
    // no keyword: the common case skips the look back.
    if (pk === 'strong' && !best) best = { start, end, type: 'phone', prio: PRIORITY.phone };
    else if (pk) {
      const dist = ctx.distance(start, 'phone');
      const named = dist >= 0;
      if (pk === 'strong' || named) {
        const prio = named ? PRIORITY.namedPhone : PRIORITY.phone;
        // Against a context-confirmed type the nearer keyword decides:
        // "NIN: 123…, phone: 0803…".
        let wins = !best || (best.prio === PRIORITY.context ? named && dist < bestDist : prio > best.prio);
        if (wins && best && named) {
          // "Call us (…). SSN 032 69 5593": the other type's own keyword is nearer.
          const own = ctx.distance(start, best.type);
          if (own >= 0 && own < dist) wins = false;
        }
        if (wins) best = { start, end, type: 'phone', prio };
      }
    }
  }
  return best;
}

// The keyword names this value only when no other number stands between them
// ("P.IVA 12345678903, recapito 06 4143 3375" names the first number alone).
function namedOtherwise(ctx, start) {
  const other = ctx.otherDistance(start, 'phone');
  if (other < 0 || HAS_DIGIT.test(ctx.text.slice(start - other, start))) return false;
  const own = ctx.distance(start, 'phone');
  return own < 0 || other < own;
}
