import { test } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { Worker } from 'node:worker_threads';
import { detect, SECRET_TYPES, COUNTRY_TYPES, UNIVERSAL_TYPES } from '../src/detect/index.js';
import { engine } from '../src/engine.js';
import { warmUp } from '../src/warm.js';

// The identifier rules alone: names and addresses have tables of their own.
function found(text, countries = null) {
  return detect(text, { countries, names: false }).map((s) => [s.type, text.slice(s.start, s.end)]);
}

// [type, text around the value, the value, the same text with the value's check
// part broken (or null when the type has no check rule)]
const TABLE = [
  ['email', 'write to maria.lopez@correo.es today', 'maria.lopez@correo.es', null],
  ['email', 'schreiben Sie an jürgen.müller@münchen-firma.de.', 'jürgen.müller@münchen-firma.de', null],
  ['email', 'email:abc@example.com', 'abc@example.com', null],
  ['email', 'Write to [our office](mailto:office@example.com).', 'office@example.com', null],
  [
    'iban',
    'IBAN ES91 2100 0418 4502 0005 1332.',
    'ES91 2100 0418 4502 0005 1332',
    'IBAN ES92 2100 0418 4502 0005 1332.',
  ],
  ['iban', 'pay to GB82WEST12345698765432 now', 'GB82WEST12345698765432', 'pay to GB83WEST12345698765432 now'],
  ['iban', 'Konto DE89 3704 0044 0532 0130 00', 'DE89 3704 0044 0532 0130 00', 'Konto DE89 3704 0044 0532 0130 01'],
  ['iban', 'IT60 X054 2811 1010 0000 0123 456 grazie', 'IT60 X054 2811 1010 0000 0123 456', null],
  [
    'iban',
    'cuenta es91 2100 0418 4502 0005 1332',
    'es91 2100 0418 4502 0005 1332',
    'cuenta es91 2100 0418 4502 0005 1333',
  ],
  ['credit_card', 'card 4111 1111 1111 1111 exp 12/27', '4111 1111 1111 1111', 'card 4111 1111 1111 1112 exp 12/27'],
  ['credit_card', 'amex 3782-822463-10005', '3782-822463-10005', 'amex 3782-822463-10006'],
  ['credit_card', 'mc 5555555555554444;', '5555555555554444', 'mc 5555555555554445;'],
  ['credit_card', 'card 4111 111111111111 exp', '4111 111111111111', 'card 4111 111111111112 exp'],
  ['credit_card', 'Visa: 4111 1111 11111111.', '4111 1111 11111111', 'Visa: 4111 1111 11111112.'],
  ['credit_card', 'mc 55555555-55554444', '55555555-55554444', 'mc 55555555-55554445'],
  ['phone', 'call +34 612 345 678 please', '+34 612 345 678', 'call +34 612 345 please'],
  ['phone', 'office (212) 555-0198 ext', '(212) 555-0198', null],
  ['phone', 'ring 020 7946 0958 now', '020 7946 0958', null],
  ['phone', 'tel. 06 12 34 56 78', '06 12 34 56 78', null],
  ['phone', 'Tel: +44 (0)20 7946 0958', '+44 (0)20 7946 0958', null],
  ['phone', 'Handy 0171 2345678', '0171 2345678', null],
  ['phone', 'cep: 0532 123 45 67', '0532 123 45 67', null],
  ['phone', 'cell 333 123 4567', '333 123 4567', null],
  ['phone', 'WhatsApp +254 712 345 678', '+254 712 345 678', null],
  ['phone', 'Mobile: 0803 123 4567', '0803 123 4567', null],
  ['phone', 'Telefon: +49 30 12345678', '+49 30 12345678', null],
  ['phone', 'móvil 612345678', '612345678', 'pedido 612345678'],
  ['phone', 'fijo 91 123 45 67', '91 123 45 67', null],
  ['phone', 'Paris +33 (0)1 23 45 67 89', '+33 (0)1 23 45 67 89', null],
  ['phone', 'Berlin 030 / 123 456 78', '030 / 123 456 78', null],
  ['phone', 'Tel 0 (532) 123 45 67', '0 (532) 123 45 67', null],
  ['phone', 'Tel: 0 532 123 45 67', '0 532 123 45 67', null],
  ['phone', 'Call 234-803-123-4567 today', '234-803-123-4567', 'Ref 234-803-123-4567 today'],
  ['phone', 'tel: 612.345.678', '612.345.678', 'total: 612.345.678'],
  ['dni_nif', 'DNI 12345678Z', '12345678Z', 'DNI 12345678A'],
  ['dni_nif', 'NIF: 12.345.678-Z', '12.345.678-Z', 'NIF: 12.345.678-B'],
  ['nie', 'NIE X1234567L', 'X1234567L', 'NIE X1234567A'],
  ['cif', 'CIF B12345674 S.L.', 'B12345674', 'CIF B12345675 S.L.'],
  ['ssn_us', 'SSN 536-90-4399', '536-90-4399', 'SSN 000-90-4399'],
  ['ssn_us', 'social security number 536904399', '536904399', 'reference 536904399'],
  ['itin_us', 'ITIN 912-70-1234', '912-70-1234', 'ITIN 912-89-1234'],
  ['ein_us', 'EIN 12-3456789', '12-3456789', 'EIN 07-3456789'],
  ['nino_uk', 'NI number AB 12 34 56 C', 'AB 12 34 56 C', 'NI number BG 12 34 56 C'],
  ['nino_uk', 'nino: JG103759A', 'JG103759A', 'nino: JG103759E'],
  ['nhs_uk', 'NHS 943 476 5919', '943 476 5919', 'NHS 943 476 5918'],
  ['siren_fr', 'SIREN 732 829 320', '732 829 320', 'SIREN 732 829 321'],
  ['siret_fr', 'SIRET 732 829 320 00074', '732 829 320 00074', 'SIRET 732 829 320 00075'],
  ['siret_fr', 'SIRET : 35600000049837 (La Poste)', '35600000049837', 'SIRET : 35600000049838 (La Poste)'],
  ['nir_fr', 'n° sécu 2 55 08 14 168 025 38', '2 55 08 14 168 025 38', 'n° sécu 2 55 08 14 168 025 39'],
  ['nir_fr', 'NIR 185062A12345649', '185062A12345649', 'NIR 185062A12345650'],
  ['steuer_id_de', 'Steuer-ID 86 095 742 719', '86 095 742 719', 'Steuer-ID 86 095 742 718'],
  ['steuer_id_de', 'Identifikationsnummer: 65929970489', '65929970489', 'Identifikationsnummer: 65929970488'],
  ['steuernummer_de', 'Steuernummer 181/815/08155', '181/815/08155', null],
  ['tc_kimlik_tr', 'TC Kimlik No: 10000000146', '10000000146', 'TC Kimlik No: 10000000147'],
  ['vkn_tr', 'VKN 4571238900', '4571238900', 'VKN 4571238901'],
  ['codice_fiscale_it', 'C.F. RSSMRA85T10A562S', 'RSSMRA85T10A562S', 'C.F. RSSMRA85T10A562T'],
  ['codice_fiscale_it', 'omocodice RSSMRA85T10A56NH', 'RSSMRA85T10A56NH', 'omocodice RSSMRA85T10A56NJ'],
  ['codice_fiscale_it', 'cf: rssmra85t10a562s.', 'rssmra85t10a562s', 'cf: rssmra85t10a562t.'],
  ['partita_iva_it', 'P.IVA 07643520567', '07643520567', 'P.IVA 07643520568'],
  ['partita_iva_it', 'VAT IT07643520567', 'IT07643520567', 'VAT IT07643520568'],
  ['partita_iva_it', 'partita IVA: 01114601006', '01114601006', 'partita IVA: 01114601007'],
  ['sa_id_za', 'ID 8001015009087', '8001015009087', 'ID 8001015009088'],
  ['tax_ref_za', 'SARS tax reference 0123456782', '0123456782', 'SARS tax reference 0123456783'],
  ['tax_ref_za', 'Tax number: 0123456782', '0123456782', 'Tax number: 0123456783'],
  ['vat_za', 'VAT no 4123456784', '4123456784', 'VAT no 4123456785'],
  ['company_reg_za', 'Reg 2012/123456/07 (Pty) Ltd', '2012/123456/07', 'Reg 2012/123456/05 (Pty) Ltd'],
  ['nin_ng', 'NIN: 12345678901', '12345678901', 'Ref: 12345678901'],
  ['bvn_ng', 'BVN 22123456789', '22123456789', 'Acct 22123456789'],
  ['company_reg_ng', 'registered as RC 123456 in Lagos', 'RC 123456', null],
  ['kra_pin_ke', 'KRA PIN A123456789B', 'A123456789B', null],
  ['national_id_ke', 'National ID No. 23456789', '23456789', 'Invoice 23456789'],
];

