// Person names and postal addresses found without a model, language by language: each found
// case names the rule it rests on and fails without it; each kept case is a word that looks
// like a name or an address and is not one; the linked cases run through the masking.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { detect } from '../src/detect/index.js';
import { CALENDAR, COMMON, FAMILY, GIVEN, PLACE, fold, lexicon } from '../src/detect/names/lexicon.js';
import { NAME_RULES, RUN_RULES } from '../src/detect/names/decide.js';
import { scanPeople } from '../src/detect/names/people.js';
import fc from 'fast-check';
import { differentialCases, disagreements } from '../bench/quality/differential.mjs';
import { measureFloors } from '../bench/quality/floors.mjs';
import { GENRES_DEV } from '../bench/quality/genres-dev.mjs';
import { parse } from '../bench/quality/names.mjs';
import { TEXTS } from '../bench/quality/texts.mjs';
import { engine } from '../src/engine.js';
import { Mapping } from '../src/mappings/mapping.js';
import { maskText } from '../src/masking/mask.js';
import { parsePolicy } from '../src/masking/policy.js';
import { call, startBuilt, stopBuilt } from './helpers.js';

const soft = (text, options) =>
  detect(text, options)
    .filter((s) => s.type === 'person' || s.type === 'address')
    .map((s) => [s.type, text.slice(s.start, s.end)]);

const P = (v) => ['person', v];
const A = (v) => ['address', v];

