// Invariants of detection on generated input, with fixed seeds: a valid identifier is masked
// however it is written, and what a text masks it masks again inside a text of any length.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import fc from 'fast-check';
import { GEN, makeRng } from '../bench/quality/values.mjs';
import { buildCorpus } from '../bench/quality/corpus.mjs';
import * as ck from '../src/detect/checks.js';
import { COUNTRY_TYPES, UNIVERSAL_TYPES, detect } from '../src/detect/index.js';
import { detectPiece, joinPieces, pieceTask, planPieces, tablesOf } from '../src/detect/pieces.js';
import { engine } from '../src/engine.js';
import { Mapping } from '../src/mappings/mapping.js';
import { LARGE_TEXT } from '../src/masking/large.js';
import { maskText } from '../src/masking/mask.js';
import { parsePolicy } from '../src/masking/policy.js';
import { makeSurrogate } from '../src/surrogate/index.js';

const SEED = 20260611;
const SPACES = [' ', '\u00a0', '\u202f', '\u2009', '\u2007', '\u2002', '\u3000'];
const DASHES = ['-', '\u2010', '\u2011', '\u2012', '\u2013', '\u2212'];
const INVISIBLE = ['\u00ad', '\u200b', '\u200c', '\u200d', '\u2060', '\ufeff'];
const SHOWS_NOTHING = /[\u00ad\u200b-\u200d\u2060\ufeff]/g;

// Each type in a sentence that names it, as its keyword rules need.
const SAID = {
  email: 'Write to {v} today.',
  iban: 'Pay to IBAN {v} by Friday.',
  phone: 'Call me on {v} after six.',
  credit_card: 'Card {v}, expiry 12/27.',
  dni_nif: 'DNI {v}',
  nie: 'NIE {v}',
  cif: 'CIF {v}',
  ssn_us: 'SSN {v}',
  itin_us: 'ITIN {v}',
  ein_us: 'EIN {v}',
  nino_uk: 'NI number {v}',
  nhs_uk: 'NHS number {v}',
  siren_fr: 'SIREN {v}',
  siret_fr: 'SIRET {v}',
  nir_fr: 'n° sécu {v}',
  steuer_id_de: 'Steuer-ID {v}',
  steuernummer_de: 'Steuernummer {v}',
  tc_kimlik_tr: 'TC Kimlik No: {v}',
  vkn_tr: 'VKN {v}',
  codice_fiscale_it: 'C.F. {v}',
  partita_iva_it: 'P.IVA {v}',
  sa_id_za: 'ID number {v}',
  tax_ref_za: 'SARS tax reference {v}',
  vat_za: 'VAT no {v}',
  company_reg_za: 'Registration number: {v}',
  nin_ng: 'NIN: {v}',
  bvn_ng: 'BVN {v}',
  company_reg_ng: 'registered as {v} in Lagos',
  kra_pin_ke: 'KRA PIN {v}',
  national_id_ke: 'National ID No. {v}',
};
const TYPES = [...UNIVERSAL_TYPES, ...Object.values(COUNTRY_TYPES).flat()];
// Formats whose groups may be parted by dots.
const DOTTED = new Set(['iban', 'credit_card', 'ssn_us', 'itin_us', 'nhs_uk']);

// The generator's value of `type` written another way: each blank as any space, each hyphen as
// any dash, dots for all where the format takes them, a card's or an IBAN's characters grouped
// anew, and characters that show nothing put inside.
function rewrite(type, value, w) {
  let v = value;
  if (w.regroup && type === 'credit_card') v = regroup(ck.digitsOf(v), w.sizes, w.sep);
  else if (w.regroup && type === 'iban') {
    const c = v.replace(/[^0-9A-Za-z]/g, '');
    v = c.slice(0, 4) + w.sep + regroup(c.slice(4), w.sizes, w.sep);
  } else if (w.dots && DOTTED.has(type) && /^[0-9A-Za-z]+(?:[ -][0-9A-Za-z]+)+$/.test(v)) {
    if (type !== 'credit_card' || /^\d{4}[ -]/.test(v)) v = v.replace(/[ -]/g, '.');
  }
  let k = 0;
  v = v.replace(/[ -]/g, (c) => {
    const list = c === ' ' ? SPACES : DASHES;
    return list[w.picks[k++ % w.picks.length] % list.length];
  });
  const chars = [...v];
  for (const { at, ch } of w.invisible) chars.splice(1 + (at % (chars.length - 1)), 0, ch);
  return chars.join('');
}

// A card's digits in groups of two to six, as writers part them: one group of four or more, two
// where pairs stand inside, a last odd digit allowed; dotted, as printed, from a group of four
// and in groups of three or more.
function regroup(s, sizes, sep) {
  const out = [];
  let k = 0;
  for (const n of sizes) {
    if (k >= s.length) break;
    out.push(s.slice(k, k + n));
    k += n;
  }
  if (k < s.length) out.push(s.slice(k));
  return out.join(sep);
}

function cardGroupingOk(groups, sep) {
  if (sep === '.') return groups[0].length === 4 && groups.every((g) => g.length >= 3);
  const inner = groups.slice(0, -1);
  const long = groups.filter((g) => g.length >= 4).length;
  const short = inner.some((g) => g.length <= 2);
  return groups.length <= 8 && !inner.slice(1).some((g) => g.length === 1) && (long >= 2 || (long === 1 && !short));
}

const writing = fc.record({
  regroup: fc.boolean(),
  sizes: fc.array(fc.integer({ min: 2, max: 6 }), { minLength: 2, maxLength: 8 }),
  sep: fc.constantFrom(' ', '-', '.'),
  dots: fc.boolean(),
  picks: fc.array(fc.nat(), { minLength: 1, maxLength: 8 }),
  invisible: fc.array(fc.record({ at: fc.nat(), ch: fc.constantFrom(...INVISIBLE) }), { maxLength: 3 }),
});

