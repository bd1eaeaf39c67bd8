import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Mapping } from '../src/mappings/mapping.js';
import { maskText } from '../src/masking/mask.js';
import { decideActions, parsePolicy } from '../src/masking/policy.js';
import { engine as realEngine } from '../src/engine.js';
import { SURROGATE_POLICY, fakeEngine } from './helpers.js';

const RULES = { isCredential: fakeEngine.isCredential, personPseudo: true, linkage: false };

function run(mapping, text, policy = null, { engine = fakeEngine, rules = RULES, found } = {}) {
  return maskText({
    text,
    found: found ?? engine.detect(text),
    mapping,
    policy: parsePolicy(policy),
    surrogates: engine.surrogates,
    rules,
    includeSpans: true,
  });
}

describe('policy', () => {
  const span = (type) => ({ type });
  const cases = [
    // name, policy, types, rules, expected actions
    ['no policy masks everything as tokens', null, ['email', 'person'], {}, ['REDACT', 'REDACT']],
    [
      'listed types win over the default',
      { default: 'KEEP', email: 'PSEUDO' },
      ['email', 'phone'],
      {},
      ['PSEUDO', 'KEEP'],
    ],
    [
      'credentials never become surrogates',
      { default: 'PSEUDO' },
      ['openai_key', 'password', 'email'],
      {},
      ['REDACT', 'REDACT', 'PSEUDO'],
    ],
    ['a credential may still be kept on purpose', { openai_key: 'KEEP' }, ['openai_key'], {}, ['KEEP']],
    [
      'person surrogates only when the service allows them',
      { person: 'PSEUDO' },
      ['person'],
      { personPseudo: false },
      ['REDACT'],
    ],
    [
      'linkage masks context next to an identifier',
      { default: 'REDACT', date: 'KEEP', url: 'KEEP' },
      ['date', 'email', 'url'],
      { linkage: true },
      ['REDACT', 'REDACT', 'REDACT'],
    ],
    [
      'linkage leaves context alone without an identifier',
      { default: 'REDACT', date: 'KEEP' },
      ['date', 'date'],
      { linkage: true },
      ['KEEP', 'KEEP'],
    ],
    [
      'linkage ignores identifiers that are kept',
      { default: 'KEEP' },
      ['date', 'email'],
      { linkage: true },
      ['KEEP', 'KEEP'],
    ],
  ];
  for (const [name, policy, types, rules, expected] of cases) {
    test(name, () => {
      const got = decideActions(parsePolicy(policy), types.map(span), { ...RULES, ...rules });
      assert.deepEqual(got, expected);
    });
  }
});

describe('tokens', () => {
  test('same value, same token; different values, next counter; counts per occurrence', () => {
    const m = new Mapping('m', 0);
    const a = run(m, 'a@x.org b@x.org a@x.org +34 600 000 001');
    assert.equal(a.text, '⟦EMAIL_1⟧ ⟦EMAIL_2⟧ ⟦EMAIL_1⟧ ⟦PHONE_1⟧');
    assert.deepEqual(a.counts, { email: 3, phone: 1 });
    const b = run(m, 'c@x.org then b@x.org');
    assert.equal(b.text, '⟦EMAIL_3⟧ then ⟦EMAIL_2⟧');
    assert.equal(b.changed, true);
    assert.equal(run(m, 'only b@x.org').changed, false);
  });

  test('KEEP leaves the value, uncounted; spans describe the values found in the input', () => {
    const m = new Mapping('m', 0);
    const text = 'On 2024-05-01 write ✉ ana@x.org';
    const r = run(m, text, { date: 'KEEP' });
    assert.equal(r.text, 'On 2024-05-01 write ✉ ⟦EMAIL_1⟧');
    assert.deepEqual(r.counts, { email: 1 });
    assert.deepEqual(
      r.spans.map((s) => [s.type, s.surface, s.start, s.end]),
      [
        ['date', '2024-05-01', 3, 13],
        ['email', 'ana@x.org', 22, 31],
      ],
    );
  });

  test('types become upper-case token names that the pages recognise', () => {
    const m = new Mapping('m', 0);
    const r = run(m, '12345678Z', null, { found: [{ start: 0, end: 9, type: 'dni_nif', source: 'regex' }] });
    assert.equal(r.text, '⟦DNI_NIF_1⟧');
    assert.match(r.text, /^⟦[A-Z0-9_]+⟧$/);
  });

  test('spans that overlap or leave the text are skipped, not trusted', () => {
    const m = new Mapping('m', 0);
    const found = [
      { start: 0, end: 3, type: 'a', source: 'regex' },
      { start: 2, end: 5, type: 'b', source: 'regex' },
      { start: 4, end: 7, type: 'd', source: 'regex' },
      { start: 6, end: 99, type: 'c', source: 'regex' },
    ];
    assert.equal(run(m, 'abc def', null, { found }).text, '⟦A_1⟧ ⟦D_1⟧');
  });
});

