// @ts-check
// Identifiers that start with a capital letter: IBAN, Spanish NIE and CIF, British
// NINO, Italian codice fiscale and VAT number with its IT prefix, Kenyan KRA PIN,
// Nigerian company numbers. One pass over capitals followed by digits.

import * as ck from './checks.js';
import { PRIORITY } from './priority.js';

// The character before a match is checked by hand: a leading lookbehind would
// slow the scan of every position.
const ALTERNATIVES = [
  // However its groups are cut: each character may follow a blank, a dash or a dot.
  '([A-Z]{2}\\d{2}(?:[ \\-.]?[A-Z0-9]){8,32})',
  '([A-Z]{6}[0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{3}[A-Z])',
  '([XYZ][ \\-]?\\d{7}[ \\-]?[A-Z])',
  '([AP]\\d{9}[A-Z])',
  '([ABCDEFGHJNPQRSUVW][ \\-]?\\d{7}[ \\-]?[0-9A-J])',
  // Its last letter is no abbreviation's first ("RC996460 C.F.").
  '([A-Z]{2}[ \\-]?\\d{2}[ \\-]?\\d{2}[ \\-]?\\d{2}[ \\-]?[A-D](?!\\.[A-Za-z]))',
  '((?:RC|BN)(?:[ \\-.:]|\\. |: |No\\.? ?|N[°º] ?)?\\d{5,8})',
];
const UPPER = new RegExp('(?:' + ALTERNATIVES.join('|') + ')(?![\\w])', 'g');
// The other shapes, tried where an IBAN's shape held no IBAN (the NINO of "JG103759A BCDE"); the
// first group never matches, so the groups keep their numbers.
const NOT_IBAN = new RegExp('(?:' + ['((?!))', ...ALTERNATIVES.slice(1)].join('|') + ')(?![\\w])', 'y');

// Fiscal codes typed in lower case, found from their digits: a scan that starts
// at a digit is far cheaper than one that starts at every letter.
const CF_LOWER = /\d\d[a-ehlmprst]\d\d[a-z]\d\d\d[a-z]/g;

export function scanLowerFiscalCodes(text, out) {
  CF_LOWER.lastIndex = 0;
  let m;
  while ((m = CF_LOWER.exec(text)) !== null) {
    const start = m.index - 6;
    const end = m.index + m[0].length;
    if (start < 0 || !/^[a-z]{6}$/.test(text.slice(start, m.index))) continue;
    if ((start > 0 && blocked(text.charCodeAt(start - 1))) || isAlnum(text.charCodeAt(end))) continue;
    if (ck.cfValid(text.slice(start, end).toUpperCase())) {
      out.push({ start, end, type: 'codice_fiscale_it', prio: PRIORITY.strong });
    }
  }
}

// IBANs typed in lower case.
const IBAN_LOWER = /[a-z][a-z]\d\d(?:[ \-.]?[a-z0-9]){8,32}(?![a-z0-9])/g;

export function scanLowerIbans(text, out) {
  IBAN_LOWER.lastIndex = 0;
  let m;
  while ((m = IBAN_LOWER.exec(text)) !== null) {
    const start = m.index;
    if (start > 0 && blocked(text.charCodeAt(start - 1))) continue;
    const v = m[0];
    if (!/[a-z]/.test(v.slice(2)) && !/^[a-z]{2}\d\d[ \-]/.test(v) && v.length < 16) continue;
    const iban = ibanAt(v);
    if (iban !== null) out.push({ start, end: start + iban.length, type: 'iban', prio: PRIORITY.iban });
  }
}