test('every identifier in the table is found with its type and exact span', () => {
  for (const [type, text, value] of TABLE) {
    assert.deepEqual(found(text), [[type, value]], text);
  }
});

test('values failing their check rule, or lacking the keyword they need, stay untouched', () => {
  for (const [type, , , broken] of TABLE) {
    if (broken === null) continue;
    assert.deepEqual(
      found(broken).filter(([t]) => t === type),
      [],
      broken,
    );
  }
});

// Values as editors and web pages write them. Each group separator of the template ("_") is
// written as each of these: blanks, no-break, narrow, thin and figure spaces, hyphens of every
// kind, the en dash and the minus sign, and a dot.
const SEPARATORS = [
  ' ',
  '\u00a0',
  '\u202f',
  '\u2009',
  '\u2007',
  '-',
  '\u2010',
  '\u2011',
  '\u2012',
  '\u2013',
  '\u2212',
  '.',
];
const GROUPED = [
  ['iban', 'IBAN ', 'ES91_2100_0418_4502_0005_1332', '.'],
  ['credit_card', 'card ', '4111_1111_1111_1111', ' until 12/27'],
  ['ssn_us', 'SSN ', '536_22_1987', ''],
  ['nhs_uk', 'NHS number ', '943_476_5919', ','],
  ['phone', 'tél. ', '06_12_34_56_78', ''],
  ['phone', 'móvil ', '612_345_678', ''],
  ['phone', 'call ', '212_555_0198', ' now'],
];

