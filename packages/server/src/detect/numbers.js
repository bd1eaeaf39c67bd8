// Identifiers that start with a digit (or a "+"/"(" before one): one pass finds
// runs of digit groups, then each run is cut at group boundaries into the longest
// pieces that some identifier's shape, check rule and context accept.

import * as ck from './checks.js';
import { phoneKind } from './phone.js';
import { contextWindow, keywordDistance, headerCell, KEYWORDS } from './context.js';
import { PRIORITY } from './priority.js';

// A run: digit groups (a group may end in one letter, as in 12345678Z or 2A)
// joined by one separator each. Bounded so that no input makes it backtrack far.
const RUN =
  /(?<![\w@#$€£¥%&\\]|\w[\-\/]|\d[.,:])(?:\+ ?|\(\+?)?\d{1,19}[A-Za-z]?(?:(?:[ \u00a0]?[\-.\/][ \u00a0]?|[ \u00a0]|\) ?| ?\()(?:\d{1,19}[A-Za-z]?|[A-Z](?![\w])))*/g;

// Shapes: anchored on the candidate's text. `ctx`: the value needs a keyword
// (its type's, or a header cell naming it) before it.
const RULES = [
  { type: 'credit_card', min: 12, max: 19, shape: /^\d{4}([ \-])\d{4}\1\d{4}\1\d{1,7}$|^\d{4}([ \-])\d{6}\2\d{4,5}$|^\d{4}([ \-])\d{4}\3\d{4}\3\d{4}\3\d{1,3}$/, valid: ck.cardValid },
  { type: 'credit_card', min: 13, max: 19, shape: /^\d{13,19}$/, valid: ck.cardValid },
  { type: 'dni_nif', country: 'ES', min: 8, max: 8, shape: /^\d{8}[ \-]?[A-Za-z]$|^\d{2}\.\d{3}\.\d{3}[ \-]?[A-Za-z]$/, valid: ck.dniValid },
  { type: 'ssn_us', country: 'US', min: 9, max: 9, shape: /^\d{3}([ \-])\d{2}\1\d{4}$/, valid: ck.ssnValid },
  { type: 'ssn_us', country: 'US', min: 9, max: 9, shape: /^\d{9}$/, valid: ck.ssnValid, ctx: true },
  { type: 'itin_us', country: 'US', min: 9, max: 9, shape: /^9\d{2}([ \-])\d{2}\1\d{4}$/, valid: ck.itinValid },
  { type: 'itin_us', country: 'US', min: 9, max: 9, shape: /^9\d{8}$/, valid: ck.itinValid, ctx: true },
  { type: 'ein_us', country: 'US', min: 9, max: 9, shape: /^\d{2}-\d{7}$/, valid: ck.einValid },
  { type: 'ein_us', country: 'US', min: 9, max: 9, shape: /^\d{9}$/, valid: ck.einValid, ctx: true },
  { type: 'nhs_uk', country: 'GB', min: 10, max: 10, shape: /^\d{3} \d{3} \d{4}$/, valid: ck.nhsValid },
  { type: 'nhs_uk', country: 'GB', min: 10, max: 10, shape: /^\d{3}-\d{3}-\d{4}$|^\d{10}$/, valid: ck.nhsValid, ctx: true },
  { type: 'siren_fr', country: 'FR', min: 9, max: 9, shape: /^\d{3} ?\d{3} ?\d{3}$/, valid: ck.sirenValid, ctx: true },
  { type: 'siret_fr', country: 'FR', min: 14, max: 14, shape: /^\d{3} \d{3} \d{3} \d{5}$/, valid: ck.siretValid },
  { type: 'siret_fr', country: 'FR', min: 14, max: 14, shape: /^\d{14}$/, valid: ck.siretValid, ctx: true },
  { type: 'nir_fr', country: 'FR', min: 13, max: 15, shape: /^[12378] ?\d{2} ?\d{2} ?(?:\d{2}|2[ABab]) ?\d{3} ?\d{3} ?\d{2}$/, valid: ck.nirValid },
  { type: 'steuer_id_de', country: 'DE', min: 11, max: 11, shape: /^[1-9]\d ?\d{3} ?\d{3} ?\d{3}$/, valid: ck.steuerIdValid, grouped: true },
  { type: 'steuer_id_de', country: 'DE', min: 11, max: 11, shape: /^[1-9]\d{10}$/, valid: ck.steuerIdValid, ctx: true },
  { type: 'steuernummer_de', country: 'DE', min: 10, max: 11, shape: /^\d{2,3}\/\d{3,4}\/\d{4,5}$/, valid: (d) => d.length >= 10 && d.length <= 11 },
  { type: 'steuernummer_de', country: 'DE', min: 10, max: 13, shape: /^\d{10,13}$|^\d{2,3} \d{3,4} \d{4,5}$/, valid: () => true, ctx: true },
  { type: 'tc_kimlik_tr', country: 'TR', min: 11, max: 11, shape: /^[1-9]\d{10}$|^[1-9]\d{2} \d{3} \d{3} \d{2}$/, valid: ck.tcValid },
  { type: 'vkn_tr', country: 'TR', min: 10, max: 10, shape: /^\d{10}$|^\d{3} \d{3} \d{4}$/, valid: ck.vknValid, ctx: true },
  { type: 'partita_iva_it', country: 'IT', min: 11, max: 11, shape: /^\d{11}$/, valid: ck.pivaValid, ctx: true },
  { type: 'sa_id_za', country: 'ZA', min: 13, max: 13, shape: /^\d{13}$|^\d{6}[ \-]\d{4}[ \-]\d{3}$|^\d{6} \d{4} \d{2} \d$/, valid: ck.saIdValid },
  { type: 'tax_ref_za', country: 'ZA', min: 10, max: 10, shape: /^\d{4}\/\d{3}\/\d{2}\/\d$/, valid: ck.zaTaxRefValid },
  { type: 'tax_ref_za', country: 'ZA', min: 10, max: 10, shape: /^\d{10}$|^\d{4} \d{3} \d{3}$/, valid: ck.zaTaxRefValid, ctx: true },
  { type: 'vat_za', country: 'ZA', min: 10, max: 10, shape: /^4\d{9}$|^4\d{3} \d{3} \d{3}$/, valid: ck.zaVatValid, ctx: true },
  { type: 'company_reg_za', country: 'ZA', min: 12, max: 12, shape: /^\d{4}\/\d{6}\/\d{2}$/, valid: (d, s) => ck.zaCompanyValid(s) },
  { type: 'nin_ng', country: 'NG', min: 11, max: 11, shape: /^\d{11}$|^\d{4} \d{3} \d{4}$/, valid: () => true, ctx: true },
  { type: 'bvn_ng', country: 'NG', min: 11, max: 11, shape: /^\d{11}$/, valid: () => true, ctx: true },
  { type: 'national_id_ke', country: 'KE', min: 7, max: 8, shape: /^\d{7,8}$/, valid: (d) => d[0] !== '0', ctx: true },
];

const MAX_DIGITS = 19;

// Dates inside a run: a piece holding one is never an identifier.
const DATE_IN = /(?:^|\D)(?:\d{1,2}[.\/\-]\d{1,2}[.\/\-](?:19|20)\d{2}|(?:19|20)\d{2}[.\/\-]\d{1,2}[.\/\-]\d{1,2})(?:\D|$)/;

export function scanNumbers(text, active, out, state) {
  RUN.lastIndex = 0;
  let m;
  while ((m = RUN.exec(text)) !== null) {
    const runStart = m.index;
    const run = m[0];
    const after = text.charCodeAt(runStart + run.length);
    // 1.234.567,89 or 3.5% : amounts and decimals
    if ((after === 44 || after === 46) && isDigit(text.charCodeAt(runStart + run.length + 1))) continue;
    if (after === 37) continue;
    if (run.length < 5) continue;
    classifyRun(text, runStart, run, active, out, state);
  }
}

function isWord(c) {
  return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95;
}

function isDigit(c) {
  return c >= 48 && c <= 57;
}

function classifyRun(text, runStart, run, active, out, state) {
  // Group boundaries: offsets where a piece may start or end.
  const starts = [];
  const ends = [];
  const re = /[+(]*\d[\dA-Za-z]*\)?|[A-Z]/g;
  let g;
  while ((g = re.exec(run)) !== null) {
    starts.push(g.index);
    ends.push(g.index + g[0].length);
  }
  const n = starts.length;
  let i = 0;
  while (i < n) {
    let found = null;
    let top = i;
    while (top + 1 < n && ends[top + 1] - starts[i] <= 40) top++;
    for (let j = top; j >= i && !found; j--) {
      const a = starts[i];
      let b = ends[j];
      if (isWord(text.charCodeAt(runStart + b))) continue;
      if (run[b - 1] === ')' && !run.slice(a, b).includes('(')) b--;
      const s = run.slice(a, b);
      found = classifyPiece(text, runStart + a, runStart + b, s, active, state);
    }
    if (found) {
      out.push(found);
      while (i < n && starts[i] + runStart < found.end) i++;
    } else i++;
  }
}

function classifyPiece(text, start, end, s, active, state) {
  let nd = 0;
  for (let k = 0; k < s.length; k++) if (isDigit(s.charCodeAt(k))) nd++;
  if (nd < 7 || nd > MAX_DIGITS + 2 || s.length > 40) return null;
  if (DATE_IN.test(s)) return null;
  const digits = ck.digitsOf(s);
  const comp = ck.compact(s);
  let best = null;
  let window = null;
  for (const r of RULES) {
    if (r.country && !active.has(r.country)) continue;
    if (nd < r.min || nd > r.max) continue;
    if (!r.shape.test(s)) continue;
    const v = r.type === 'dni_nif' || r.type === 'nir_fr' ? comp : digits;
    if (!r.valid(v, s)) continue;
    let prio = PRIORITY.strong;
    if (r.ctx) {
      if (window === null) window = contextWindow(text, start);
      if (keywordDistance(window, r.type) < 0 && !headerNames(text, start, r.type, state)) continue;
      prio = PRIORITY.context;
    } else if (r.type === 'credit_card') prio = PRIORITY.card;
    if (!best || prio > best.prio || (prio === best.prio && nearer(text, start, r.type, best.type))) {
      best = { start, end, type: r.type, prio };
    }
  }
  const pk = phoneKind(s);
  if (pk) {
    if (window === null) window = contextWindow(text, start);
    const named = keywordDistance(window, 'phone') >= 0 || headerNames(text, start, 'phone', state);
    if (pk === 'strong' || named) {
      const prio = named ? PRIORITY.namedPhone : PRIORITY.phone;
      if (!best || prio > best.prio) best = { start, end, type: 'phone', prio };
    }
  }
  return best;
}

// Between two context-confirmed types, the one whose keyword stands nearer wins.
function nearer(text, start, a, b) {
  const w = contextWindow(text, start);
  const da = keywordDistance(w, a);
  const db = keywordDistance(w, b);
  return da >= 0 && (db < 0 || da < db);
}

function headerNames(text, start, type, state) {
  const cell = headerCell(text, start, state.headers);
  if (!cell) return false;
  const re = KEYWORDS[type];
  re.lastIndex = 0;
  const hit = re.test(cell.replace(/[_\-]+/g, ' '));
  re.lastIndex = 0;
  return hit;
}