export function scanLetters(text, active, out) {
  UPPER.lastIndex = 0;
  let m;
  while ((m = UPPER.exec(text)) !== null) {
    const start = m.index;
    if (start > 0 && blocked(text.charCodeAt(start - 1))) continue;
    let type = null;
    let prio = PRIORITY.strong;
    if (m[1] !== undefined) {
      const iban = ibanAt(m[0]);
      if (iban !== null) {
        out.push({ start, end: start + iban.length, type: 'iban', prio: PRIORITY.iban });
        UPPER.lastIndex = start + iban.length;
        continue;
      }
      const c = ck.compact(m[0]);
      // An Italian VAT number with its country: IT and eleven digits, perhaps more groups after.
      const vat = active.has('IT') && /^IT\d{11}/.test(c) ? firstGroups(m[0], 13) : null;
      if (vat !== null && /^IT\d{11}$/.test(ck.compact(vat)) && ck.pivaValid(c.slice(2, 13))) {
        out.push({ start, end: start + vat.length, type: 'partita_iva_it', prio });
        UPPER.lastIndex = start + vat.length;
        continue;
      }
      // No IBAN: the place may hold another identifier, and the groups taken may hide one.
      UPPER.lastIndex = start + 1;
      NOT_IBAN.lastIndex = start;
      const other = NOT_IBAN.exec(text);
      if (other === null) continue;
      m = other;
      UPPER.lastIndex = start + m[0].length;
    }
    const s = m[0];
    const c = ck.compact(s);
    if (m[2] !== undefined) {
      if (active.has('IT') && ck.cfValid(c)) type = 'codice_fiscale_it';
    } else if (m[3] !== undefined) {
      if (active.has('ES') && ck.nieValid(c)) type = 'nie';
    } else if (m[4] !== undefined) {
      if (active.has('KE')) type = 'kra_pin_ke';
    } else if (m[5] !== undefined) {
      if (active.has('ES') && ck.cifValid(c)) type = 'cif';
    } else if (m[6] !== undefined) {
      if (active.has('GB') && ck.ninoValid(c)) type = 'nino_uk';
    } else if (m[7] !== undefined) {
      if (active.has('NG')) type = 'company_reg_ng';
    }
    if (type) out.push({ start, end: start + s.length, type, prio });
  }
}

// The IBAN that `s`, an IBAN's shape, starts with: all of it, or where more groups follow it,
// the cut where the compact form has the country's IBAN length (the only one that can be
// valid). Grouped otherwise than in fours, a group of letters alone after digits of the account
// is a word that follows the value ("IT41028580144 BVN 22729861708"), not the bank's letters
// that open it (GB82 WE ST 1234 …).
function ibanAt(s) {
  const t = ck.ibanValid(ck.compact(s)) ? s : shorterIban(s);
  if (t === null) return null;
  const groups = t.split(/[ .-]/);
  if (groups.every((g, k) => (k === groups.length - 1 ? g.length <= 4 : g.length === 4))) return t;
  let before = '';
  for (const g of groups) {
    if (/^[A-Za-z]+$/.test(g) && /\d/.test(before.slice(4))) return null;
    before += g;
  }
  return t;
}

function shorterIban(s) {
  const need = ck.IBAN_LENGTHS[s.slice(0, 2).toUpperCase()];
  if (!need) return null;
  const t = firstGroups(s, need);
  return t !== null && ck.ibanValid(ck.compact(t)) ? t : null;
}

// The start of `s` that holds its first `count` letters and digits, where a group ends there
// (the cut falls between two groups, not inside one); null otherwise.
function firstGroups(s, count) {
  let have = 0;
  for (let i = 0; i < s.length; i++) {
    if (isAlnum(s.charCodeAt(i))) have++;
    if (have === count) {
      const next = s.charCodeAt(i + 1);
      if (i + 1 < s.length && next !== 32 && next !== 45 && next !== 46) return null;
      return s.slice(0, i + 1);
    }
  }
  return null;
}

function isAlnum(c) {
  return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
}

// Letters, digits, "_", "@", ".", "/", "-" before a capital mean it is inside a
// longer token (a path, an address, a product code).
function blocked(c) {
  return (
    (c >= 48 && c <= 57) ||
    (c >= 65 && c <= 90) ||
    (c >= 97 && c <= 122) ||
    c === 95 ||
    c === 64 ||
    c === 46 ||
    c === 47 ||
    c === 45
  );
}
