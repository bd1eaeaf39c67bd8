// @ts-check
// Surrogates: format-valid fake values that stand in for real identifiers. A
// surrogate passes the same check rule as the value it replaces, keeps its
// visible form (separators, letter case, length, the country prefix of an IBAN
// or a phone number) and never equals it. Credentials get none: a fake key
// would mislead whoever reads the text.

import * as ck from '../detect/checks.js';
import { phoneKind } from '../detect/phone.js';
import { readString } from '../detect/view.js';
import { fakePerson, fakeAddress } from './people.js';

const LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';

function pick(rng, s) {
  return s[Math.floor(rng() * s.length) % s.length];
}

// Short strings are assembled as char codes in a reused array of their exact length, so
// that one costs a single string rather than one per character: a large text makes tens
// of thousands of surrogates on the HTTP thread, and that garbage drives its collections.
// A rare long value gets an array of its own, turned into text in slices the call stack
// can take.
const CODE_ARRAYS = [];
const KEPT = 64;
const SLICE = 4096;

function codeArray(n) {
  return n <= KEPT ? (CODE_ARRAYS[n] ??= new Array(n).fill(0)) : new Array(n).fill(0);
}

function fromCodes(a) {
  if (a.length <= SLICE) return String.fromCharCode.apply(null, a);
  let s = '';
  for (let i = 0; i < a.length; i += SLICE) s += String.fromCharCode.apply(null, a.slice(i, i + SLICE));
  return s;
}

function digits(rng, n) {
  if (n <= 0) return '';
  const out = codeArray(n);
  for (let i = 0; i < n; i++) out[i] = 48 + (Math.floor(rng() * 10) % 10);
  return fromCodes(out);
}

function intIn(rng, lo, hi) {
  return lo + (Math.floor(rng() * (hi - lo + 1)) % (hi - lo + 1));
}

function pad(n, w) {
  return String(n).padStart(w, '0');
}

// Lays a new compact value over the original's visible form: each letter or digit
// of the original takes the next character, in the original's letter case;
// everything else (blanks, dashes, dots, slashes, brackets, "+") stays.
export function reshape(original, fresh) {
  const n = original.length;
  let alnum = 0;
  for (let i = 0; i < n; i++) if (isAlnum(original.charCodeAt(i))) alnum++;
  const taken = Math.min(alnum, fresh.length);
  const out = codeArray(n + fresh.length - taken);
  let k = 0;
  for (let i = 0; i < n; i++) {
    const ch = original.charCodeAt(i);
    if (isAlnum(ch) && k < taken) {
      const c = fresh.charCodeAt(k++);
      out[i] = ch >= 97 && c >= 65 && c <= 90 ? c + 32 : c;
    } else out[i] = ch;
  }
  for (let i = n; k < fresh.length; i++) out[i] = fresh.charCodeAt(k++);
  return fromCodes(out);
}

function isAlnum(c) {
  return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
}