// [language, rule, text, findings]: addresses (persons are the decision table's, below).
const FOUND = [
  [
    'en',
    'street, town and postal code',
    'Ship it to 14 Jacaranda Street, Menlo Park, Pretoria 0081.',
    [A('14 Jacaranda Street, Menlo Park, Pretoria 0081')],
  ],
  ['en', 'post-office box', 'P.O. Box 30123-00100, Nairobi', [A('P.O. Box 30123-00100, Nairobi')]],
  [
    'en',
    'plot number, and the district after it to the line end',
    'Plot 5, Adeola Odeku Street, Victoria Island',
    [A('Plot 5, Adeola Odeku Street, Victoria Island')],
  ],
  [
    'en',
    'flat and UK postcode',
    'Flat 2, 221B Baker Street, London NW1 6XE',
    [A('Flat 2, 221B Baker Street, London NW1 6XE')],
  ],
  [
    'en',
    'Turkish street',
    'Atatürk Caddesi No: 12 D: 3, 34710 Kadıköy/İstanbul',
    [A('Atatürk Caddesi No: 12 D: 3, 34710 Kadıköy/İstanbul')],
  ],
  [
    'en',
    'a letter beyond the first plane in the text',
    '𝐍𝐨𝐭𝐞: ship it to 14 Jacaranda Street, Pretoria 0081.',
    [A('14 Jacaranda Street, Pretoria 0081')],
  ],
  ['en', 'address block', 'Address:\n12 Main Road\nCape Town 8001', [A('12 Main Road'), A('Cape Town 8001')]],
  ['es', 'floor and door', 'Vivo en C/ Mayor, 12, 3º B, 28013 Madrid.', [A('C/ Mayor, 12, 3º B, 28013 Madrid')]],
  ['es', 'Catalan street', 'Carrer de Verdi 112, 08012 Barcelona', [A('Carrer de Verdi 112, 08012 Barcelona')]],
  [
    'es',
    'street type in lower case, number after a long name',
    'Envíalo a la avenida de los Reyes Católicos 7, 18009 Granada.',
    [A('avenida de los Reyes Católicos 7, 18009 Granada')],
  ],
  ['es', 'no number: s/n', 'Vivo en la calle Ancha s/n, 28013 Madrid.', [A('calle Ancha s/n, 28013 Madrid')]],
  [
    'es',
    'Galician street',
    'Rúa do Franco 5, 15705 Santiago de Compostela',
    [A('Rúa do Franco 5, 15705 Santiago de Compostela')],
  ],
  ['fr', 'number first', '12 rue de la Paix, 75002 Paris', [A('12 rue de la Paix, 75002 Paris')]],
  [
    'de',
    'street joined to its type',
    'Bitte an Lindenstraße 12, 10115 Berlin senden.',
    [A('Lindenstraße 12, 10115 Berlin')],
  ],
  ['it', 'via and postal code', 'Via Garibaldi 5, 00184 Roma', [A('Via Garibaldi 5, 00184 Roma')]],
  ['pt', 'Portuguese postal code', 'Rua Augusta, 274, 1100-053 Lisboa', [A('Rua Augusta, 274, 1100-053 Lisboa')]],
  // The postal code and town after the street, however the parts between are written.
  [
    'pt',
    'Brazilian: number, suite and district between street and town, the state, the code last',
    'Av. Paulista, 2202, cj. 51, Bela Vista, São Paulo - SP, 01310-300',
    [A('Av. Paulista, 2202, cj. 51, Bela Vista, São Paulo - SP, 01310-300')],
  ],
  [
    'pt',
    'the code before the town on a line of its own',
    'Rua da Boavista 12\n4050-263 Porto',
    [A('Rua da Boavista 12'), A('4050-263 Porto')],
  ],
  [
    'en',
    'UK postcode after the town',
    'Flat 3, 27 Ashgrove Road, Bristol BS7 9LL',
    [A('Flat 3, 27 Ashgrove Road, Bristol BS7 9LL')],
  ],
  [
    'en',
    'Irish district and Eircode',
    '22 Rathgar Avenue, Dublin 6, D06 K7P2',
    [A('22 Rathgar Avenue, Dublin 6, D06 K7P2')],
  ],
  [
    'en',
    'a rural Irish address: places and an Eircode',
    'Rosemount, Oranmore, Co. Galway, H91 E2K7',
    [A('Rosemount, Oranmore, Co. Galway, H91 E2K7')],
  ],
  [
    'en',
    'a block: house name, street, locality, town and postcode on lines of their own',
    'Dorothy lived for many years at\nThe Old Rectory\nChurch Lane\nLittle Haddon\nSkipton\nBD23 6QP',
    [A('The Old Rectory'), A('Church Lane'), A('Little Haddon'), A('Skipton'), A('BD23 6QP')],
  ],
  [
    'fr',
    'a rural place and its code',
    'Condoléances : famille Marchand, Lieu-dit La Borde, 19100 Brive-la-Gaillarde',
    [P('Marchand'), A('Lieu-dit La Borde, 19100 Brive-la-Gaillarde')],
  ],
  ['fr', 'a box and a cedex', 'BP 17, 69401 Lyon Cedex 06', [A('BP 17, 69401 Lyon Cedex 06')]],
  [
    'es',
    'a box',
    'Apartado de Correos 118, 20080 Donostia-San Sebastián',
    [A('Apartado de Correos 118, 20080 Donostia-San Sebastián')],
  ],
  [
    'de',
    'a box with its number in groups',
    'Postfach 10 11 20, 97300 Kitzingen',
    [A('Postfach 10 11 20, 97300 Kitzingen')],
  ],
  [
    'pt',
    'a Brazilian box',
    'Caixa Postal 45, 13010-970 Campinas - SP',
    [A('Caixa Postal 45, 13010-970 Campinas - SP')],
  ],
  ['it', 'Lungotevere', 'Lungotevere Michelangelo 9, 00192 Roma', [A('Lungotevere Michelangelo 9, 00192 Roma')]],
  [
    'es',
    'Avda. and a floor',
    'Avda. de la Constitución 12, 3º izda., 41001 Sevilla',
    [A('Avda. de la Constitución 12, 3º izda., 41001 Sevilla')],
  ],
  [
    'nl',
    'Laan and a Dutch postcode',
    'Laan van Meerdervoort 315, 2563 AL Den Haag',
    [A('Laan van Meerdervoort 315, 2563 AL Den Haag')],
  ],
  [
    'pl',
    'ul. with a flat',
    'ul. Marszałkowska 84/92 m. 15, 00-514 Warszawa',
    [A('ul. Marszałkowska 84/92 m. 15, 00-514 Warszawa')],
  ],
  [
    'de',
    'a street without a type, read back from its code',
    'Traueranschrift: Familie Schäfer, Am Rathaus 3, 88212 Ravensburg',
    [P('Schäfer'), A('Am Rathaus 3, 88212 Ravensburg')],
  ],
  [
    'es',
    'a town after its code, not a person',
    'C/ Portal de Castilla 14, 01007 Vitoria-Gasteiz',
    [A('C/ Portal de Castilla 14, 01007 Vitoria-Gasteiz')],
  ],
  // One value never hides its neighbour.
  [
    'de',
    'an address with a full stop after it',
    'Anschrift: Lindenstraße 42a, 10969 Berlin.',
    [A('Lindenstraße 42a, 10969 Berlin')],
  ],
  [
    'de',
    'an address with a phone number after it',
    'Anschrift: Lindenstraße 42a, 10969 Berlin. Telefon 0176 23948571.',
    [A('Lindenstraße 42a, 10969 Berlin')],
  ],
  [
    'it',
    'a house number with a letter, the code on the next line',
    'Corso Francia 212/B\n10143 Torino',
    [A('Corso Francia 212/B'), A('10143 Torino')],
  ],
  [
    'es',
    'a phone number written into an address label',
    'Dirección: Calle Mayor 5, 28013 Madrid / 612 345 678',
    [A('Calle Mayor 5, 28013 Madrid')],
  ],
  [
    'es',
    'a table row: one finding a cell',
    '| Ana | Calle Mayor 5 | 28013 Madrid |',
    [A('Calle Mayor 5'), A('28013 Madrid')],
  ],
];

