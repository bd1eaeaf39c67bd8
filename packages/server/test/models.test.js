// The model tiers on small made models: tokenising, windowing and decoding, each tier from text
// to masked person, linkage, the fallback to the pattern rules, and inference off the HTTP loop.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { readConfig } from '../src/config.js';
import { engine } from '../src/engine.js';
import { Mapping } from '../src/mappings/mapping.js';
import { linkedEntry, nameWords } from '../src/masking/linkage.js';
import { maskText } from '../src/masking/mask.js';
import { parsePolicy } from '../src/masking/policy.js';
import { ChunkBuffers, chooseSpans, chunkInputs, chunkWords, readSpans } from '../src/models/gliner.js';
import { readClass } from '../src/models/labels.js';
import { loadTokenClassifier } from '../src/models/load.js';
import { joinFindings, looksLikeSource, startModelTier, withModels } from '../src/models/tier.js';
import { windows } from '../src/models/token-classifier.js';
import { loadTokenizer } from '../src/models/tokenizer.js';
import { startService } from '../src/service.js';
import { call, freePort, renumbered, startBuilt, stopBuilt } from './helpers.js';
import { makeAll, makeLiteModel } from './models/make.js';

const root = mkdtempSync(join(tmpdir(), 'oskra-models-'));
const LITE = join(root, 'lite');
const FULL = join(root, 'models/onnx-community/gliner_multi_pii-v1');
const PF = join(root, 'models/openai/privacy-filter');
const children = new Set();
const SIGNED = 'Marta Vidal Roca signed with Jordi Puig Serra in Barcelona.';

before(() => makeAll(root));
after(() => {
  for (const child of children) child.kill('SIGKILL');
  rmSync(root, { recursive: true, force: true });
});

const pieces = (tok, text) => {
  const enc = tok.encode(text);
  return [...enc.ids].map((id, i) => [id, text.slice(enc.starts[i], enc.ends[i]), enc.words[i]]);
};

describe('tokenizers', () => {
  const wordPiece = loadTokenizer({
    model: {
      type: 'WordPiece',
      unk_token: '[UNK]',
      vocab: { '[UNK]': 0, '[CLS]': 1, '[SEP]': 2, Zor: 3, '##van': 4, ',': 5, Ana: 6, élan: 7 },
    },
    normalizer: { type: 'BertNormalizer', lowercase: false },
    pre_tokenizer: { type: 'BertPreTokenizer' },
  });

  test('word pieces carry their own offsets; punctuation stands alone; unknown words are one piece', () => {
    const cases = [
      [
        'Zorvan',
        [
          [3, 'Zor', 0],
          [4, 'van', 0],
        ],
      ],
      [
        '  Ana,Zorvan\n',
        [
          [6, 'Ana', 0],
          [5, ',', 1],
          [3, 'Zor', 2],
          [4, 'van', 2],
        ],
      ],
      [
        'Zorvanx élan',
        [
          [0, 'Zorvanx', 0],
          [7, 'élan', 1],
        ],
      ],
      [
        'Ana\u0000Ana',
        [
          [6, 'Ana', 0],
          [6, 'Ana', 1],
        ],
      ],
      [
        '😀 Ana',
        [
          [0, '😀', 0],
          [6, 'Ana', 1],
        ],
      ],
      ['', []],
    ];
    for (const [text, want] of cases) assert.deepEqual(pieces(wordPiece, text), want, text);
  });

  test('a lower-casing model strips accents and still points into the original text', () => {
    const lower = loadTokenizer({
      model: { type: 'WordPiece', unk_token: '[UNK]', vocab: { '[UNK]': 0, '[CLS]': 1, '[SEP]': 2, elan: 3 } },
      normalizer: { type: 'BertNormalizer', lowercase: true },
      pre_tokenizer: { type: 'BertPreTokenizer' },
    });
    assert.deepEqual(pieces(lower, 'Élan'), [[3, 'Élan', 0]]);
  });

  test('Unigram takes the best-scoring split, marks word starts, and keeps added tokens whole', () => {
    const uni = loadTokenizer({
      added_tokens: [{ id: 5, content: '<<ENT>>' }],
      pre_tokenizer: { type: 'Metaspace', replacement: '\u2581' },
      model: {
        type: 'Unigram',
        unk_id: 0,
        vocab: [
          ['<unk>', 0],
          ['[CLS]', 0],
          ['[SEP]', 0],
          ['\u2581Zor', -2],
          ['van', -2],
          ['\u2581Zorvan', -3],
          ['<<ENT>>', 0],
          ['\u2581', -1],
          ['\u2581Z', -5],
          ['or', -5],
        ],
      },
    });
    assert.deepEqual(uni.encodeWord('Zorvan'), [5]);
    assert.deepEqual(uni.encodeWord('Zorvanqq'), [5, 0]);
    assert.deepEqual(uni.encodeWord('<<ENT>>'), [5]);
    assert.deepEqual([uni.cls, uni.sep], [1, 2]);
  });

  test('a long text with thousands of distinct words gives every word its own pieces', () => {
    const vocab = { '[UNK]': 0, '[CLS]': 1, '[SEP]': 2, Zor: 3, '##van': 4, a: 5, '##b': 6, '##c': 7, q562789: 8 };
    const tok = loadTokenizer({
      model: { type: 'WordPiece', unk_token: '[UNK]', vocab },
      pre_tokenizer: { type: 'BertPreTokenizer' },
    });
    // Words sharing lengths and prefixes, each seen again far apart, and two words of equal hash
    // (q562789 and q779192) that the vocabulary splits differently.
    const words = Array.from(
      { length: 5000 },
      (_, i) =>
        ['Zorvan', 'abc', 'ab', `a${'b'.repeat(i % 7)}c`, `x${i}`, `y${i % 300}`, `Zor${i}`, 'q562789', 'q779192'][
          i % 9
        ],
    );
    const text = [...words, ...words.reverse()].join(' ');
    const enc = tok.encode(text);
    const want = [];
    for (const m of text.matchAll(/\S+/g)) want.push(...tok.encodeWord(m[0]));
    assert.deepEqual([...enc.ids], want);
  });

  test('a tokenizer we cannot read is refused with its reason', () => {
    assert.throws(() => loadTokenizer({ model: { type: 'BPE' } }), /BPE is not supported/);
    assert.throws(() => loadTokenizer({}), /no model/);
  });
});