// Each generator takes the original's compact form and returns a new compact form
// of the same length.
const COMPACT = {
  iban(c, rng) {
    const cc = c.slice(0, 2);
    const out = codeArray(c.length - 4);
    for (let i = 4; i < c.length; i++) {
      const ch = c.charCodeAt(i);
      out[i - 4] = ch >= 48 && ch <= 57 ? 48 + (Math.floor(rng() * 10) % 10) : 65 + (Math.floor(rng() * 26) % 26);
    }
    const bban = fromCodes(out);
    return cc + ck.ibanCheck(cc, bban) + bban;
  },
  credit_card(c, rng) {
    // The first four digits name the card scheme and keep the length rules.
    const body = c.slice(0, 4) + digits(rng, c.length - 5);
    return body + ck.luhnCheck(body);
  },
  dni_nif(c, rng) {
    const n = digits(rng, 8);
    return n + ck.dniLetter(n);
  },
  nie(c, rng) {
    const body = c[0] + digits(rng, 7);
    return body + ck.nieLetter(body);
  },
  cif(c, rng) {
    const body = c[0] + digits(rng, 7);
    const { digit, letter } = ck.cifCheck(body);
    return body + (/\d/.test(c[8]) ? digit : letter);
  },
  ssn_us(c, rng) {
    let area;
    do area = intIn(rng, 1, 899);
    while (area === 666);
    return pad(area, 3) + pad(intIn(rng, 1, 99), 2) + pad(intIn(rng, 1, 9999), 4);
  },
  itin_us(c, rng) {
    const groups = [];
    for (let g = 50; g <= 99; g++) if (ck.itinValid('900' + pad(g, 2) + '0000')) groups.push(g);
    return '9' + digits(rng, 2) + pad(groups[intIn(rng, 0, groups.length - 1)], 2) + digits(rng, 4);
  },
  ein_us(c, rng) {
    const list = ck.EIN_PREFIX_LIST;
    return list[intIn(rng, 0, list.length - 1)] + pad(intIn(rng, 1, 9999999), 7);
  },
  nino_uk(c, rng) {
    let p;
    do p = pick(rng, LETTERS) + pick(rng, LETTERS);
    while (!ck.ninoValid(p + '000000A'));
    return p + digits(rng, 6) + pick(rng, 'ABCD');
  },
  nhs_uk(c, rng) {
    for (;;) {
      const body = String(intIn(rng, 4, 7)) + digits(rng, 8);
      const k = ck.nhsCheck(body);
      if (k !== null) return body + k;
    }
  },
  siren_fr(c, rng) {
    const body = String(intIn(rng, 1, 9)) + digits(rng, 7);
    return body + ck.luhnCheck(body);
  },
  siret_fr(c, rng) {
    // The establishment number starts with a company number that is valid itself.
    const siren8 = String(intIn(rng, 1, 9)) + digits(rng, 7);
    const body = siren8 + ck.luhnCheck(siren8) + digits(rng, 4);
    return body + ck.luhnCheck(body);
  },
  nir_fr(c, rng) {
    const sex = '12'.includes(c[0]) ? c[0] : '1';
    const dept = /2[AB]/.test(c.slice(5, 7)) ? c.slice(5, 7) : pad(intIn(rng, 1, 95), 2).replace(/^20$/, '21');
    const body =
      sex +
      pad(intIn(rng, 0, 99), 2) +
      pad(intIn(rng, 1, 12), 2) +
      dept +
      pad(intIn(rng, 1, 990), 3) +
      pad(intIn(rng, 1, 999), 3);
    return body + ck.nirKey(body);
  },
  steuer_id_de(c, rng) {
    for (;;) {
      const body = String(intIn(rng, 1, 9)) + digits(rng, 9);
      if (ck.steuerIdDigitsOk(body)) return body + ck.steuerIdCheck(body);
    }
  },
  steuernummer_de(c, rng) {
    return c[0] + digits(rng, c.length - 1);
  },
  tc_kimlik_tr(c, rng) {
    const body = String(intIn(rng, 1, 9)) + digits(rng, 8);
    return body + ck.tcChecks(body);
  },
  vkn_tr(c, rng) {
    const body = digits(rng, 9);
    return body + ck.vknCheck(body);
  },
  codice_fiscale_it(c, rng) {
    const CONS = 'BCDFGHJKLMNPQRSTVZ';
    let s = '';
    for (let i = 0; i < 6; i++) s += pick(rng, i === 1 || i === 4 ? 'AEIOU' + CONS : CONS);
    const female = Number(c.slice(9, 11).replace(/[LMNPQRSTUV]/g, (x) => String(ck.CF_OMOCODE.indexOf(x)))) > 40;
    let day = intIn(rng, 1, 28) + (female ? 40 : 0);
    s +=
      pad(intIn(rng, 0, 99), 2) +
      pick(rng, 'ABCDEHLMPRST') +
      pad(day, 2) +
      pick(rng, 'ABCDEFGHILM') +
      pad(intIn(rng, 1, 999), 3);
    // Omocode positions of the original stay letters in the surrogate.
    let body = '';
    for (let i = 0; i < 15; i++) {
      const omo = /[A-Z]/.test(c[i]) && /\d/.test(s[i]);
      body += omo ? ck.CF_OMOCODE[Number(s[i])] : s[i];
    }
    return body + ck.cfCheck(body);
  },
  partita_iva_it(c, rng) {
    const body = digits(rng, 7) + pad(intIn(rng, 1, 100), 3);
    return (c.startsWith('IT') ? 'IT' : '') + body + ck.luhnCheck(body);
  },
  sa_id_za(c, rng) {
    let date;
    do date = pad(intIn(rng, 40, 99), 2) + pad(intIn(rng, 1, 12), 2) + pad(intIn(rng, 1, 28), 2);
    while (!ck.validDate(2000 + Number(date.slice(0, 2)), Number(date.slice(2, 4)), Number(date.slice(4, 6))));
    const body = date + digits(rng, 4) + ('012'.includes(c[10]) ? c[10] : '0') + '8';
    return body + ck.luhnCheck(body);
  },
  tax_ref_za(c, rng) {
    const body = ('01239'.includes(c[0]) ? c[0] : '0') + digits(rng, 8);
    return body + ck.luhnCheck(body);
  },
  vat_za(c, rng) {
    const body = '4' + digits(rng, 8);
    return body + ck.luhnCheck(body);
  },
  company_reg_za(c, rng) {
    return String(intIn(rng, 1990, 2023)) + digits(rng, 6) + c.slice(10, 12);
  },
  nin_ng(c, rng) {
    return String(intIn(rng, 1, 9)) + digits(rng, 10);
  },
  bvn_ng(c, rng) {
    return '22' + digits(rng, 9);
  },
  company_reg_ng(c, rng) {
    return c.slice(0, 2) + digits(rng, c.length - 2);
  },
  kra_pin_ke(c, rng) {
    return c[0] + digits(rng, 9) + pick(rng, LETTERS);
  },
  national_id_ke(c, rng) {
    return String(intIn(rng, 1, 3)) + digits(rng, c.length - 1);
  },
};