test('group separators of every kind are read as the groups they part', () => {
  for (const [type, before, template, after] of GROUPED) {
    for (const sep of SEPARATORS) {
      const value = template.replaceAll('_', sep);
      const text = before + value + after;
      assert.deepEqual(found(text), [[type, value]], JSON.stringify(text));
    }
  }
});

// [type, text, value]: groupings people use, characters that show nothing inside a value (a soft
// hyphen, zero-width space and joiners, a word joiner, a byte-order mark), and an address in a
// link.
const WRITTEN = [
  ['credit_card', 'card 4111 11 11 1111 1111 exp', '4111 11 11 1111 1111'],
  ['credit_card', 'card 411 111 111 111 1111 exp', '411 111 111 111 1111'],
  ['credit_card', 'card 4111-1111-1111 1111 exp', '4111-1111-1111 1111'],
  ['credit_card', 'card 4111.1111.1111.1111 exp', '4111.1111.1111.1111'],
  ['credit_card', 'card 4111 1111 1111 111 1 exp', '4111 1111 1111 111 1'],
  ['credit_card', 'amex 3782.822463.10005', '3782.822463.10005'],
  ['iban', 'IBAN ES91 2100 0418 45 02 0005 1332', 'ES91 2100 0418 45 02 0005 1332'],
  ['iban', 'IBAN ES91 2100 0418 45 0200051332.', 'ES91 2100 0418 45 0200051332'],
  ['iban', 'IBAN ES91 2100 0418 4502 0005 1332 BIC CAIXESBBXXX', 'ES91 2100 0418 4502 0005 1332'],
  ['iban', 'cuenta es91.2100.0418.4502.0005.1332', 'es91.2100.0418.4502.0005.1332'],
  ['dni_nif', 'DNI 12 345 678 Z', '12 345 678 Z'],
  ['itin_us', 'ITIN 912.70.1234', '912.70.1234'],
  ['email', 'write to d\u00adaniel@example.com', 'd\u00adaniel@example.com'],
  ['email', 'write to dan\u200biel@exam\u00adple.com.', 'dan\u200biel@exam\u00adple.com'],
  ['email', 'mail\u2060 jo\u200c\u200dhn@example.com', 'jo\u200c\u200dhn@example.com'],
  ['email', '<a href="mailto:john%40example.com">', 'john%40example.com'],
  ['credit_card', 'card\u00a04111\u00ad1111\u00ad1111\u00ad1111\ufeff.', '4111\u00ad1111\u00ad1111\u00ad1111'],
  [
    'iban',
    'IBAN ES91\u200b2100\u00a00418\u202f4502\u20110005\u00ad1332',
    'ES91\u200b2100\u00a00418\u202f4502\u20110005\u00ad1332',
  ],
  ['nino_uk', 'NI number AB\u00a012\u00a034\u00a056\u00a0C', 'AB\u00a012\u00a034\u00a056\u00a0C'],
  ['nie', 'NIE X\u20111234567\u2011L', 'X\u20111234567\u2011L'],
];

