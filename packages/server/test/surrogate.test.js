import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeSurrogate, SURROGATE_TYPES, reshape } from '../src/surrogate/index.js';
import { detect, SECRET_TYPES } from '../src/detect/index.js';

function seeded(seed) {
  let x = seed >>> 0 || 1;
  return () => {
    // xorshift32: fixed sequence for a fixed seed
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    return x / 4294967296;
  };
}

// [type, value in a sentence that names it]: the surrogate must be found again
// as the same type in the same sentence, so it passes the same check rule.
const CASES = [
  ['email', 'Mail: Maria.Lopez@correo.es.', 'Maria.Lopez@correo.es'],
  ['iban', 'IBAN ES91 2100 0418 4502 0005 1332.', 'ES91 2100 0418 4502 0005 1332'],
  ['iban', 'IBAN GB82WEST12345698765432', 'GB82WEST12345698765432'],
  ['iban', 'IBAN IT60 X054 2811 1010 0000 0123 456', 'IT60 X054 2811 1010 0000 0123 456'],
  ['phone', 'call +34 612 345 678 now', '+34 612 345 678'],
  ['phone', 'office (212) 555-0198', '(212) 555-0198'],
  ['phone', 'Tel: +44 (0)20 7946 0958', '+44 (0)20 7946 0958'],
  ['phone', 'tel. 06.12.34.56.78', '06.12.34.56.78'],
  ['dni_nif', 'DNI 12345678-Z', '12345678-Z'],
  ['nie', 'NIE Y-1234567-X', 'Y-1234567-X'],
  ['cif', 'CIF B12345674', 'B12345674'],
  ['cif', 'CIF Q2826000H', 'Q2826000H'],
  ['ssn_us', 'SSN 536-90-4399', '536-90-4399'],
  ['itin_us', 'ITIN 912-70-1234', '912-70-1234'],
  ['ein_us', 'EIN 12-3456789', '12-3456789'],
  ['nino_uk', 'NINO AB 12 34 56 C', 'AB 12 34 56 C'],
  ['nhs_uk', 'NHS 943 476 5919', '943 476 5919'],
  ['siren_fr', 'SIREN 732 829 320', '732 829 320'],
  ['siret_fr', 'SIRET 732 829 320 00074', '732 829 320 00074'],
  ['nir_fr', 'NIR 2 55 08 14 168 025 38', '2 55 08 14 168 025 38'],
  ['nir_fr', 'NIR 185062A12345649', '185062A12345649'],
  ['steuer_id_de', 'Steuer-ID 86 095 742 719', '86 095 742 719'],
  ['steuernummer_de', 'Steuernummer 181/815/08155', '181/815/08155'],
  ['tc_kimlik_tr', 'TC 10000000146', '10000000146'],
  ['vkn_tr', 'VKN 4571238900', '4571238900'],
  ['codice_fiscale_it', 'CF RSSMRA85T10A562S', 'RSSMRA85T10A562S'],
  ['codice_fiscale_it', 'CF RSSMRA85T10A56NH', 'RSSMRA85T10A56NH'],
  ['partita_iva_it', 'P.IVA 07643520567', '07643520567'],
  ['partita_iva_it', 'VAT IT07643520567', 'IT07643520567'],
  ['sa_id_za', 'ID 8001015009087', '8001015009087'],
  ['tax_ref_za', 'SARS tax reference 0123456782', '0123456782'],
  ['vat_za', 'VAT no 4123456784', '4123456784'],
  ['company_reg_za', 'Reg 2012/123456/07', '2012/123456/07'],
  ['nin_ng', 'NIN: 12345678901', '12345678901'],
  ['bvn_ng', 'BVN 22123456789', '22123456789'],
  ['company_reg_ng', 'RC 123456', 'RC 123456'],
  ['kra_pin_ke', 'KRA PIN A123456789B', 'A123456789B'],
  ['national_id_ke', 'National ID No. 23456789', '23456789'],
  ['credit_card', 'card 4111-1111-1111-1111', '4111-1111-1111-1111'],
];

function shape(s) {
  return s.replace(/[0-9]/g, '9').replace(/[A-Z]/g, 'A').replace(/[a-z]/g, 'a');
}