describe('round trips', () => {
  const texts = [
    'Dear ana@x.org, call +34 612 345 678 or mail bo@x.org (key sk-abcdefghijklmnopqrstuv).',
    'ana@x.org again, and 2024-01-02 stays; +34 612 345 678!',
    'No identifiers at all, just ⟦BRACKETS⟧ and ümlauts 🎉.',
  ];

  for (const [name, policy] of [
    ['tokens', null],
    ['surrogates', SURROGATE_POLICY],
  ]) {
    test(`several calls on one mapping restore exactly (${name})`, () => {
      const m = new Mapping('m', 0);
      const masked = texts.map((t) => run(m, t, policy).text);
      for (const [i, t] of masked.entries()) assert.equal(m.restore(t).text, texts[i]);
      assert.equal(m.restore(masked.join('\n')).text, texts.join('\n'));
      for (const t of masked) {
        assert.ok(!t.includes('ana@x.org') && !t.includes('612 345 678') && !t.includes('sk-abc'));
      }
    });
  }

  test('surrogates are format-valid stand-ins, credentials stay tokens', () => {
    const m = new Mapping('m', 0);
    const r = run(m, texts[0], SURROGATE_POLICY);
    assert.match(
      r.text,
      /^Dear user\d{6}@example\.org, call \+34 \d{3} \d{3} \d{3} or mail user\d{6}@example\.org \(key ⟦OPENAI_KEY_1⟧\)\.$/,
    );
  });

  test('a real value equal to an earlier surrogate is masked again, never passed or swapped', () => {
    // Forced collision: the generator's first offer for ana is exactly bo's real address.
    const m = new Mapping('m', 0);
    const offers = ['bo@x.org', 'other@example.org', '+34 600 000 009'];
    let calls = 0;
    const engine = { ...fakeEngine, surrogates: { makeSurrogate: () => offers[calls++], rng: Math.random } };
    const first = run(m, 'ana@x.org', SURROGATE_POLICY, { engine }).text;
    assert.equal(first, 'bo@x.org');
    const second = run(m, 'Reply to bo@x.org today', SURROGATE_POLICY, { engine }).text;
    assert.equal(second, 'Reply to other@example.org today');
    assert.equal(m.restore(second).text, 'Reply to bo@x.org today');
    assert.equal(m.restore(first).text, 'ana@x.org');
    // Without surrogates the colliding value gets a token of its own.
    const tokens = new Mapping('t', 0);
    calls = 0;
    run(tokens, 'ana@x.org', SURROGATE_POLICY, { engine });
    assert.deepEqual(tokens.restore(run(tokens, 'bo@x.org').text), { text: 'bo@x.org', restored: 1, unrestored: 0 });
    assert.equal(run(tokens, 'bo@x.org').text, '⟦EMAIL_1⟧');
  });

  test('surrogates never collide with real values or each other', () => {
    const m = new Mapping('m', 0);
    m.addSurrogate('email', 'earlier@x.org', 'given@x.org');
    m.addToken('username', 'held@x.org');
    // A generator that only offers values already taken (real values of any type among them)
    // must fall back to tokens.
    const offers = ['a@x.org', 'b@x.org', 'given@x.org', 'earlier@x.org', 'held@x.org'];
    let calls = 0;
    const engine = {
      ...fakeEngine,
      surrogates: { makeSurrogate: () => offers[calls++ % offers.length], rng: Math.random },
    };
    const r = run(m, 'a@x.org b@x.org', SURROGATE_POLICY, { engine });
    assert.equal(r.text, '⟦EMAIL_1⟧ ⟦EMAIL_2⟧');
    assert.equal(m.restore(`${r.text} given@x.org`).text, 'a@x.org b@x.org earlier@x.org');
  });

  test('restoring replaces whole surrogates only, the longest first', () => {
    const m = new Mapping('m', 0);
    m.addSurrogate('phone', 'REAL-SHORT', '+34 600 111 222');
    m.addSurrogate('phone', 'REAL-LONG', '+34 600 111 2223');
    m.addSurrogate('person', 'REAL-NAME', 'Ana');
    m.addSurrogate('nhs_uk', 'REAL-NUM', '943 476 5919');
    const cases = [
      ['+34 600 111 2223', 'REAL-LONG'],
      ['+34 600 111 222.', 'REAL-SHORT.'],
      ['Ana, Anabel, Banana, (Ana)', 'REAL-NAME, Anabel, Banana, (REAL-NAME)'],
      ['x+34 600 111 222', 'xREAL-SHORT'],
      // A number glued to letters, or Latin glued to CJK, still stands on its own.
      ['NHS943 476 5919é; 1943 476 5919; 943 476 59190', 'NHSREAL-NUMé; 1943 476 5919; 943 476 59190'],
      ['Ana東京', 'REAL-NAME東京'],
    ];
    for (const [input, expected] of cases) assert.equal(m.restore(input).text, expected, input);
  });

  test('token shapes typed in any masked text are never issued later', () => {
    const m = new Mapping('m', 0);
    const typed =
      'Fields: ⟦EMAIL_1⟧, [email_3], PHONE_1 and ⟦OTHER⟧; max_2 stays a word; ⟦PHONE 2⟧, ⟦note⟧ and a lone ⟦';
    assert.equal(run(m, typed).text, typed);
    const r = run(m, 'a@x.org b@x.org c@x.org +34 600 000 001');
    assert.equal(r.text, '⟦EMAIL_2⟧ ⟦EMAIL_4⟧ ⟦EMAIL_5⟧ ⟦PHONE_3⟧');
    const both = m.restore(`${typed}\n${r.text}`);
    assert.deepEqual(both, { text: `${typed}\na@x.org b@x.org c@x.org +34 600 000 001`, restored: 4, unrestored: 0 });
    // Token shapes met again after the mapping issued them are its own tokens coming back.
    const again = run(m, 'Quote: [EMAIL_2] and a@x.org');
    assert.equal(again.text, 'Quote: [EMAIL_2] and ⟦EMAIL_2⟧');
    assert.equal(m.restore(again.text).text, 'Quote: a@x.org and a@x.org');
  });

  test('tokens rewritten by AI tools are restored; what was put back and what stays token-like are counted', () => {
    const m = new Mapping('m', 0);
    const found = [
      { start: 0, end: 7, type: 'email', source: 'regex' },
      { start: 8, end: 23, type: 'phone', source: 'regex' },
      { start: 24, end: 33, type: 'dni_nif', source: 'regex' },
      { start: 34, end: 58, type: 'iban', source: 'regex' },
    ];
    const r = run(m, 'a@x.org +34 600 000 001 12345678Z ES9121000418450200051332', null, { found });
    assert.equal(r.text, '⟦EMAIL_1⟧ ⟦PHONE_1⟧ ⟦DNI_NIF_1⟧ ⟦IBAN_1⟧');
    const cases = [
      // reply from the AI tool, restored text, values put back, token-like strings left
      [
        '[IBAN_1] ⟦ EMAIL_1 ⟧ [[DNI_NIF_1]] ⟦phone_1⟧ PHONE_1',
        'ES9121000418450200051332 a@x.org 12345678Z +34 600 000 001 +34 600 000 001',
        5,
        0,
      ],
      [
        '{{email_1}} 【IBAN_1】 <Dni_Nif_1> ［PHONE_1］ (IBAN_1).',
        'a@x.org ES9121000418450200051332 12345678Z +34 600 000 001 (ES9121000418450200051332).',
        5,
        0,
      ],
      ['⟦EMAIL_9⟧ [EMAIL_2] PHONE_7 ⟦OTHER_1⟧', '⟦EMAIL_9⟧ [EMAIL_2] PHONE_7 ⟦OTHER_1⟧', 0, 4],
      // Words that only look alike, and names this mapping never issued, are plain text.
      ['xPHONE_1 PHONE_1x phone_1 MAX_1 [ref_1] PHONE_', 'xPHONE_1 PHONE_1x phone_1 MAX_1 [ref_1] PHONE_', 0, 0],
      ['no tokens at all', 'no tokens at all', 0, 0],
    ];
    for (const [reply, text, restored, unrestored] of cases)
      assert.deepEqual(m.restore(reply), { text, restored, unrestored }, reply);
  });

  test('a mangled token is restored when exactly one token fits, and counted as left otherwise', () => {
    const m = new Mapping('m', 0);
    const found = [
      { start: 0, end: 7, type: 'email', source: 'regex' },
      { start: 8, end: 15, type: 'email', source: 'regex' },
      { start: 16, end: 31, type: 'phone', source: 'regex' },
      { start: 32, end: 41, type: 'dni_nif', source: 'regex' },
    ];
    const r = run(m, 'a@x.org b@x.org +34 600 000 001 12345678Z', null, { found });
    assert.equal(r.text, '⟦EMAIL_1⟧ ⟦EMAIL_2⟧ ⟦PHONE_1⟧ ⟦DNI_NIF_1⟧');
    const PHONE = '+34 600 000 001';
    const cases = [
      // reply from the AI tool, restored text, values put back, token-like strings left
      ['Markdown: ⟦EMAIL\\_1⟧, \\[EMAIL\\_2\\], EMAIL\\_1.', 'Markdown: a@x.org, b@x.org, a@x.org.', 3, 0],
      ['Blanks: ⟦EMAIL 2⟧ ⟦DNI NIF 1⟧ ⟦ phone 1 ⟧', `Blanks: b@x.org 12345678Z ${PHONE}`, 3, 0],
      ['Unclosed: call ⟦PHONE_1 now; unopened: PHONE_1⟧.', `Unclosed: call ${PHONE} now; unopened: ${PHONE}.`, 2, 0],
      ['Doubled: ⟦⟦EMAIL_1⟧⟧', 'Doubled: a@x.org', 1, 0],
      // No counter: the one PHONE token fits; two EMAIL tokens do not.
      ['⟦PHONE⟧ and ⟦EMAIL⟧', `${PHONE} and ⟦EMAIL⟧`, 1, 1],
      // Nothing of this mapping fits, or only a token's bracket is left: left as written, counted.
      ['⟦EMAIL_9 ⟦PERSON 28⟧ ⟦DNI\\_NIF\\_2⟧', '⟦EMAIL_9 ⟦PERSON 28⟧ ⟦DNI\\_NIF\\_2⟧', 0, 3],
      ['a lone ⟦\nand ⟧, ⟦ ⟧, ⟦a note⟧', 'a lone ⟦\nand ⟧, ⟦ ⟧, ⟦a note⟧', 0, 4],
      ['⟦EMAIL_1⟧ then ⟦EMAIL_1', 'a@x.org then a@x.org', 2, 0],
    ];
    for (const [reply, text, restored, unrestored] of cases)
      assert.deepEqual(m.restore(reply), { text, restored, unrestored }, reply);
  });

  test('a mapping survives its stored form: whole, then what it gained since', () => {
    const m = new Mapping('m', 5);
    const tokens = run(m, texts[0]).text;
    const surrogates = run(m, 'zed@x.org', SURROGATE_POLICY).text;
    const whole = JSON.parse(m.snapshot());
    m.markSaved();
    assert.equal(m.takeChanges(), null);
    run(m, 'later@x.org and a typed ⟦EMAIL_4⟧');
    const copy = Mapping.fromSnapshot(whole);
    copy.applyChanges(JSON.parse(m.takeChanges()));
    assert.equal(copy.restore(`${tokens}|${surrogates}|⟦EMAIL_3⟧`).text, `${texts[0]}|zed@x.org|later@x.org`);
    assert.equal(run(copy, 'new@x.org').text, '⟦EMAIL_5⟧');
  });

  test('a mapping of thousands of values finds, restores and stores every one', () => {
    // Enough values of one type, and replacements, for their tables to be split in shards;
    // keys of every length, short ones and non-Latin ones among them.
    const m = new Mapping('m', 5);
    const values = Array.from({ length: 3000 }, (_, i) => (i % 7 === 0 ? `${i % 10}` : `${'ñ東'[i % 2]}${i}@x.org`));
    const replacements = values.map((v, i) =>
      i % 3 ? m.addToken('email', v).replacement : m.addSurrogate('email', v, `s${i}`).replacement,
    );
    assert.equal(m.size, new Set(values).size);
    const copy = Mapping.fromSnapshot(JSON.parse(m.snapshot()));
    for (const mapping of [m, copy]) {
      values.forEach((v) => assert.equal(mapping.find('email', v)?.value, v, v));
      assert.equal(mapping.find('email', 'absent@x.org'), undefined);
      assert.equal(mapping.restore(replacements.slice(1000, 1100).join(' ')).text, values.slice(1000, 1100).join(' '));
    }
    assert.equal(m.surrogateIsFree(values[2999], new Set()), false);
  });

  test('stored forms that are not a mapping are refused', () => {
    const good = JSON.parse(new Mapping('m', 5).snapshot());
    const bad = [
      { ...good, id: 7 },
      { ...good, createdAt: 'soon' },
      { ...good, counters: { EMAIL: -1 } },
      { ...good, entries: [['email', 'a@x.org', '⟦EMAIL_1⟧']] },
      { ...good, entries: [['email', 'a@x.org', '⟦EMAIL_1⟧', 'q']] },
      { ...good, reserved: [1] },
    ];
    for (const data of bad) assert.throws(() => Mapping.fromSnapshot(data), JSON.stringify(data));
  });
});