// [language, what it is, text]: nothing in it is a person or an address.
const KEPT = [
  ['en', 'a given name that is a country', 'Jordan is a country in the Middle East.'],
  ['en', 'a given name in a company', 'Hope Street Studios opens on Monday.'],
  ['en', 'a team and a month', 'The Marketing Team met in March.'],
  ['en', 'code identifiers', 'call getUserName() in UserService or user_name'],
  ['en', 'a job title', 'The Senior Product Manager reports to the CFO.'],
  ['en', 'a place after "in"', 'I flew to Victoria and then to Jordan.'],
  ['en', 'a heading', 'Quarterly Review Meeting Notes'],
  ['es', 'a street without a number', 'la Calle Mayor estaba cortada por obras'],
  ['es', 'a given name that is a city', 'Rosario es una ciudad de Argentina.'],
  ['es', 'a weekday, a month and a department', 'El lunes 3 de marzo se reúne el Departamento de Ventas.'],
  ['fr', 'a company and a city', 'La Société Générale ouvre une agence à Lyon.'],
  ['de', 'a company and a weekday', 'Die Deutsche Bahn fährt am Montag nicht.'],
  ['it', 'a bank and a city', "La Banca d'Italia ha sede a Roma."],
  ['pt', 'a bank and a city', 'O Banco de Portugal fica em Lisboa.'],
  ['it', 'the label of a VAT number', 'P. IVA 01234567897'],
  ['en', 'a year and a company', 'In 2019 Microsoft bought the studio.'],
  ['en', 'an order number and a word', 'Order 12345 Shipped on Monday.'],
  ['en', 'a price after a heading', 'GUIDE PRICE £625,000'],
  ['en', 'towns and postcodes in columns', 'city,postcode\nLeeds,LS6 2AB\nBradford,BD1 1AA'],
  ['es', 'a street whose number is not known', 'Un vecino de la Calle Mayor sin número conocido.'],
  ['en', 'a log line', '2024-05-01T12:00:02.891Z INFO api.request path=/v1/orders/72831 status=200 ms=73'],
  ['en', 'a card number after a word', 'Kartım 5439 8416 2095 3312.'],
];