test('values are found however they are grouped, and characters that show nothing never cut one', () => {
  for (const [type, text, value] of WRITTEN) assert.deepEqual(found(text), [[type, value]], JSON.stringify(text));
});

// Identifiers side by side, each found as it is alone: a letter that opens the next label
// ("C.F.", "P.IVA") is no part of a value, a keyword with another value after it names that one,
// a value found is no figure of a row that hides the next, and an IBAN's shape takes no word
// after the value.
const NEIGHBOURS = [
  ['NIN: 78202240938\nTC Kimlik No: 40824656274', ['nin_ng', 'tc_kimlik_tr']],
  ['Steuernummer 021/528/48104\nID number 4410157654085', ['steuernummer_de', 'sa_id_za']],
  ['Tel 777.262.1971 C.F. RDZMRV47C09F557B', ['phone', 'codice_fiscale_it']],
  ['Tel (924) 479-4775 / P.IVA IT18839151000', ['phone', 'partita_iva_it']],
  ['Tel +254759434317 - P.IVA 36095820647', ['phone', 'partita_iva_it']],
  ['registered as RC996460 C.F. ZTZVST81H10E018Z', ['company_reg_ng', 'codice_fiscale_it']],
  ['National ID No. 17638064 P.IVA IT74562040233', ['national_id_ke', 'partita_iva_it']],
  ['P.IVA IT01403440165 VKN 1099435915', ['partita_iva_it', 'vkn_tr']],
  ['P.IVA IT13559190908 IBAN GB81 CLES 3054 5598 0725 38', ['partita_iva_it', 'iban']],
  ['P.IVA IT41028580144 BVN 22729861708', ['partita_iva_it', 'bvn_ng']],
  ['SSN 536-22-1987 (212) 555-0198', ['ssn_us', 'phone']],
  ['Telefon 0176 23948571 IBAN DE89 3704 0044 0532 0130 00', ['phone', 'iban']],
];

test('identifiers side by side are each found as they are alone', () => {
  for (const [text, types] of NEIGHBOURS) {
    assert.deepEqual(
      found(text).map(([t]) => t),
      types,
      JSON.stringify(text),
    );
  }
});

test('a number its keyword names as another identifier is not read as a phone', () => {
  for (const text of [
    'P.IVA 07643520568',
    'partita IVA: 01114601007',
    'NHS 943 476 5918',
    'EIN 07-3456789',
    'Tax number: 0123456783',
  ]) {
    assert.deepEqual(found(text), [], text);
  }
  // The keyword's own value comes first; a phone keyword or a country code still makes a phone.
  assert.deepEqual(found('P.IVA 07643520567, recapito 06 4143 3375'), [
    ['partita_iva_it', '07643520567'],
    ['phone', '06 4143 3375'],
  ]);
  assert.deepEqual(found('P.IVA o tel. 06 4143 3375'), [['phone', '06 4143 3375']]);
  assert.deepEqual(found('P.IVA +39 06 4143 3375'), [['phone', '+39 06 4143 3375']]);
});

