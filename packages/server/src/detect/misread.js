// @ts-check
// Identifiers with a check character, as a text recognizer reads them: Z comes out as 2 or 7, O
// as 0, I as 1, S as 5, G as 6, B as 8, J as a bracket, and back. In text read from an image, a word of
// the identifier's length whose characters can only be those confusions of its shape is read as
// that identifier when its check then holds: the check is what tells "123456782" (a DNI whose Z
// was read as 2) from any nine digits. IBANs are read the same way ("GBO5 LOYD ..."), their
// check digits deciding. Typed text never comes here, so a typed nine-digit number (a Spanish
// phone) is never taken for an identifier this way.

import * as ck from './checks.js';
import { PRIORITY } from './priority.js';

// Words of letters and digits, with one blank or hyphen allowed before the last character
// (12345678-Z); the scan starts only where a digit or a confusable letter is.
const WORD = /(?<![\p{L}\p{N}_@.\/\-])[0-9A-Za-z|]{8,15}(?:[ \-]?[0-9A-Za-z)\]])(?![\p{L}\p{N}_@])/gu;

const AS_DIGIT = { O: '0', o: '0', I: '1', l: '1', '|': '1', Z: '2', z: '2', S: '5', s: '5', G: '6', B: '8' };
// What a character read where a letter belongs may stand for: an 8 is a B or an S.
const AS_LETTER = { 0: 'O', 1: 'I', 2: 'Z', 7: 'Z', 5: 'S', 8: 'BS', ')': 'J', ']': 'J' };

// A character as a digit where the shape wants one, or null.
function digit(ch) {
  if (ch >= '0' && ch <= '9') return ch;
  return AS_DIGIT[ch] ?? null;
}

// A character as a capital where the shape wants a letter (the first it may stand for), or null.
function letter(ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return ch.toUpperCase();
  return AS_LETTER[ch]?.[0] ?? null;
}

// A recognizer that gets more than this many characters of one word wrong reads it too badly
// for the word to be trusted as anything.
const MOST_MISREAD = 2;

// The readings of the word to `shape` ('d' a digit, 'L' a letter): none when it cannot be read
// so, or only with more than a couple of characters read otherwise.
function readAs(word, shape) {
  let outs = [''];
  let changed = 0;
  for (let i = 0; i < shape.length; i++) {
    const ch = word[i];
    const got = shape[i] === 'd' ? digit(ch) : letter(ch);
    if (got === null) return [];
    if (got !== ch.toUpperCase() && ++changed > MOST_MISREAD) return [];
    const all = shape[i] === 'L' && AS_LETTER[ch] ? AS_LETTER[ch] : got;
    outs = outs.flatMap((o) => [...all].map((c) => o + c));
  }
  return outs;
}

// Each rule: the countries it belongs to, its length, and the readings to try on the compact
// word; the first whose check holds names the type.
const RULES = [
  {
    type: 'dni_nif',
    country: 'ES',
    length: 9,
    read: (w) => readAs(w, 'ddddddddL'),
    valid: ck.dniValid,
  },
  {
    type: 'nie',
    country: 'ES',
    length: 9,
    read: (w) => readAs(w, 'LdddddddL'),
    valid: ck.nieValid,
  },
  {
    type: 'cif',
    country: 'ES',
    length: 9,
    read: (w) => [...readAs(w, 'Ldddddddd'), ...readAs(w, 'LdddddddL')],
    valid: ck.cifValid,
  },
  {
    type: 'codice_fiscale_it',
    country: 'IT',
    length: 16,
    read: (w) => readAs(w, 'LLLLLLddLddLdddL'),
    valid: ck.cfValid,
  },
];

// An IBAN as a recognizer may read it: a country code, two check digits that may have come out
// as letters, then groups of letters and digits.
const IBAN =
  /(?<![\p{L}\p{N}_@.\/\-])[A-Z]{2}[0-9OoIlSZGB]{2}(?:[ \-]?[0-9A-Za-z]{4}){2,7}(?:[ \-]?[0-9A-Za-z]{1,3})?(?![\p{L}\p{N}_@])/gu;