describe('names and addresses without a model', () => {
  test('found', () => {
    for (const [lang, rule, text, want] of FOUND) assert.deepEqual(soft(text), want, `${lang}: ${rule}`);
  });

  test('kept', () => {
    for (const [lang, what, text] of KEPT) assert.deepEqual(soft(text), [], `${lang}: ${what}`);
  });

  test('the word lists answer every list a word is in, and none for a word in none', () => {
    const lex = lexicon();
    // Words of one and two bytes a letter in UTF-8 (the lists hold no others), and words of three
    // bytes a letter, beyond the longest or outside the Basic Multilingual Plane.
    for (const [word, kinds] of [
      ['enero', CALENDAR],
      ['Łukasz', GIVEN],
      ['Aydın', GIVEN | PLACE],
      ['Müller', FAMILY | COMMON],
      ['Rosa', GIVEN | FAMILY | COMMON],
      ['Deirdre', GIVEN],
      ['Iñaki', GIVEN],
      ['Kowalski', FAMILY],
      ['gezellig', COMMON],
      ['dziękuję', COMMON],
      ['東京', 0],
      ['zzqx', 0],
      ['', 0],
      ['a'.repeat(300), 0],
      ['ana\u{1F600}', 0],
    ])
      assert.equal(lex.of(fold(word)) & (kinds || 0xff), kinds, word);
  });

  test('the word lists are the ones recorded: made from the recorded packages, to the recorded digest', () => {
    const here = dirname(fileURLToPath(import.meta.url));
    const names = join(here, '..', 'src', 'detect', 'names');
    const record = JSON.parse(readFileSync(join(names, 'lexicon-record.json'), 'utf8'));
    const require = createRequire(import.meta.url);
    const advice = 'check the quality floors, then record it: node scripts/make-lexicon.mjs --record';
    for (const [pkg, version] of Object.entries(record.inputs)) {
      if (pkg === 'cldr') continue;
      const installed = JSON.parse(readFileSync(require.resolve(`${pkg}/package.json`), 'utf8')).version;
      assert.equal(
        installed,
        version,
        `${pkg} is ${installed}, the word lists were recorded with ${version}: ${advice}`,
      );
    }
    // Months, weekdays and countries come from the runtime's locale data: another runtime may
    // name them otherwise, and its table is its own.
    if (process.versions.cldr !== record.inputs.cldr) return;
    const bytes = readFileSync(join(names, 'lexicon.bin'));
    const digest = createHash('sha256').update(bytes).digest('hex');
    assert.equal(digest, record.sha256, `the word lists differ from the recorded ones: ${advice}`);
  });

  test('a name shown in full is known where it stands again in the same text', () => {
    const text = 'Signed by Kagiso Molefe today. Molefe paid.';
    assert.deepEqual(soft(text), [P('Kagiso Molefe')]);
    assert.deepEqual(soft(text, { mentions: true }), [P('Kagiso Molefe'), P('Molefe')]);
  });
});

