// Person names and postal addresses found without a model, language by language: each found
// case names the rule it rests on and fails without it; each kept case is a word that looks
// like a name or an address and is not one; the linked cases run through the masking.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { detect } from '../src/detect/index.js';
import { CALENDAR, COMMON, FAMILY, GIVEN, PLACE, fold, lexicon } from '../src/detect/names/lexicon.js';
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

// [language, rule, text, findings]
const FOUND = [
  ['en', 'title', 'Please ask Mr Okonkwo to sign.', [P('Okonkwo')]],
  ['en', 'greeting', 'Dear Wanjiru,', [P('Wanjiru')]],
  ['en', 'form label, capitals', 'Full name: THABO NKOSI', [P('THABO NKOSI')]],
  ['en', 'display name', 'From: Kwame Mensah <kwame@example.org>', [P('Kwame Mensah')]],
  [
    'en',
    'list label',
    'Attendees: Otieno, Achieng Odhiambo, Chinedu Okafor',
    [P('Otieno'), P('Achieng Odhiambo'), P('Chinedu Okafor')],
  ],
  ['en', 'according to', 'according to Priya Raman, the fix is ready', [P('Priya Raman')]],
  ['en', 'kin word', 'her son Tunde will attend', [P('Tunde')]],
  ['en', 'sign-off', 'Best regards,\nAchieng Odhiambo', [P('Achieng Odhiambo')]],
  ['en', 'initial', 'Reviewed-by: K. Moloi', [P('K. Moloi')]],
  ['en', 'particles', 'The deed names Anna van der Merwe as buyer.', [P('Anna van der Merwe')]],
  ['en', 'apostrophe', "Sean O'Brien joined the call.", [P("Sean O'Brien")]],
  ['en', 'given and family names', 'We spoke with Mehmet Yılmaz yesterday.', [P('Mehmet Yılmaz')]],
  ['en', 'column of names', 'name,city\nZanele Dlamini,Durban', [P('Zanele Dlamini')]],
  [
    'en',
    'street, town and postal code',
    'Ship it to 14 Jacaranda Street, Menlo Park, Pretoria 0081.',
    [A('14 Jacaranda Street, Menlo Park, Pretoria 0081')],
  ],
  ['en', 'post-office box', 'P.O. Box 30123-00100, Nairobi', [A('P.O. Box 30123-00100, Nairobi')]],
  ['en', 'plot number', 'Plot 5, Adeola Odeku Street, Victoria Island', [A('Plot 5, Adeola Odeku Street')]],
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
  ['es', 'title', 'Estimada Sra. Etxeberria:', [P('Etxeberria')]],
  ['es', 'form label', 'Nombre y apellidos: Iñaki Goikoetxea Arrieta', [P('Iñaki Goikoetxea Arrieta')]],
  ['es', 'según', 'según Xabier Otegi, el pago llegó', [P('Xabier Otegi')]],
  ['es', 'kin word', 'su hija Uxía firmará mañana', [P('Uxía')]],
  ['es', 'Catalan "i" between family names', 'Un saludo,\nNúria Puig i Serra', [P('Núria Puig i Serra')]],
  ['es', 'two people joined by "y"', 'Marta y Jordi firmaron.', [P('Marta'), P('Jordi')]],
  ['es', 'family name that is a word', 'El comprador es Marta Vidal Roca.', [P('Marta Vidal Roca')]],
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
  ['fr', 'title', 'Bonjour Mme Lefèvre,', [P('Lefèvre')]],
  ['fr', 'form label', 'Prénom : Inès', [P('Inès')]],
  ['fr', 'selon', 'selon Jean-Baptiste Moreau, le contrat est signé', [P('Jean-Baptiste Moreau')]],
  ['fr', 'sign-off', 'Cordialement,\nCamille Girard', [P('Camille Girard')]],
  ['fr', 'number first', '12 rue de la Paix, 75002 Paris', [A('12 rue de la Paix, 75002 Paris')]],
  ['de', 'title', 'Sehr geehrter Herr Schäfer,', [P('Schäfer')]],
  ['de', 'form label', 'Vorname: Lukas', [P('Lukas')]],
  ['de', 'laut', 'laut Hannah Becker ist alles bereit', [P('Hannah Becker')]],
  ['de', 'sign-off', 'Mit freundlichen Grüßen\nJonas Wolf', [P('Jonas Wolf')]],
  [
    'de',
    'street joined to its type',
    'Bitte an Lindenstraße 12, 10115 Berlin senden.',
    [A('Lindenstraße 12, 10115 Berlin')],
  ],
  ['it', 'title', 'Gentile Sig.ra Bianchi,', [P('Bianchi')]],
  ['it', 'title in running text', 'Il dott. Rossi ha firmato.', [P('Rossi')]],
  ['it', 'form label', 'Cognome: Esposito', [P('Esposito')]],
  ['it', 'secondo', 'secondo Giulia Ricci il pagamento è arrivato', [P('Giulia Ricci')]],
  ['it', 'sign-off', 'Cordiali saluti,\nMatteo Greco', [P('Matteo Greco')]],
  ['it', 'via and postal code', 'Via Garibaldi 5, 00184 Roma', [A('Via Garibaldi 5, 00184 Roma')]],
  ['pt', 'title', 'Olá Sr. Ferreira,', [P('Ferreira')]],
  ['pt', 'form label', 'Nome: João Pedro Santos', [P('João Pedro Santos')]],
  ['pt', 'segundo', 'segundo Ana Sousa, o contrato está pronto', [P('Ana Sousa')]],
  ['pt', 'sign-off', 'Atenciosamente,\nRicardo Almeida', [P('Ricardo Almeida')]],
  ['pt', 'Portuguese postal code', 'Rua Augusta, 274, 1100-053 Lisboa', [A('Rua Augusta, 274, 1100-053 Lisboa')]],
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
      ['東京', 0],
      ['zzqx', 0],
      ['', 0],
      ['a'.repeat(300), 0],
      ['ana\u{1F600}', 0],
    ])
      assert.equal(lex.of(fold(word)) & (kinds || 0xff), kinds, word);
  });

  test('a name shown in full is known where it stands again in the same text', () => {
    const text = 'Signed by Kagiso Molefe today. Molefe phoned back.';
    assert.deepEqual(soft(text), [P('Kagiso Molefe')]);
    assert.deepEqual(soft(text, { mentions: true }), [P('Kagiso Molefe'), P('Molefe')]);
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

  test('a family name, a titled name and a given name get the token of the one person they fit', () => {
    const m = new Mapping('n1', 0);
    assert.equal(mask(m, 'Buyer: Marta Vidal Roca.'), 'Buyer: ⟦PERSON_1⟧.');
    assert.equal(
      mask(m, 'Vidal paid. Ms Vidal agreed; Dear Marta,'),
      '⟦PERSON_1⟧ paid. Ms ⟦PERSON_1⟧ agreed; Dear ⟦PERSON_1⟧,',
    );
    assert.equal(m.restore('⟦PERSON_1⟧ signed').text, 'Marta Vidal Roca signed');
    // Two Martas: "Marta" alone fits both and is a person of its own.
    const two = new Mapping('n3', 0);
    assert.equal(
      mask(two, 'Buyer: Marta Vidal Roca. Seller: Marta Soler Puig.'),
      'Buyer: ⟦PERSON_1⟧. Seller: ⟦PERSON_2⟧.',
    );
    assert.equal(mask(two, 'Dear Marta, Ms Soler'), 'Dear ⟦PERSON_3⟧, Ms ⟦PERSON_2⟧');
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
