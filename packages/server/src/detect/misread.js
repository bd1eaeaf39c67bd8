// @ts-check
// Identifiers ending in a check letter, as a text recognizer reads them: Z comes out as 2, O as
// 0, I as 1, S as 5, B as 8, and back. In text read from an image, a word of the identifier's
// length whose characters can only be those confusions of its shape is read as that identifier
// when its check character then holds: the check is what tells "123456782" (a DNI whose Z was
// read as 2) from any nine digits. Typed text never comes here, so a typed nine-digit number
// (a Spanish phone) is never taken for an identifier this way.

import * as ck from './checks.js';
import { PRIORITY } from './priority.js';

// Words of letters and digits, with one blank or hyphen allowed before the last character
// (12345678-Z); the scan starts only where a digit or a confusable letter is.
const WORD = /(?<![\p{L}\p{N}_@.\/\-])[0-9A-Za-z]{8,15}(?:[ \-]?[0-9A-Za-z])(?![\p{L}\p{N}_@])/gu;

const AS_DIGIT = { O: '0', o: '0', I: '1', l: '1', Z: '2', z: '2', S: '5', s: '5', B: '8' };
const AS_LETTER = { 0: 'O', 1: 'I', 2: 'Z', 5: 'S', 8: 'B' };

// A character as a digit where the shape wants one, or null.
function digit(ch) {
  if (ch >= '0' && ch <= '9') return ch;
  return AS_DIGIT[ch] ?? null;
}

// A character as a capital where the shape wants a letter, or null.
function letter(ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return ch.toUpperCase();
  return AS_LETTER[ch] ?? null;
}

// A recognizer that gets more than this many characters of one word wrong reads it too badly
// for the word to be trusted as anything.
const MOST_MISREAD = 2;

// The word read to `shape` ('d' a digit, 'L' a letter), or null when it cannot be, or only
// with more than a couple of characters read otherwise.
function readAs(word, shape) {
  let out = '';
  let changed = 0;
  for (let i = 0; i < shape.length; i++) {
    const ch = word[i];
    const got = shape[i] === 'd' ? digit(ch) : letter(ch);
    if (got === null) return null;
    if (got !== ch.toUpperCase() && ++changed > MOST_MISREAD) return null;
    out += got;
  }
  return out;
}

// Each rule: the countries it belongs to, its length, and the readings to try on the compact
// word; the first whose check holds names the type.
const RULES = [
  {
    type: 'dni_nif',
    country: 'ES',
    length: 9,
    read: (w) => [readAs(w, 'ddddddddL')],
    valid: ck.dniValid,
  },
  {
    type: 'nie',
    country: 'ES',
    length: 9,
    read: (w) => [readAs(w, 'LdddddddL')],
    valid: ck.nieValid,
  },
  {
    type: 'cif',
    country: 'ES',
    length: 9,
    read: (w) => [readAs(w, 'Ldddddddd'), readAs(w, 'LdddddddL')],
    valid: ck.cifValid,
  },
  {
    type: 'codice_fiscale_it',
    country: 'IT',
    length: 16,
    read: (w) => [readAs(w, 'LLLLLLddLddLdddL')],
    valid: ck.cfValid,
  },
];

// `active`: the countries whose rules apply.
export function scanMisreadIds(text, active, out) {
  WORD.lastIndex = 0;
  let m;
  while ((m = WORD.exec(text)) !== null) {
    const word = m[0].replace(/[ \-]/g, '');
    for (const rule of RULES) {
      if (word.length !== rule.length || !active.has(rule.country)) continue;
      // As written it is the plain rules' to find (or to leave).
      if (rule.valid(word.toUpperCase())) continue;
      if (rule.read(word).some((read) => read !== null && rule.valid(read))) {
        out.push({ start: m.index, end: m.index + m[0].length, type: rule.type, prio: PRIORITY.misread });
        break;
      }
    }
  }
}