describe('persons: the decision table', () => {
  const persons = (text) =>
    detect(text, { mentions: true })
      .filter((s) => s.type === 'person')
      .map((s) => text.slice(s.start, s.end));
  const scan = (text, options) => {
    const out = [];
    scanPeople(text, out, options);
    return out;
  };
  const tables = [
    ['run', RUN_RULES],
    ['name', NAME_RULES],
  ];

  test('every example of every row comes out as the row says, language by language', () => {
    for (const [, table] of tables)
      for (const row of table)
        for (const [lang, text, want] of row.examples) assert.deepEqual(persons(text), want, `${lang}: ${row.why}`);
  });

  test('names in lower case after a word that asks for a person, and handles, in chats', () => {
    for (const [lang, text, want] of [
      ['en', 'Ok great. Can you ask niamh to call me?', ['niamh']],
      ['es', 'Perfecto. Pregunta a joseba en la oficina.', ['joseba']],
      ['pt', 'Obrigada. Pergunta à inês da loja.', ['inês']],
      ['it', 'Va bene. Chieda a francesco allo sportello.', ['francesco']],
      ['fr', "C'est noté. Demandez à mathis au guichet.", ['mathis']],
      ['de', 'Alles klar. Fragen Sie bitte jannik im Shop.', ['jannik']],
      ['nl', 'Duidelijk. Vraag het even aan sven in de winkel.', ['sven']],
      ['en', 'Hi all. @maria.santos can you take a look?', ['maria.santos']],
      ['en', 'Hi all. @channel the build is red; ask the team', []],
      ['en', 'Ok. Can you ask support to call me?', []],
    ])
      assert.deepEqual(persons(text), want, `${lang}: ${text}`);
  });

  test('every row has an example that comes out otherwise without it', () => {
    const plain = (text) => scan(text, { mentions: true, plain: true }).map((s) => text.slice(s.start, s.end));
    for (const [which, table] of tables)
      for (let i = 0; i < table.length; i++) {
        const row = table[i];
        table.splice(i, 1);
        try {
          const rests = row.examples.some(([, text, want]) => JSON.stringify(plain(text)) !== JSON.stringify(want));
          assert.ok(rests, `${which} row without an example that rests on it: ${row.why}`);
        } finally {
          table.splice(i, 0, row);
        }
      }
  });

  test('the speed shortcuts find what the plain way finds', () => {
    const diff = disagreements(
      differentialCases(4000),
      (text, o) => scan(text, o),
      (text, o) => scan(text, { ...o, plain: true }),
    );
    assert.deepEqual(
      diff.slice(0, 3).map((d) => d.text.slice(0, 200)),
      [],
      `${diff.length} texts found differently`,
    );
  });
});

// The quality the rules reach on the quality bench's corpora, per corpus and language: [persons
// precision, persons recall, addresses precision, addresses recall, lookalikes masked at most], in
// per cent (bench/quality/floors.mjs prints today's figures in this form). A change that finds
// more raises them; one that lowers a figure fails here.
const FLOORS = {
  tuned: {
    de: [100, 93.3, 100, 100, 0],
    en: [98.7, 95, 100, 100, 2.5],
    es: [100, 93.1, 100, 100, 0],
    fr: [94.1, 100, 100, 100, 7.7],
    it: [92.3, 85.7, 100, 100, 12.5],
    pt: [100, 100, 100, 100, 0],
  },
  'held-out': {
    de: [100, 66.6, 100, 100, 0],
    en: [100, 97.6, 100, 88.8, 0],
    es: [100, 95.2, 100, 100, 0],
    fr: [100, 83.3, 100, 100, 0],
    it: [100, 87.5, 100, 100, 0],
    pt: [100, 100, 100, 100, 0],
  },
  generated: {
    de: [100, 100, 100, 100, 0],
    en: [100, 96.2, 100, 100, 0],
    es: [100, 100, 100, 100, 0],
    fr: [100, 100, 100, 100, 0],
    it: [100, 100, 100, 100, 0],
    ke: [100, 100, 100, 100, 0],
    ng: [100, 100, 100, 100, 0],
    pt: [100, 100, 100, 100, 0],
    tr: [100, 100, 100, 100, 0],
    za: [100, 100, 100, 100, 0],
  },
  'genres-dev': {
    de: [96.9, 80, 100, 100, 0],
    en: [88.8, 92.3, 100, 50, 9.1],
    es: [100, 97.7, 100, 100, 0],
    fr: [97.6, 91.3, 100, 100, 7.2],
    it: [83.7, 92.5, 100, 80, 11.2],
    nl: [90.6, 70, 100, 80, 13.4],
    pl: [100, 93, 100, 75, 0],
    pt: [92.1, 85.3, 100, 80, 6.3],
  },
  'genres-held-out': {
    de: [94.4, 85, 100, 75, 12.5],
    en: [93.4, 81.1, 100, 75, 11.8],
    es: [87.1, 92.1, 100, 100, 25],
    fr: [90.6, 95.2, 100, 75, 15.8],
    it: [89.7, 94.8, 100, 100, 13.7],
    nl: [93.1, 76.4, 100, 80, 0],
    pl: [100, 82.3, 100, 75, 0],
    pt: [97, 85.3, 100, 75, 9.6],
  },
  // The address corpora: addresses held to all they reach but one address a language; persons and
  // lookalikes, which these texts hold only around their addresses, with a wide margin.
  'addresses-dev': {
    de: [72.6, 73.3, 95, 95, 28.2],
    en: [81.6, 60, 95, 95, 14.2],
    es: [82.5, 86.1, 95, 95, 19.1],
    fr: [78.8, 85.8, 95, 95, 37.3],
    it: [66, 76.3, 95, 95, 26.7],
    nl: [85, 80.4, 95, 94.1, 22.5],
    pl: [90, 84.1, 92.8, 92.8, 10],
    pt: [90, 84.7, 95, 94.4, 10],
  },
  'addresses-held-out': {
    de: [82.3, 82.3, 92.3, 81.8, 26.7],
    en: [74.2, 84.1, 93.7, 92.8, 35],
    es: [78.2, 83.7, 90.9, 90.9, 38.6],
    fr: [81.6, 74.6, 88.8, 80, 24.3],
    it: [80.9, 68.5, 90, 90, 22.5],
    nl: [73.3, 61.4, 88.8, 87.5, 24.3],
    pl: [71.8, 80, 90, 90, 32.3],
    pt: [90, 82.3, 90, 88.8, 10],
  },
};