// The IBAN a misread one stands for, or null: the country's length of letters and digits (a
// longer run is cut between two groups), with at most a couple of characters read back, the
// check digits only as digits. The check digits (one chance in 97 for a wrong reading) decide.
function readIban(written) {
  const need = ck.IBAN_LENGTHS[written.slice(0, 2)];
  if (!need) return null;
  let c = '';
  let end = 0;
  for (let i = 0; i < written.length && c.length < need; i++) {
    if (written[i] === ' ' || written[i] === '-') continue;
    c += written[i];
    end = i + 1;
  }
  if (c.length < need || (end < written.length && !/[ \-]/.test(written[end]))) return null;
  if (ck.ibanValid(c.toUpperCase())) return null;
  const options = [];
  for (let i = 4; i < need; i++) {
    const ch = c[i];
    if (AS_DIGIT[ch] !== undefined || AS_LETTER[ch] !== undefined || /[a-z]/.test(ch)) options.push(i);
  }
  // The check digits: only digits, an S as a 5 or an 8.
  const checks = [];
  for (const a of CHECK_DIGIT[c[2]] ?? [digit(c[2])])
    for (const b of CHECK_DIGIT[c[3]] ?? [digit(c[3])]) if (a !== null && b !== null) checks.push(a + b);
  for (const check of checks) {
    const fixed = (c.slice(0, 2) + check + c.slice(4)).toUpperCase();
    const changed = (check[0] !== c[2] ? 1 : 0) + (check[1] !== c[3] ? 1 : 0);
    if (ckAccount(c, fixed, options, changed)) return end;
  }
  return null;
}

const CHECK_DIGIT = { S: ['5', '8'], s: ['5', '8'] };

// Whether the IBAN `fixed` (its check digits read back) holds as it is, or with one or two more
// characters of its account read the other way, within the misreads allowed.
function ckAccount(c, fixed, options, changed) {
  if (changed > MOST_MISREAD) return false;
  if (ck.ibanValid(fixed)) return true;
  // Then one or two characters of the account read the other way.
  const swap = (s, i) => s.slice(0, i) + (digit(c[i]) !== c[i] ? digit(c[i]) : letter(c[i])) + s.slice(i + 1);
  for (let a = 0; a < options.length && changed < MOST_MISREAD; a++) {
    const one = swap(fixed, options[a]);
    if (ck.ibanValid(one)) return true;
    for (let b = a + 1; b < options.length && changed + 2 <= MOST_MISREAD; b++)
      if (ck.ibanValid(swap(one, options[b]))) return true;
  }
  return false;
}

// `active`: the countries whose rules apply (IBANs are read in every text).
export function scanMisreadIds(text, active, out) {
  IBAN.lastIndex = 0;
  let m;
  while ((m = IBAN.exec(text)) !== null) {
    const end = readIban(m[0]);
    // The check digits vouch for an IBAN as they do when it is read right: it wins over the
    // phone number a run of its digits may also read as.
    if (end !== null) out.push({ start: m.index, end: m.index + end, type: 'iban', prio: PRIORITY.iban });
  }
  out.sort((a, b) => a.start - b.start);
  const ibans = out.length;
  WORD.lastIndex = 0;
  while ((m = WORD.exec(text)) !== null) {
    const word = m[0].replace(/[ \-]/g, '');
    for (const rule of RULES) {
      if (word.length !== rule.length || !active.has(rule.country)) continue;
      // As written it is the plain rules' to find (or to leave).
      if (rule.valid(word.toUpperCase())) continue;
      if (rule.read(word).some((read) => rule.valid(read))) {
        const start = m.index;
        if (!out.slice(0, ibans).some((f) => f.start < start + m[0].length && start < f.end))
          out.push({ start, end: start + m[0].length, type: rule.type, prio: PRIORITY.misread });
        break;
      }
    }
  }
}