const seeded = (seed) => {
  let s = seed;
  return () => (s = (s * 16807) % 2147483647) / 2147483647;
};

function maskAndRestore(text, policy) {
  const mapping = new Mapping('m', 0);
  const masked = maskText({
    text,
    found: engine.detect(text, {}),
    mapping,
    policy: parsePolicy(policy),
    surrogates: { makeSurrogate, rng: seeded(11) },
    rules: { isCredential: engine.isCredential, personPseudo: false, linkage: false },
  });
  return { masked: masked.text, restored: mapping.restore(masked.text).text };
}

describe('properties of detection', () => {
  test('a valid identifier of any type, however separated and grouped, is masked and restores exactly', () => {
    fc.assert(
      fc.property(fc.constantFrom(...TYPES), fc.integer({ min: 1 }), writing, (type, seed, w) => {
        const value = GEN[type](makeRng(seed), 'en');
        const written = rewrite(type, value, w);
        if (w.regroup && type === 'credit_card')
          fc.pre(cardGroupingOk(written.replace(SHOWS_NOTHING, '').split(/\D/), w.sep));
        const [before, after] = SAID[type].split('{v}');
        const text = before + written + after;
        const spans = detect(text, { mentions: true }).filter((s) => s.type === type);
        assert.deepEqual(
          spans.map((s) => text.slice(s.start, s.end)),
          [written],
          `${type}: ${JSON.stringify(text)}`,
        );
        for (const policy of [{ default: 'REDACT' }, { default: 'PSEUDO' }]) {
          const { masked, restored } = maskAndRestore(text, policy);
          assert.ok(!masked.includes(written), JSON.stringify(masked));
          assert.equal(restored, text);
        }
      }),
      { seed: SEED, numRuns: 400 },
    );
  });

  // Documents of the quality corpus with names written in full and mentioned again, some blanks
  // written as no-break spaces and soft hyphens inside words, then padded with prose before and
  // after past the length from which a text is detected in pieces.
  const corpus = buildCorpus(SEED, 1).map((d) => d.text);
  const PEOPLE = [
    ['Kagiso Mbeleqwane', 'Mbeleqwane'],
    ['Lucía Ferrández', 'Lucía'],
    ['Mamadou Diallo', 'Mamadou'],
    ['Tariq Haddad', 'Tariq'],
  ];
  const PROSE = [
    'the committee met to review the quarterly figures and agreed to wait for more data.',
    'al final de la reunión se acordó revisar el presupuesto antes del viernes.',
    'die ergebnisse der umfrage zeigen, dass die meisten kunden zufrieden sind.',
    "le rapport souligne l'importance de la formation continue.",
  ];

  function document(picks, people, odd) {
    const parts = [];
    picks.forEach((p, k) => {
      parts.push(corpus[p % corpus.length]);
      const [full, mention] = PEOPLE[people[k % people.length] % PEOPLE.length];
      parts.push(k % 2 ? `${mention} presentó el informe.` : `Minutes taken by ${full}.`);
      parts.push(`Later ${mention} confirmed the figures.`);
    });
    let text = parts.join('\n');
    for (const at of odd) {
      const k = at % text.length;
      if (text[k] === ' ') text = `${text.slice(0, k)}\u00a0${text.slice(k + 1)}`;
      else if (/\p{Ll}/u.test(text[k]) && /\p{Ll}/u.test(text[k + 1] ?? ''))
        text = `${text.slice(0, k + 1)}\u00ad${text.slice(k + 1)}`;
    }
    return text;
  }

  function padding(length, from) {
    const lines = [];
    let size = 0;
    for (let i = from; size < length; i++) {
      const line = PROSE[i % PROSE.length];
      lines.push(line);
      size += line.length + 1;
    }
    return lines.join('\n');
  }

  // Detects a large text cut into pieces of about `pieceMin` characters, each read in this thread
  // as a worker reads it, and joined as the service joins them.
  function detectInPieces(text, pieceMin) {
    const tables = tablesOf(text);
    const tasks = planPieces(text, Math.ceil(text.length / pieceMin), pieceMin).map((p) => pieceTask(text, p, tables));
    return joinPieces(
      tasks,
      tasks.map((t) => detectPiece({ ...t, countries: null })),
    );
  }

  test('what a text masks is masked again when the text is padded past the length of a large text', () => {
    fc.assert(
      fc.property(
        fc.array(fc.nat(), { minLength: 1, maxLength: 6 }),
        fc.array(fc.nat(), { minLength: 1, maxLength: 3 }),
        fc.array(fc.nat(), { maxLength: 40 }),
        fc.nat({ max: LARGE_TEXT }),
        fc.integer({ min: 1024, max: 32 * 1024 }),
        (picks, people, odd, lead, pieceMin) => {
          const doc = document(picks, people, odd);
          const before = `${padding(lead, lead)}\n\n`;
          const text = `${before}${doc}\n\n${padding(LARGE_TEXT + 1 - before.length - doc.length, 1)}`;
          assert.ok(text.length > LARGE_TEXT);
          const key = (offset) => (s) => `${s.type} ${s.start + offset} ${s.end + offset}`;
          const large = new Set(detectInPieces(text, pieceMin).map(key(0)));
          const missed = detect(doc, { mentions: true })
            .map(key(before.length))
            .filter((k) => !large.has(k));
          assert.deepEqual(missed, []);
        },
      ),
      { seed: SEED, numRuns: 200 },
    );
  });
});