test('the table covers every identifier type', () => {
  const covered = new Set(TABLE.map(([t]) => t));
  for (const t of [...UNIVERSAL_TYPES, ...Object.values(COUNTRY_TYPES).flat()]) assert.ok(covered.has(t), t);
});

test('lookalikes stay untouched', () => {
  const lookalikes = [
    'Released version 2.14.3 on 2024-05-01, build 10.0.19045.3803.',
    'Order #600123456 shipped; invoice INV-2024-000318; ticket 4412.',
    'at 2024-05-01T10:31:22.118Z request 9f8e7d6c-5b4a-4c3d-9e8f-7a6b5c4d3e2f',
    'sha256 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 commit a3f9c2e1',
    'Total: 1.234.567,89 EUR, growth 12.5%, 3,141,592 users',
    'Server 192.168.100.200 and 10.0.0.1:8080 answered in 182 ms',
    'Fecha 01/05/2024, 15.03.2023 und 12-31-2023',
    'ISBN 978-3-16-148410-0, part no. 4006381333931',
    'logo@2x.png and icon@3x.jpg',
    'Luhn-failing 4111 1111 1111 1112 and IBAN-ish DE00 1234 5678 9012 3456 78',
    '51 Franklin Street, Fifth Floor, Boston, MA 02110-1301 USA',
    '/FontBBox {-173 -307 1003 949} readonly def 132 642 DL 140 642 136 642 DL',
    'strips: 648 1288 1928 2568 3208 3848 4488 5128 5768 6408 7048',
    'Instr Fetch Cost: 1.658.683.750   895.069.820',
    "Buffer.from('0123456789', 'hex'); 300/1200/2400 baud; 128/512/2048",
    // A card's digits in pairs or in threes only, a card's digits after the country of an IBAN
    // whose check fails, a dotted amount, a card behind "#".
    'Scores 41 11 11 11 11 11 11 11, totals 356 120 450 330 220 110',
    'IBAN ES08 7002 5384 26 9274831508 (check digits wrong)',
    'Total 4.111.111.111.111.111 EUR',
    'Order #4111-1111-1111-1111 and ticket #4111 1111 1111 1111',
  ];
  for (const text of lookalikes) assert.deepEqual(found(text), [], text);
});

test('country packs follow the chosen countries; universal types always run', () => {
  const text = 'DNI 12345678Z, SSN 536-90-4399, mail a.b@example.org, IBAN DE89 3704 0044 0532 0130 00';
  assert.deepEqual(
    found(text, ['ES']).map(([t]) => t),
    ['dni_nif', 'email', 'iban'],
  );
  assert.deepEqual(
    found(text, ['us']).map(([t]) => t),
    ['ssn_us', 'email', 'iban'],
  );
  assert.deepEqual(
    found(text, []).map(([t]) => t),
    ['dni_nif', 'ssn_us', 'email', 'iban'],
  );
  assert.deepEqual(found('TC Kimlik No: 10000000146', ['DE']), []);
});

test('keywords: the nearest one decides, and a table header names its column', () => {
  assert.deepEqual(found('NIN: 12345678901, phone 08031234567'), [
    ['nin_ng', '12345678901'],
    ['phone', '08031234567'],
  ]);
  assert.deepEqual(found('SARS tax ref 0123456782. Cell 0614818631.'), [
    ['tax_ref_za', '0123456782'],
    ['phone', '0614818631'],
  ]);
  const csv =
    'customer,nin,bvn,phone\nAda Eze,12345678901,22123456789,08031234567\nBo Obi,23456789012,22234567890,08121234567\n';
  assert.deepEqual(
    found(csv).map(([t]) => t),
    ['nin_ng', 'bvn_ng', 'phone', 'nin_ng', 'bvn_ng', 'phone'],
  );
  // A keyword in the header line does not reach into other columns.
  assert.deepEqual(found('id,nin,amount\n7,12345678901,45\n8,23456789012,50\n').length, 2);
  assert.deepEqual(found('note,total\nNIN is elsewhere,12345678901\n'), []);
  // A keyword of several words is read whole, wherever the text before it was
  // read up to for an earlier value.
  for (let pad = 40; pad < 300; pad++) {
    const text = `NIN: 12345678901 ${'y '.repeat(pad)}Bank Verification Number: 22134305322`;
    assert.deepEqual(
      found(text).map(([t]) => t),
      ['nin_ng', 'bvn_ng'],
      text,
    );
  }
});