describe('windows and decoding', () => {
  test('every piece is read by exactly one window, each window fits the model', () => {
    for (const [count, size, overlap] of [
      [0, 8, 2],
      [5, 8, 2],
      [8, 8, 2],
      [9, 8, 2],
      [100, 8, 2],
      [1000, 510, 127],
      [37, 6, 5],
    ]) {
      const list = windows(count, size, overlap);
      const owners = new Array(count).fill(0);
      for (const w of list) {
        assert.ok(w.to - w.from <= size && w.from >= 0 && w.to <= count);
        assert.ok(w.own >= w.from && w.ownTo <= w.to, JSON.stringify(w));
        for (let p = w.own; p < w.ownTo; p++) owners[p]++;
      }
      assert.ok(
        owners.every((n) => n === 1),
        `${count}/${size}/${overlap}`,
      );
    }
  });

  test('a name across window edges comes out whole, the same as in one window', async () => {
    const small = join(root, 'lite-small');
    makeLiteModel(small, { window: 6 });
    const text = `${'signed with the contract . '.repeat(7)}${SIGNED} Ms Vidal met Zorvan of Acme Corp.`;
    const narrow = await (await loadTokenClassifier(small, 'onnx/model_quantized.onnx'))(text);
    const wide = await (await loadTokenClassifier(LITE, 'onnx/model_quantized.onnx'))(text);
    assert.deepEqual(narrow, wide);
    assert.deepEqual(
      wide.map((s) => [s.type, text.slice(s.start, s.end)]),
      [
        ['person', 'Marta Vidal Roca'],
        ['person', 'Jordi Puig Serra'],
        ['location', 'Barcelona'],
        ['person', 'Vidal'],
        ['person', 'Zorvan'],
        ['organization', 'Acme Corp'],
      ],
    );
  });

  test('model class names become our types; unknown classes are outside', () => {
    const cases = [
      ['B-PER', 'person', true],
      ['I-ORG', 'organization', false],
      ['B-LOC', 'location', true],
      ['I-DATE', 'date', false],
      ['B-private_person', 'person', true],
      ['S-street_address', 'address', true],
      ['O', null, false],
      ['B-MISC', null, true],
      ['B-FOOD', null, true],
    ];
    for (const [name, type, begin] of cases) {
      const got = readClass(name);
      assert.equal(got.type, type, name);
      if (type) assert.equal(got.begin, begin, name);
    }
  });

  test('span choice: best first, no overlaps, text order', () => {
    const s = (start, end, score) => ({ start, end, score, type: 'person' });
    assert.deepEqual(
      chooseSpans([s(0, 3, 0.6), s(0, 10, 0.9), s(5, 12, 0.95), s(12, 14, 0.7), s(20, 22, 0.5)]).map((x) => [
        x.start,
        x.end,
      ]),
      [
        [0, 3],
        [5, 12],
        [12, 14],
        [20, 22],
      ],
    );
  });

  test('span inputs of chunks of every size, written into the same buffers, list every span', () => {
    const tokenizer = { cls: 1, sep: 2 };
    const buffers = new ChunkBuffers();
    for (const [words, width] of [
      [384, 12],
      [5, 12],
      [1, 12],
      [400, 12],
      [12, 12],
      [13, 12],
      [3, 4],
      [20, 4],
    ]) {
      const pieces = Array.from({ length: words }, (_, i) => (i % 3 ? [7] : [8, 9]));
      const inputs = chunkInputs(
        { from: 0, to: words },
        pieces,
        [5, 6],
        tokenizer,
        { maxWidth: width, maxTokens: 2048 },
        buffers,
      );
      const idx = [...inputs.span_idx.data].map(Number);
      assert.deepEqual(inputs.span_idx.dims, [1, words * width, 2]);
      for (let w = 0, s = 0; w < words; w++) {
        for (let k = 0; k < width; k++, s++) {
          assert.deepEqual(
            [idx[2 * s], idx[2 * s + 1], inputs.span_mask.data[s]],
            [w, w + k, w + k < words ? 1 : 0],
            `${words}/${width} span ${w}+${k}`,
          );
        }
      }
      assert.deepEqual([...inputs.words_mask.data].map(Number), [
        0,
        0,
        0,
        ...pieces.flatMap((p, i) => [i + 1, ...p.slice(1).map(() => 0)]),
        0,
      ]);
      assert.deepEqual([...inputs.input_ids.data].map(Number), [1, 5, 6, ...pieces.flat(), 2]);
      assert.ok(
        inputs.attention_mask.data.every((x) => x === 1n) &&
          inputs.attention_mask.data.length === inputs.input_ids.data.length,
      );
    }
  });

  test('decoding finds exactly the scores above the threshold, in the order of the logits', () => {
    const walk = (logits, [, count, width, labels], chunk, words, types, threshold) => {
      const out = [];
      for (let w = 0; w < count; w++) {
        for (let k = 0; k < width && w + k < count; k++) {
          for (let c = 0; c < labels && c < types.length; c++) {
            const x = logits[(w * width + k) * labels + c];
            if (1 / (1 + Math.exp(-x)) > threshold)
              out.push([words.starts[chunk.from + w], words.ends[chunk.from + w + k], types[c]]);
          }
        }
      }
      return out;
    };
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    const odd = [NaN, -0, 0, 0.2, Math.log(0.55 / 0.45), Infinity, -Infinity];
    for (const [count, width, labels, types] of [
      [50, 12, 8, 8],
      [3, 12, 8, 8],
      [40, 4, 5, 3],
      [1, 1, 1, 1],
    ]) {
      const logits = Float32Array.from({ length: count * width * labels }, (_, i) =>
        i % 11 === 0 ? odd[i % odd.length] : (random() - 0.7) * 12,
      );
      const chunk = { from: 2, to: 2 + count };
      const words = {
        starts: Int32Array.from({ length: count + 2 }, (_, i) => 10 * i),
        ends: Int32Array.from({ length: count + 2 }, (_, i) => 10 * i + 5),
      };
      const names = ['person', 'organization', 'address', 'location', 'date', 'job', 'nationality', 'age'].slice(
        0,
        types,
      );
      for (const threshold of [0.3, 0.5, 0.55, 0.9]) {
        for (const data of [logits, Array.from(logits)]) {
          const out = [];
          readSpans(data, [1, count, width, labels], chunk, words, names, threshold, out);
          const want = walk(logits, [1, count, width, labels], chunk, words, names, threshold);
          assert.deepEqual(
            out.map((s) => [s.start, s.end, s.type]),
            want,
            `${count}/${width}/${labels} at ${threshold}`,
          );
        }
      }
    }
  });

  test('word chunks fit the token budget and overlap', () => {
    const words = Array.from({ length: 1000 }, (_, i) => (i % 7 === 0 ? [1, 2, 3] : [1]));
    const chunks = chunkWords(words, { maxWords: 384, maxTokens: 512, promptLength: 30 });
    for (const c of chunks) assert.ok(words.slice(c.from, c.to).flat().length <= 512 - 30 - 2 && c.to - c.from <= 384);
    for (let i = 1; i < chunks.length; i++) assert.ok(chunks[i].from < chunks[i - 1].to);
    assert.equal(chunks.at(-1).to, 1000);
  });

  test('pattern findings win where a model finding overlaps them', () => {
    const r = (start, end) => ({ start, end, type: 'email', source: 'regex' });
    const m = (start, end) => ({ start, end, type: 'person', source: 'model' });
    assert.deepEqual(joinFindings([r(5, 10), r(20, 25)], [m(0, 4), m(8, 12), m(12, 18), m(24, 30), m(40, 41)]), [
      m(0, 4),
      r(5, 10),
      m(12, 18),
      r(20, 25),
      m(40, 41),
    ]);
  });

  test('code and configuration read as source, prose does not', () => {
    assert.equal(looksLikeSource('const a = 1;\nfunction f() {\n  return a;\n}\n'), true);
    assert.equal(looksLikeSource('host: db\nuser: marta\npassword: x\n'), true);
    assert.equal(looksLikeSource(`${SIGNED}\nShe wrote to him.\nThey met twice.`), false);
  });
});