test('credential types are known by the detector list and by their names', () => {
  const credential = ['openai_key', 'secret', 'password', 'api_key', 'private_key', 'access_token', 'aws_secret'];
  const identifier = ['email', 'kra_pin_ke', 'iban', 'person', 'keyword'];
  for (const t of credential) assert.equal(realEngine.isCredential(t), true, t);
  for (const t of identifier) assert.equal(realEngine.isCredential(t), false, t);
});

test('with the real detector and generators: surrogates across calls restore exactly', () => {
  const policy = {
    default: 'REDACT',
    iban: 'PSEUDO',
    email: 'PSEUDO',
    phone: 'PSEUDO',
    dni_nif: 'PSEUDO',
    nhs_uk: 'PSEUDO',
    password: 'PSEUDO',
  };
  const texts = [
    'Client DNI 12345678Z, email laura.gomez@correo.es, mobile +34 612 345 678.',
    'Refund to IBAN ES91 2100 0418 4502 0005 1332; password: Xk9!pq2Lm',
    'Again laura.gomez@correo.es and 12345678Z, NHS 943 476 5919.',
  ];
  const raw = ['12345678Z', 'laura.gomez', '612 345 678', '2100 0418', 'Xk9!pq2Lm', '943 476 5919'];
  const m = new Mapping('m', 0);
  const masked = texts.map((t) => run(m, t, policy, { engine: realEngine }).text);
  for (const t of masked) for (const r of raw) assert.ok(!t.includes(r), r);
  assert.match(masked[1], /password: ⟦PASSWORD_1⟧$/);
  assert.equal(m.restore(masked.join('\n')).text, texts.join('\n'));
});