// Validators the surrogate must pass, on its compact form.
const CHECK = {
  iban: ck.ibanValid,
  credit_card: ck.cardValid,
  dni_nif: ck.dniValid,
  nie: ck.nieValid,
  cif: ck.cifValid,
  ssn_us: ck.ssnValid,
  itin_us: ck.itinValid,
  ein_us: ck.einValid,
  nino_uk: ck.ninoValid,
  nhs_uk: ck.nhsValid,
  siren_fr: ck.sirenValid,
  siret_fr: ck.siretValid,
  nir_fr: ck.nirValid,
  steuer_id_de: ck.steuerIdValid,
  tc_kimlik_tr: ck.tcValid,
  vkn_tr: ck.vknValid,
  codice_fiscale_it: ck.cfValid,
  partita_iva_it: (c) => ck.pivaValid(c.replace(/^IT/, '')),
  sa_id_za: ck.saIdValid,
  tax_ref_za: ck.zaTaxRefValid,
  vat_za: ck.zaVatValid,
};

export const SURROGATE_TYPES = new Set([...Object.keys(COMPACT), 'email', 'phone', 'person', 'address']);

export function makeSurrogate(type, value, rng = Math.random) {
  if (typeof value !== 'string' || value.length === 0) return null;
  if (type === 'email') return differs(value, () => fakeEmail(value, rng));
  if (type === 'phone') return differs(value, () => fakePhone(value, rng));
  if (type === 'person') return differs(value, () => fakePerson(value, rng));
  if (type === 'address') return differs(value, () => fakeAddress(value, rng));
  const gen = COMPACT[type];
  if (!gen) return null;
  const c = ck.compact(value);
  if (c.length === 0) return null;
  const check = CHECK[type];
  return differs(
    value,
    () => {
      const fresh = gen(c, rng);
      if (check && !check(fresh)) return null;
      return reshape(value, fresh);
    },
    c,
  );
}

function differs(value, make, key = ck.compact(value) || value) {
  for (let i = 0; i < 64; i++) {
    const v = make();
    if (v && !compactIs(v, key) && v !== value) return v;
  }
  return null;
}

// Whether s stripped to its letters and digits in upper case (or s itself, when it has
// none) is key, without making that string.
function compactIs(s, key) {
  let k = 0;
  for (let i = 0; i < s.length; i++) {
    let c = s.charCodeAt(i);
    if (!isAlnum(c)) continue;
    if (c >= 97) c -= 32;
    if (k >= key.length || key.charCodeAt(k++) !== c) return false;
  }
  return k === 0 ? s === key : k === key.length;
}

function fakePhone(value, rng) {
  const ds = value.replace(/\D/g, '');
  // Keep the international prefix (or the trunk zero) and the first digit of the
  // number, which says mobile or fixed line; the rest is new.
  let keep;
  const lead = value.trim();
  if (lead.startsWith('+') || lead.startsWith('(+')) {
    keep = countryPrefixLength(ds) + 1;
    if (/\(0\)/.test(value)) keep++;
  } else if (ds.startsWith('00')) keep = 2 + countryPrefixLength(ds.slice(2)) + 1;
  else keep = ds[0] === '0' ? 2 : 1;
  for (let i = 0; i < 32; i++) {
    const fresh = ds.slice(0, keep) + digits(rng, ds.length - keep);
    const v = reshape(value, fresh);
    if (phoneKind(readString(v).trim()) !== null || i === 31) return v;
  }
  return null;
}

function countryPrefixLength(d) {
  const one = ['1', '7'];
  if (one.includes(d[0])) return 1;
  const two = /^(?:2[07]|3[0-469]|4[0-9]|5[1-8]|6[0-6]|8[1246]|9[0-58])/;
  return two.test(d) ? 2 : 3;
}

const FIRST = [
  'alex',
  'maria',
  'jordan',
  'sam',
  'lucia',
  'nora',
  'omar',
  'lena',
  'david',
  'amara',
  'kemal',
  'giulia',
  'pierre',
  'zanele',
  'wanjiru',
  'chidi',
];
const LAST = [
  'garcia',
  'smith',
  'martin',
  'muller',
  'yilmaz',
  'rossi',
  'dlamini',
  'okafor',
  'otieno',
  'bernard',
  'lopez',
  'moreau',
  'schmidt',
  'ferrari',
  'naidoo',
  'kamau',
];
const DOMAINS = ['example.com', 'example.org', 'example.net'];

function fakeEmail(value, rng) {
  // An address in a link may write its "@" as "%40"; the surrogate writes it alike.
  const sign = value.includes('@') ? '@' : '%40';
  const local = value.slice(0, value.lastIndexOf(sign));
  const sep = /[._\-]/.exec(local)?.[0];
  let fresh = sep ? pick(rng, FIRST) + sep + pick(rng, LAST) : pick(rng, FIRST) + pick(rng, LAST);
  if (/\d/.test(local)) fresh += digits(rng, Math.min(4, (local.match(/\d/g) || []).length));
  const upper = local === local.toUpperCase() && /[A-Z]/.test(local);
  const domain = pick(rng, DOMAINS);
  const out = fresh + sign + domain;
  return upper ? out.toUpperCase() : out;
}