describe('linkage', () => {
  const rules = { isCredential: () => false, personPseudo: false, linkage: true };
  const maskPeople = (mapping, text, names) => {
    let from = 0;
    const found = names.map((n) => {
      const start = text.indexOf(n, from);
      from = start + n.length;
      return { start, end: from, type: 'person' };
    });
    return maskText({ text, found, mapping, policy: parsePolicy(null), surrogates: engine.surrogates, rules }).text;
  };

  test('each form of a name keeps a token of its own, and restores as it was written', () => {
    const m = new Mapping('m1', 0);
    assert.equal(maskPeople(m, 'Marta Vidal Roca signed.', ['Marta Vidal Roca']), '⟦PERSON_1⟧ signed.');
    const text = 'Then Marta Vidal and Ms Vidal, not Marta Puig.';
    const masked = maskPeople(m, text, ['Marta Vidal', 'Vidal', 'Marta Puig']);
    assert.equal(masked, 'Then ⟦PERSON_2⟧ and Ms ⟦PERSON_3⟧, not ⟦PERSON_4⟧.');
    assert.equal(m.restore(masked).text, text);
    // Both ways the store keeps a mapping: changes since the last save, and whole.
    const replayed = new Mapping('m1', 0);
    replayed.applyChanges(JSON.parse(m.takeChanges()));
    const again = Mapping.fromSnapshot(JSON.parse(m.snapshot()));
    for (const read of [replayed, again]) assert.equal(maskPeople(read, 'Ms Vidal', ['Vidal']), 'Ms ⟦PERSON_3⟧');
    // A store of an earlier version held a mention as another form of the full name's token: the
    // full name's token restores as it did, and the mention takes a token of its own from now on.
    const old = Mapping.fromSnapshot({
      id: 'old',
      createdAt: 0,
      usedAt: 0,
      counters: { PERSON: 1 },
      entries: [
        ['person', 'Marta Vidal Roca', '⟦PERSON_1⟧', 't'],
        ['person', 'Vidal', '⟦PERSON_1⟧', 'a'],
      ],
    });
    assert.equal(maskPeople(old, 'Ms Vidal', ['Vidal']), 'Ms ⟦PERSON_2⟧');
    assert.equal(old.restore('⟦PERSON_1⟧, Ms ⟦PERSON_2⟧').text, 'Marta Vidal Roca, Ms Vidal');
  });

  test('no link on a name that fits two people, or with linkage off', () => {
    const m = new Mapping('m2', 0);
    maskPeople(m, 'Marta Vidal Roca, Pere Vidal, Marta Soler', ['Marta Vidal Roca', 'Pere Vidal', 'Marta Soler']);
    assert.equal(linkedEntry(m, 'person', 'Marta'), null);
    assert.equal(linkedEntry(m, 'person', 'Pere').replacement, '⟦PERSON_2⟧');
    assert.equal(linkedEntry(m, 'person', 'Sr. Vidal'), null);
    assert.equal(linkedEntry(m, 'person', 'Roca').replacement, '⟦PERSON_1⟧');
    assert.equal(linkedEntry(m, 'organization', 'Roca'), null);
    const off = new Mapping('m3', 0);
    const text = 'Marta Vidal Roca and Ms Vidal';
    const found = [
      { start: 0, end: 16, type: 'person' },
      { start: 24, end: 29, type: 'person' },
    ];
    assert.equal(
      maskText({
        text,
        found,
        mapping: off,
        policy: parsePolicy(null),
        surrogates: engine.surrogates,
        rules: { ...rules, linkage: false },
      }).text,
      '⟦PERSON_1⟧ and Ms ⟦PERSON_2⟧',
    );
    assert.deepEqual(nameWords('Dr. Anne-Marie O’Neil'), ['anne-marie', 'o’neil']);
  });
});