describe('quality floors of the name and address rules', () => {
  test('no corpus and language falls below its floors', () => {
    const got = measureFloors();
    const below = [];
    for (const [corpus, langs] of Object.entries(FLOORS))
      for (const [lang, floor] of Object.entries(langs)) {
        const row = got[corpus]?.[lang];
        const names = ['persons P', 'persons R', 'addresses P', 'addresses R', 'lookalikes masked'];
        floor.forEach((f, i) => {
          const v = row?.[i];
          if (v === undefined || (i < 4 ? v < f : v > f))
            below.push(`${corpus} ${lang} ${names[i]}: ${v} (floor ${f})`);
        });
      }
    assert.deepEqual(below, []);
  });
});

describe('persons: what two texts mask, their concatenation masks', () => {
  // Documents made of lines of the genre corpora (chats, CVs, forms, letters, reports) and
  // sentences naming people, in any order; two of them joined as pastes are, one after the other.
  const LINES = [...GENRES_DEV, ...TEXTS].flatMap((d) =>
    parse(d)
      .text.split('\n')
      .filter((l) => l.trim()),
  );
  const SENTENCES = [
    'Minutes taken by Kagiso Mbeleqwane.',
    'Later Mbeleqwane confirmed the figures.',
    'Lucía Ferrández presentó el informe.',
    'Según Lucía, el pago llegó.',
    'Best regards,\nTariq Haddad',
    'name,city\nAda Eze,Lagos',
  ];
  const pool = [...LINES, ...SENTENCES];
  const doc = fc
    .array(fc.nat(), { minLength: 1, maxLength: 8 })
    .map((picks) => picks.map((p) => pool[p % pool.length]).join('\n'));

  test('every person found in either text is masked where it stands in both joined', () => {
    fc.assert(
      fc.property(doc, doc, fc.constantFrom('\n', '\n\n'), (a, b, sep) => {
        const joined = `${a}${sep}${b}`;
        const found = detect(joined, { mentions: true });
        // Covered by the findings (in order, without overlaps), one after another.
        const masked = (start, end) => {
          let at = start;
          for (const f of found) if (f.start <= at && f.end > at) at = f.end;
          return at >= end;
        };
        const missed = [];
        for (const [text, offset] of [
          [a, 0],
          [b, a.length + sep.length],
        ])
          for (const s of detect(text, { mentions: true }))
            if (s.type === 'person' && !masked(s.start + offset, s.end + offset))
              missed.push(text.slice(s.start, s.end));
        assert.deepEqual(missed, []);
      }),
      { seed: 38, numRuns: 300 },
    );
  });
});