test('spans are sorted, disjoint, and in UTF-16 offsets', () => {
  const text =
    '名前: 山田 📧 yamada@example.jp, 連絡先はtaro@example.jp, Tel +81 90 1234 5678; IBAN GB82 WEST 1234 5698 7654 32';
  const spans = detect(text);
  for (let i = 1; i < spans.length; i++) assert.ok(spans[i].start >= spans[i - 1].end);
  assert.deepEqual(
    spans.map((s) => text.slice(s.start, s.end)),
    ['yamada@example.jp', 'taro@example.jp', '+81 90 1234 5678', 'GB82 WEST 1234 5698 7654 32'],
  );
  assert.ok(spans.every((s) => s.source === 'regex'));
});

test('the built-in self-test sample comes back with its identifiers found', () => {
  const sample = 'Lucia Garcia Lopez, NIF 12345678Z, lucia.garcia@example.com, +34 612 345 678';
  assert.deepEqual(
    detect(sample).map((s) => [s.type, sample.slice(s.start, s.end)]),
    [
      ['person', 'Lucia Garcia Lopez'],
      ['dni_nif', '12345678Z'],
      ['email', 'lucia.garcia@example.com'],
      ['phone', '+34 612 345 678'],
    ],
  );
});

test('credentials: provider keys, assignments, connection strings', () => {
  const cases = [
    [
      'openai_key',
      'OPENAI_API_KEY=sk-proj-abcdefghijklmnopqrstuvwxyz123456',
      'sk-proj-abcdefghijklmnopqrstuvwxyz123456',
    ],
    [
      'api_key',
      'key sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789-AAAA',
      'sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789-AAAA',
    ],
    ['api_key', 'aws AKIAIOSFODNN7EXAMPLE here', 'AKIAIOSFODNN7EXAMPLE'],
    ['api_key', 'token ghp_abcdefghijklmnopqrstuvwxyz0123456789 used', 'ghp_abcdefghijklmnopqrstuvwxyz0123456789'],
    ['api_key', 'glpat-abcdefghij0123456789', 'glpat-abcdefghij0123456789'],
    ['api_key', 'SLACK=xoxb-1234567890-abcdefghijkl', 'xoxb-1234567890-abcdefghijkl'],
    ['api_key', 'stripe sk_live_4eC39HqLyjWDarjtT1zdp7dc', 'sk_live_4eC39HqLyjWDarjtT1zdp7dc'],
    ['api_key', 'maps AIzaSyA-abcdefghijklmnopqrstuvwxyz01234', 'AIzaSyA-abcdefghijklmnopqrstuvwxyz01234'],
    [
      'api_key',
      '//registry.npmjs.org/:_authToken=npm_abcdefghijklmnopqrstuvwxyz0123456789',
      'npm_abcdefghijklmnopqrstuvwxyz0123456789',
    ],
    ['api_key', 'api_key: "f3a9c2e1b7d44e0c9a8b"', 'f3a9c2e1b7d44e0c9a8b'],
    [
      'api_key',
      'BOT_TOKEN=123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsawQ',
      '123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsawQ',
    ],
    ['secret', 'endpoint secret whsec_MfKQ9r8GKYqrTwjUPD8ILPZIo2LaLaSw', 'whsec_MfKQ9r8GKYqrTwjUPD8ILPZIo2LaLaSw'],
    [
      'secret',
      'aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY',
      'wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY',
    ],
    [
      'secret',
      'Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U',
      'eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U',
    ],
    ['secret', 'CLIENT_SECRET="Zx8#kP2!qL9@vN4$"', 'Zx8#kP2!qL9@vN4$'],
    ['password', 'password=Hunter2!', 'Hunter2!'],
    ['password', 'DB_PASSWORD: "correct horse battery"', 'correct horse battery'],
    ['password', 'Server=db;User Id=app;Password=S3cure!pw;', 'S3cure!pw'],
    ['password', 'postgres://bob:s3cr3t@db.local/x', 's3cr3t'],
    ['password', 'contraseña: Madrid2024!', 'Madrid2024!'],
    ['password', 'Passwort ist Sommer2024', 'Sommer2024'],
    ['password', '$ mysql -h db -u admin -pS3cretPw shop', 'S3cretPw'],
    ['password', 'docker login -u bot --password Xy7_pq9Lm registry.local', 'Xy7_pq9Lm'],
    ['password', 'curl -u deploy:Tr0ub4dor https://ci.local/', 'Tr0ub4dor'],
    ['password', 'redis://:Cache-Pa55@cache:6379/0', 'Cache-Pa55'],
    ['password', 'DB_PASSWORD=%@fL5P#N8sxc', '%@fL5P#N8sxc'],
    ['password', 'Authorization: Basic dXNlcjpTM2NyZXQh', 'dXNlcjpTM2NyZXQh'],
  ];
  for (const [type, text, value] of cases) {
    assert.deepEqual(found(text), [[type, value]], text);
    assert.ok(SECRET_TYPES.has(type));
  }
  const pem =
    '-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA0Z3VS5JJcds3xfn/ygWyF0qZ\n-----END RSA PRIVATE KEY-----';
  assert.deepEqual(found(`key:\n${pem}\n`), [['secret', pem]]);
});

