// Restoring gives back exactly what was masked, at every tier's detection, with linkage on and
// off and surrogates on and off, for texts whose people share given and family names; and a text
// masked under one mapping restored under another takes none of the other's values. Properties
// with a fixed seed, over letters as people write them.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import fc from 'fast-check';
import { readConfig } from '../src/config.js';
import { engine } from '../src/engine.js';
import { MappingRegistry } from '../src/mappings/registry.js';
import { maskText } from '../src/masking/mask.js';
import { parsePolicy } from '../src/masking/policy.js';
import { startModelTier, withModels } from '../src/models/tier.js';
import { makeSurrogate } from '../src/surrogate/index.js';
import { makeAll } from './models/make.js';

const SEED = 360036;
const root = mkdtempSync(join(tmpdir(), 'oskra-restore-'));
const tiers = { regex: engine };
const started = [];

before(async () => {
  makeAll(root);
  for (const [tier, dir] of [
    ['lite', join(root, 'lite')],
    ['full', join(root, 'models/onnx-community/gliner_multi_pii-v1')],
  ]) {
    const models = await startModelTier(readConfig({ OSKRA_TIER: tier, OSKRA_MODEL_DIR: dir }), () => {});
    assert.ok(models, `the ${tier} stand-in model loads`);
    started.push(models);
    tiers[tier] = withModels(engine, models);
  }
});
after(async () => {
  await Promise.all(started.map((m) => m.close()));
  rmSync(root, { recursive: true, force: true });
});

// Names the stand-in models know among them, so that every tier finds people of its own.
const GIVEN = ['Marta', 'Jordi', 'Lucia', 'Eileen', 'Colm', 'Brendan', 'Ingrid', 'Giulia'];
const FAMILY = ['Vidal', 'Roca', 'Puig', 'Serra', 'Garcia', 'Fitzgerald', 'Halvorsen', 'Bianchi'];
const TITLES = ['Mr', 'Mrs', 'Ms', 'Dr', 'Sra.', 'Signora'];

// A person as a text names them: in full, with two family names, titled, or by one name alone.
const person = fc
  .record({
    given: fc.constantFrom(...GIVEN),
    family: fc.constantFrom(...FAMILY),
    second: fc.constantFrom(...FAMILY),
    title: fc.constantFrom(...TITLES),
    form: fc.integer({ min: 0, max: 4 }),
  })
  .map(
    ({ given, family, second, title, form }) =>
      [
        `${given} ${family}`,
        `${given} ${family} ${second}`,
        `${title} ${family}`,
        given,
        `${title} ${given} ${family}`,
      ][form],
  );
const email = fc
  .record({ given: fc.constantFrom(...GIVEN), family: fc.constantFrom(...FAMILY) })
  .map(({ given, family }) => `${given}.${family}@example.com`.toLowerCase());
const phone = fc.integer({ min: 0, max: 999 }).map((n) => `+34 612 345 ${String(n).padStart(3, '0')}`);

const sentence = fc.oneof(
  person.map((p) => `Dear ${p},`),
  fc.tuple(person, person).map(([a, b]) => `${a} wrote to ${b} about the estate.`),
  person.map((p) => `Your son, ${p}, asked to be copied.`),
  person.map((p) => `Re: Estate of the late ${p}.`),
  fc.tuple(person, email).map(([p, e]) => `Signed by ${p}, ${e}.`),
  fc.tuple(person, phone).map(([p, n]) => `Call ${p} on ${n}.`),
  person.map((p) => `According to ${p}, the file is ready.`),
  // Text of the user's own that looks like a token (one the mapping issued would be its own
  // token coming back, and restore to its value).
  fc.constantFrom('Ref ⟦PERSON_999999⟧ stays.', 'See ⟦note⟧ and CASE_12.', 'A lone ⟦ here.', 'Ms ⟦EMAIL 7⟧'),
);
const letter = fc
  .tuple(fc.array(sentence, { minLength: 1, maxLength: 6 }), fc.constantFrom(' ', '\n', '\n\n'))
  .map(([parts, gap]) => parts.join(gap));