// The service in this process with a tier's models, as the application configures it.
async function serve(env) {
  const port = await freePort();
  const log = [];
  const config = readConfig({ OSKRA_PORT: String(port), ...env });
  const models = await startModelTier(config, (l) => log.push(l));
  let token = '';
  const server = await new Promise((resolve) => {
    const stdout = {
      write: (s) => {
        token = s.trim().slice('OSKRA_TOKEN='.length);
        resolve(srv);
      },
    };
    const srv = startService({
      config: { ...config, tier: models ? models.tier : 'regex' },
      engine: withModels(engine, models),
      stdout,
      log: (l) => log.push(l),
      exit: () => {},
    });
  });
  const close = async () => {
    server.close();
    await models?.close();
  };
  return { port, log, token, close, mask: (text, extra = {}) => call(port, { token, body: { text, ...extra } }) };
}

describe('tiers in the service', () => {
  test('each tier masks the people, keeps the rules, and reports itself', async () => {
    const text = `${SIGNED} NIF 12345678Z, marta@example.com.`;
    const cases = [
      [{ OSKRA_TIER: 'regex' }, 'regex', '⟦PERSON_1⟧ signed with ⟦PERSON_2⟧ in Barcelona. NIF ⟦DNI_NIF_1⟧, ⟦EMAIL_1⟧.'],
      [
        { OSKRA_TIER: 'lite', OSKRA_MODEL_DIR: LITE },
        'lite',
        '⟦PERSON_1⟧ signed with ⟦PERSON_2⟧ in ⟦LOCATION_1⟧. NIF ⟦DNI_NIF_1⟧, ⟦EMAIL_1⟧.',
      ],
      [
        { OSKRA_TIER: 'full', OSKRA_MODEL_DIR: FULL, OSKRA_FULL_THRESHOLD: '0.55' },
        'full',
        '⟦PERSON_1⟧ signed with ⟦PERSON_2⟧ in ⟦LOCATION_1⟧. NIF ⟦DNI_NIF_1⟧, ⟦EMAIL_1⟧.',
      ],
    ];
    for (const [env, tier, masked] of cases) {
      const svc = await serve(env);
      try {
        assert.equal((await call(svc.port, { method: 'GET', path: '/health' })).body.tier, tier);
        const r = await svc.mask(text);
        assert.equal(r.status, 200);
        assert.equal(r.body.text, masked, tier);
        const back = await call(svc.port, {
          token: svc.token,
          path: '/unmask',
          body: { text: r.body.text, mappingId: r.body.mappingId },
        });
        assert.equal(back.body.text, text);
      } finally {
        await svc.close();
      }
    }
  });

  test('with linkage the full tier gives each form of a name its own token, restored as written', async () => {
    const svc = await serve({ OSKRA_TIER: 'full', OSKRA_MODEL_DIR: FULL, OSKRA_LINKAGE: '1' });
    try {
      const first = await svc.mask('Marta Vidal Roca signed.');
      const text = 'Marta Vidal wrote, and Ms Vidal met Zorvan.';
      const second = await svc.mask(text, { mappingId: first.body.mappingId });
      assert.equal(
        renumbered(`${first.body.text} ${second.body.text}`),
        '⟦PERSON_1⟧ signed. ⟦PERSON_2⟧ wrote, and Ms ⟦PERSON_3⟧ met ⟦PERSON_4⟧.',
      );
      const back = await call(svc.port, {
        token: svc.token,
        path: '/unmask',
        body: { text: second.body.text, mappingId: first.body.mappingId },
      });
      assert.equal(back.body.text, text);
    } finally {
      await svc.close();
    }
  });

  test('a threshold above every score finds no one', async () => {
    const svc = await serve({ OSKRA_TIER: 'full', OSKRA_MODEL_DIR: FULL, OSKRA_FULL_THRESHOLD: '0.999' });
    try {
      // A name the pattern rules have no evidence for: only a model could find it.
      const text = 'We met Zorvan in Barcelona.';
      assert.equal((await svc.mask(text)).body.text, text);
    } finally {
      await svc.close();
    }
  });

  test('source files go to the source-file model when it is there', async () => {
    const code = 'const owner = "Zorvan";\nconst team = "Acme Corp";\nlet x = 1;\n';
    const withPf = await serve({ OSKRA_TIER: 'full', OSKRA_MODEL_DIR: FULL, OSKRA_PF_MODEL_DIR: PF });
    const without = await serve({ OSKRA_TIER: 'full', OSKRA_MODEL_DIR: FULL });
    try {
      // The made source-file model knows people only; the document model also knows companies.
      assert.equal(
        (await withPf.mask(code)).body.text,
        'const owner = "⟦PERSON_1⟧";\nconst team = "Acme Corp";\nlet x = 1;\n',
      );
      assert.equal(
        (await without.mask(code)).body.text,
        'const owner = "⟦PERSON_1⟧";\nconst team = "⟦ORGANIZATION_1⟧";\nlet x = 1;\n',
      );
      assert.equal((await withPf.mask(SIGNED)).body.counts.location, 1);
    } finally {
      await withPf.close();
      await without.close();
    }
  });

  test('a model folder that cannot be loaded is reported and the service detects with the rules', async () => {
    const broken = join(root, 'broken');
    makeLiteModel(broken);
    writeFileSync(join(broken, 'onnx/model_quantized.onnx'), 'not a model');
    const badPf = join(root, 'bad-pf');
    makeAll(join(root, 'again'));
    const cases = [
      [
        { OSKRA_TIER: 'lite', OSKRA_MODEL_DIR: broken },
        'regex',
        /model folder .*broken could not be loaded \(onnx\/model_quantized\.onnx: .*\); detecting with the regex tier/,
      ],
      [
        { OSKRA_TIER: 'lite', OSKRA_MODEL_DIR: join(root, 'missing') },
        'regex',
        /could not be loaded \(tokenizer\.json: ENOENT\)/,
      ],
      [{ OSKRA_TIER: 'full' }, 'regex', /tier full requested without OSKRA_MODEL_DIR/],
      [
        { OSKRA_TIER: 'full', OSKRA_MODEL_DIR: FULL, OSKRA_PF_MODEL_DIR: badPf },
        'full',
        /source-file model could not be loaded \(tokenizer\.json: ENOENT\); source files use the document model/,
      ],
    ];
    for (const [env, tier, line] of cases) {
      const svc = await serve(env);
      try {
        assert.equal((await call(svc.port, { method: 'GET', path: '/health' })).body.tier, tier);
        assert.ok(
          svc.log.some((l) => line.test(l)),
          svc.log.join('\n'),
        );
        assert.equal((await svc.mask('write to marta@example.com')).body.text, 'write to ⟦EMAIL_1⟧');
      } finally {
        await svc.close();
      }
    }
  });

  test('a long text is read in the worker while /health still answers', async () => {
    const svc = await serve({ OSKRA_TIER: 'full', OSKRA_MODEL_DIR: FULL });
    try {
      const text = `${SIGNED} `.repeat(15_000);
      let masked = false;
      const long = svc.mask(text).then((r) => {
        masked = true;
        return r;
      });
      await new Promise((resolve) => setTimeout(resolve, 50));
      const health = await call(svc.port, { method: 'GET', path: '/health' });
      assert.equal(health.body.tier, 'full');
      assert.equal(masked, false, 'the long text should still be in the worker');
      const r = await long;
      assert.equal(r.body.counts.person, 30_000);
    } finally {
      await svc.close();
    }
  });
});

describe('built service', () => {
  test('loads its model worker from the bundle and masks with the full tier', async () => {
    const svc = await startBuilt(
      { OSKRA_TIER: 'full', OSKRA_MODEL_DIR: FULL, OSKRA_PF_MODEL_DIR: PF, OSKRA_FULL_THRESHOLD: '0.55' },
      children,
    );
    try {
      assert.equal((await call(svc.port, { method: 'GET', path: '/health' })).body.tier, 'full');
      assert.equal(
        (await call(svc.port, { token: svc.token, body: { text: 'Zorvan signed.' } })).body.text,
        '⟦PERSON_1⟧ signed.',
      );
      assert.match(svc.stderr, /tier=full/);
    } finally {
      await stopBuilt(svc);
    }
  });
});