test('random mixes of identifiers, tokens and text always restore exactly', () => {
  const pieces = [
    'DNI 12345678Z',
    'NIE X1234567L',
    'ana@example.com',
    'ANA@EXAMPLE.COM',
    '+34 612 345 678',
    '612345678',
    'ES91 2100 0418 4502 0005 1332',
    '4111 1111 1111 1111',
    'NINO AB 12 34 56 C',
    'NHS 943 476 5919',
    'SSN 123-45-6789',
    'password: hunter2!',
    'sk-proj-abcdefghijklmnopqrstuvwxyz012345',
    'Steuer-ID 65929970489',
    'RSSMRA85T10A562S',
    'P.IVA 01234567897',
    '8001015009087',
    '(212) 555-0198',
    '東京',
    'é',
    '—',
    '\n',
    ' ',
    ',',
    '.',
    'x',
    '7',
    '⟦OTHER_1⟧',
    '"',
    '\\',
    'Zürich',
  ];
  const pseudo = {
    default: 'REDACT',
    ...Object.fromEntries(
      [
        'iban',
        'email',
        'phone',
        'dni_nif',
        'nie',
        'nino_uk',
        'nhs_uk',
        'ssn_us',
        'steuer_id_de',
        'codice_fiscale_it',
        'partita_iva_it',
        'sa_id_za',
        'credit_card',
        'password',
      ].map((t) => [t, 'PSEUDO']),
    ),
  };
  let seed = 1;
  const rnd = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  for (let round = 0; round < 60; round++) {
    const m = new Mapping('m', 0);
    const texts = [];
    const masked = [];
    for (let call = 0; call < 4; call++) {
      let t = '';
      for (let i = 1 + Math.floor(rnd() * 20); i > 0; i--)
        t += pieces[Math.floor(rnd() * pieces.length)] + (rnd() < 0.5 ? ' ' : '');
      const r = run(m, t, round % 2 ? pseudo : null, { engine: realEngine });
      for (const s of r.spans) assert.equal(t.slice(s.start, s.end), s.surface);
      texts.push(t);
      masked.push(r.text);
    }
    texts.forEach((t, i) => assert.equal(m.restore(masked[i]).text, t));
  }
});