const CONTEXT = ['organization', 'location', 'job_title', 'nationality', 'date', 'age', 'url'];
// The policy the pages send, with surrogates on or off.
function policyOf(pseudo) {
  const policy = { default: 'REDACT' };
  if (pseudo) for (const type of ['email', 'phone', 'dni_nif', 'iban', 'address', 'person']) policy[type] = 'PSEUDO';
  for (const type of CONTEXT) policy[type] = 'KEEP';
  return parsePolicy(policy);
}

// Surrogates drawn from the run's own seed, so that a failure is found again.
function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const options = fc.record({
  tier: fc.constantFrom('regex', 'lite', 'full'),
  linkage: fc.boolean(),
  pseudo: fc.boolean(),
  seed: fc.integer(),
});

// Masks `texts` one after another into `mapping`, as a session of the Text panel does.
async function maskAll(texts, mapping, { tier, linkage, pseudo, seed }) {
  const rules = { isCredential: engine.isCredential, personPseudo: true, linkage };
  const surrogates = { makeSurrogate, rng: seeded(seed) };
  const out = [];
  for (const text of texts) {
    const found = await tiers[tier].detect(text, {});
    out.push(maskText({ text, found, mapping, policy: policyOf(pseudo), surrogates, rules }).text);
  }
  return out;
}

describe('restoring gives back exactly what was masked', () => {
  test('at every tier and option set, each text and all of them together', async () => {
    await fc.assert(
      fc.asyncProperty(fc.array(letter, { minLength: 1, maxLength: 3 }), options, async (texts, opts) => {
        const mapping = new MappingRegistry().create();
        const masked = await maskAll(texts, mapping, opts);
        for (let i = 0; i < texts.length; i++) {
          assert.deepEqual(mapping.restore(masked[i]).text, texts[i]);
          assert.equal(mapping.restore(masked[i]).unrestored, 0);
        }
        assert.equal(mapping.restore(masked.join('\n')).text, texts.join('\n'));
      }),
      { seed: SEED, numRuns: 120 },
    );
  });

  // With tokens: a surrogate is restored wherever its text stands, so one mapping's surrogate
  // standing inside another's (names are drawn from short lists) is taken for it; a token never is.
  test('a text masked under one mapping takes none of another mapping’s values', async () => {
    await fc.assert(
      fc.asyncProperty(letter, letter, options, async (a, b, opts) => {
        const registry = new MappingRegistry();
        const [first, second] = [registry.create(), registry.create()];
        const tokens = { ...opts, pseudo: false };
        const [maskedA] = await maskAll([a], first, tokens);
        await maskAll([b], second, tokens);
        const back = second.restore(maskedA);
        assert.equal(back.text, maskedA);
        assert.equal(back.restored, 0);
        // And the first mapping still restores its own text whole.
        assert.equal(first.restore(maskedA).text, a);
      }),
      { seed: SEED, numRuns: 80 },
    );
  });
});

describe('letters as people write them', () => {
  // Mother and son share a family name, the late husband too; a partial mention of a full name.
  const cases = [
    'Mrs Eileen Fitzgerald, 3 Orchard Lane, Leeds LS6 2QT. Re: Estate of the late Brendan Fitzgerald. Dear Mrs Fitzgerald, thank you for your letter. Your son, Colm Fitzgerald, asked to be copied.',
    'Dear Mr Ingrid Halvorsen. Later, Mr Halvorsen called. Ingrid wrote back.',
    'Marta Vidal Roca signed. Then Marta Vidal and Ms Vidal, not Marta Puig.',
  ];
  for (const tier of ['regex', 'lite', 'full']) {
    test(`${tier}: with linkage, with and without surrogates, each restores as written`, async () => {
      for (const pseudo of [false, true]) {
        const mapping = new MappingRegistry().create();
        const masked = await maskAll(cases, mapping, { tier, linkage: true, pseudo, seed: 7 });
        assert.equal(mapping.restore(masked.join('\n')).text, cases.join('\n'));
        if (pseudo) continue;
        // Mother and son are not one person to the model: no token names both.
        assert.doesNotMatch(masked[0], /Dear Mrs (⟦PERSON_\d+⟧).*Your son, \1,/);
      }
    });
  }
});
