// Pattern detection: finds structured identifiers and credentials in a text and
// returns them as UTF-16 spans, sorted and without overlaps.
//
// Each family runs as one pass over the text, and only when a cheap test says it
// can match at all (no "@", no e-mail scan; no digit, no number scan), so a
// megabyte of prose costs a handful of regex scans.

import { scanEmails } from './email.js';
import { scanNumbers } from './numbers.js';
import { scanLetters, scanLowerFiscalCodes, scanLowerIbans } from './letters.js';
import { scanSecrets, SECRET_TYPES } from './secrets.js';
import { Context } from './context.js';

export { SECRET_TYPES };

export const COUNTRIES = ['ES', 'US', 'GB', 'FR', 'DE', 'TR', 'IT', 'ZA', 'NG', 'KE'];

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

export function activeCountries(countries) {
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
const HAS_UPPER_DIGIT = /[A-Z][ \-]?\d/;

export function detect(text, options = {}) {
  if (typeof text !== 'string' || text.length === 0) return [];
  const active = activeCountries(options.countries);
  const found = [];
  const hasDigit = HAS_DIGIT.test(text);
  scanSecrets(text, found);
  if (text.includes('@')) scanEmails(text, found);
  if (hasDigit) {
    if (HAS_UPPER_DIGIT.test(text)) scanLetters(text, active, found);
    if (active.has('IT')) scanLowerFiscalCodes(text, found);
    scanLowerIbans(text, found);
    scanNumbers(text, active, found, new Context(text));
  }
  return resolve(found);
}

// Overlaps are settled within each cluster of overlapping findings: the higher
// priority wins, then the longer span, then the earlier one.
function resolve(found) {
  found.sort((a, b) => a.start - b.start || b.end - a.end);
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
    else {
      const ranked = found.slice(i, j).sort((a, b) => b.prio - a.prio || b.end - b.start - (a.end - a.start) || a.start - b.start);
      const kept = [];
      for (const f of ranked) if (!kept.some((k) => f.start < k.end && k.start < f.end)) kept.push(f);
      kept.sort((a, b) => a.start - b.start);
      for (const f of kept) result.push(span(f));
    }
    i = j;
  }
  return result;
}

function span(f) {
  return { start: f.start, end: f.end, type: f.type, source: 'regex' };
}