test('surrogates pass the same check rule, keep the visible form and differ', () => {
  const rng = seeded(20240501);
  for (const [type, sentence, value] of CASES) {
    for (let round = 0; round < 25; round++) {
      const fake = makeSurrogate(type, value, rng);
      assert.ok(fake, `${type}: no surrogate`);
      assert.notEqual(fake, value, type);
      const text = sentence.replace(value, fake);
      const spans = detect(text).map((s) => [s.type, text.slice(s.start, s.end)]);
      assert.deepEqual(spans, [[type, fake]], `${type}: ${fake}`);
      if (type === 'email') continue;
      if (type === 'phone' || type === 'iban') {
        // Same separators and length, same country prefix.
        assert.equal(fake.length, value.length, `${type}: ${fake}`);
        assert.equal(fake.replace(/[0-9A-Za-z]/g, ''), value.replace(/[0-9A-Za-z]/g, ''));
        assert.equal(fake.slice(0, 2), value.slice(0, 2));
      } else if (type !== 'codice_fiscale_it') {
        assert.equal(shape(fake), shape(value), `${type}: ${fake}`);
      }
    }
  }
});

test('every generator type is covered and a fixed seed gives a fixed surrogate', () => {
  const covered = new Set(CASES.map(([t]) => t));
  for (const t of SURROGATE_TYPES) if (t !== 'person' && t !== 'address') assert.ok(covered.has(t), t);
  assert.equal(makeSurrogate('dni_nif', '12345678Z', seeded(7)), makeSurrogate('dni_nif', '12345678Z', seeded(7)));
});

test('credentials and unknown types get no surrogate', () => {
  for (const t of SECRET_TYPES) assert.equal(makeSurrogate(t, 'sk-proj-abcdefghijklmnopqrstuv', seeded(1)), null);
  assert.equal(makeSurrogate('organization', 'Acme', seeded(1)), null);
  assert.equal(makeSurrogate('iban', '', seeded(1)), null);
});

test('letter case is kept', () => {
  const fake = makeSurrogate('iban', 'gb82 west 1234 5698 7654 32', seeded(3));
  assert.match(fake, /^gb\d\d [a-z]{4} \d{4} \d{4} \d{4} \d\d$/);
  assert.match(makeSurrogate('email', 'JOHN.SMITH@ACME.COM', seeded(3)), /^[A-Z]+\.[A-Z]+@EXAMPLE\.(COM|ORG|NET)$/);
  assert.equal(reshape('12.345.678-z', '87654321X'), '87.654.321-x');
});

test('reshape: every separator stays, each new character is used once, extras go at the end', () => {
  for (const [original, fresh, want] of [
    ['AB-12', 'XY3456', 'XY-3456'],
    ['ab-12', 'XY', 'xy-12'],
    ['+34 \u{1F600} 612', '99123', '+99 \u{1F600} 123'],
    ['ñ1-b', '2C', 'ñ2-c'],
    ['', 'AB', 'AB'],
    ['1-'.repeat(5000), 'X', 'X-' + '1-'.repeat(4999)],
  ])
    assert.equal(reshape(original, fresh), want, original);
});

test('person names and addresses: plausible, same number of parts, never the original', () => {
  const rng = seeded(99);
  const names = ['Juan Pérez García', 'Ayşe Yılmaz', 'JOHN SMITH', 'Dr. Hans Müller', 'Wanjiku Kamau'];
  for (const n of names) {
    const fake = makeSurrogate('person', n, rng);
    assert.notEqual(fake, n);
    assert.equal(fake.split(/\s+/).length, n.split(/\s+/).length, fake);
    if (n === n.toUpperCase()) assert.equal(fake, fake.toUpperCase());
  }
  assert.match(makeSurrogate('person', 'Dr. Hans Müller', rng), /^Dr\. /);
  // No word of the real name survives, whatever the draw.
  for (let i = 0; i < 200; i++) {
    const fake = makeSurrogate('person', 'Chinedu Okafor', rng);
    assert.ok(!/Chinedu|Okafor/.test(fake), fake);
    const words = makeSurrogate('person', 'María José García López', rng).split(' ');
    assert.equal(new Set(words).size, words.length);
  }
  const addr = makeSurrogate('address', 'Calle Mayor 5, 28013 Madrid', rng);
  assert.match(addr, /^(Calle|Avenida|Plaza|Paseo) .+, \d{5} \p{L}+$/u);
  assert.notEqual(makeSurrogate('address', '10 Downing Street', rng), '10 Downing Street');
});