describe('linked mentions', () => {
  const rules = { isCredential: () => false, personPseudo: true, linkage: true };
  const mask = (mapping, text, policy = null) =>
    maskText({
      text,
      found: detect(text, { mentions: true }),
      mapping,
      policy: parsePolicy(policy),
      surrogates: engine.surrogates,
      rules,
    }).text;

  test('a family name, a titled name and a given name are found, each with a token of its own', () => {
    const m = new Mapping('n1', 0);
    assert.equal(mask(m, 'Buyer: Marta Vidal Roca.'), 'Buyer: ⟦PERSON_1⟧.');
    const text = 'Vidal paid. Ms Vidal agreed; Dear Marta,';
    const masked = mask(m, text);
    assert.equal(masked, '⟦PERSON_2⟧ paid. Ms ⟦PERSON_2⟧ agreed; Dear ⟦PERSON_3⟧,');
    assert.equal(m.restore(`⟦PERSON_1⟧: ${masked}`).text, `Marta Vidal Roca: ${text}`);
  });

  test('with surrogates a shorter mention takes the matching words of the full name’s surrogate', () => {
    const m = new Mapping('n2', 0);
    const policy = { person: 'PSEUDO' };
    const full = mask(m, 'Buyer: Marta Vidal Roca.', policy);
    const [, fake] = /^Buyer: (.+)\.$/.exec(full);
    const words = fake.split(' ');
    assert.equal(words.length, 3);
    assert.equal(mask(m, 'Ms Vidal agreed.', policy), `Ms ${words[1]} agreed.`);
    assert.equal(mask(m, 'Dear Marta,', policy), `Dear ${words[0]},`);
    assert.equal(m.restore(`Ms ${words[1]} and ${fake}`).text, 'Ms Vidal and Marta Vidal Roca');
  });
});

// The samples the application masks to show the engine at work, read from where it keeps them.
const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
function appSamples() {
  const coach = readFileSync(join(root, 'apps/desktop/src/main/coach.js'), 'utf8');
  const lines = /\bconst SAMPLE = \[([\s\S]*?)\]\.join/.exec(coach)[1];
  const walkthrough = [...lines.matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => JSON.parse(`"${m[1]}"`)).join('\n');
  const native = readFileSync(join(root, 'apps/desktop/native/src/core/commands/service.cpp'), 'utf8');
  const selfTest = /"([^"]*, NIF [^"]*)"/.exec(native)[1];
  return { walkthrough, selfTest };
}

describe('the samples the application shows come back masked in full', () => {
  let svc;
  after(() => svc && stopBuilt(svc));

  test('walkthrough and self-test, through the built service on the pattern rules', async () => {
    svc = await startBuilt({ OSKRA_TIER: 'regex' });
    const { walkthrough, selfTest } = appSamples();
    const cases = [
      [
        walkthrough,
        ['Marta', 'Vidal', 'Roca', 'Jordi', 'Puig', 'Serra', '47382915V', 'Verdi', '112', '2100', 'jordi.puig', '612'],
        { person: 2, address: 1 },
      ],
      [selfTest, ['Lucia', 'Garcia', 'Lopez', '12345678Z', 'lucia.garcia', '612'], { person: 1, dni_nif: 1 }],
    ];
    for (const [text, values, counts] of cases) {
      const r = await call(svc.port, { token: svc.token, body: { text } });
      assert.equal(r.status, 200);
      for (const v of values) assert.ok(!r.body.text.includes(v), `${v} stayed in ${r.body.text}`);
      for (const [type, n] of Object.entries(counts)) assert.equal(r.body.counts[type], n, type);
    }
  });
});