test('credential lookalikes stay untouched', () => {
  const cases = [
    'password = getpass.getpass()',
    'password: ********',
    'token = os.environ["API_TOKEN"]',
    'PASSWORD=${DB_PASSWORD}',
    'PASSWORD=$DB_PASSWORD',
    'set PASSWORD=%DB_PASSWORD%',
    '  password: "{{ vault_db_password }}"',
    'Basic usage: run the tool twice',
    'Enter your password: <password>',
    'password_length = 16',
    'The password is required.',
    'the token is valid',
    'sk-learn is a library',
    'compass: north-east',
    'PASS: i386 property 11\nPASS: SFrame cfi_def_cfa',
    '  * update-passwd.8: Document that backups are kept.\n  * src/sltoken.c: _pSLparse_error: Use the line',
    '    secret-portal: Properly check the caller',
    'pwd: /home/user/benchmark/',
    'groupadd.c: Add option --password description to the manual',
    'Since update-passwd is single-threaded, this is safe.',
    'git-credential-osxkeychain: git-credential-osxkeychain.o',
    'passphrase: &#x3C;string>',
  ];
  for (const text of cases) assert.deepEqual(found(text), [], text);
});

// Exponential backtracking would take hours on these. Detection runs in a worker
// so that the test's timeout can turn such a hang into a failure; how fast
// detection is belongs to bench/detect-speed.mjs.
test('inputs built to make patterns backtrack finish', { timeout: 30_000 }, async () => {
  const inputs = [
    '1 '.repeat(20000),
    '9-'.repeat(20000),
    '1234567 '.repeat(5000),
    '@'.repeat(20000) + 'a.'.repeat(20000),
    'password='.repeat(5000),
    '-----BEGIN PRIVATE KEY-----'.repeat(1000),
    ('x'.repeat(63) + '@').repeat(1000),
    'AB12 '.repeat(20000),
    'ES91'.repeat(20000),
    'es91 1'.repeat(20000),
    ('x'.repeat(63) + '%40').repeat(1000),
    '4\u00ad1 '.repeat(20000),
  ];
  const worker = new Worker(
    `const { parentPort, workerData } = require('node:worker_threads');
     import(workerData.module).then(({ detect }) => parentPort.postMessage(workerData.inputs.map((t) => detect(t).length)));`,
    { eval: true, workerData: { module: new URL('../src/detect/index.js', import.meta.url).href, inputs } },
  );
  worker.unref(); // a hung worker must not keep the test process alive after the failure
  const [counts] = await once(worker, 'message');
  assert.equal(counts.length, inputs.length);
});

// The service prepares the patterns once it listens, between requests: a step that threw would
// be lost there (and the first paste slow again), so the whole run is checked here.
test('what the service prepares for the first paste runs to its end, one step per turn', async () => {
  let turns = 0;
  await warmUp(engine, async () => turns++);
  assert.ok(turns > 60, String(turns));
});
