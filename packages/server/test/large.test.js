// A large text is masked a share at a time and its reply written in worker threads: the reply
// must be byte for byte the one the request's own thread writes for a paste.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { detect } from '../src/detect/index.js';
import { engine } from '../src/engine.js';
import { mask, unmask } from '../src/handlers/text.js';
import { JsonParts } from '../src/http/reply.js';
import { Mapping } from '../src/mappings/mapping.js';
import { detectInParallel } from '../src/detect/parallel.js';
import { LARGE_TEXT, planLarge, renderLarge } from '../src/masking/large.js';
import { handOver, shareText } from '../src/workers/shared-text.js';
import { renderPiece } from '../src/masking/render.js';
import { maskedText } from '../src/masking/output.js';
import { inShares } from '../src/workers/shares.js';
import { maskText } from '../src/masking/mask.js';
import { parsePolicy } from '../src/masking/policy.js';
import { makeSurrogate } from '../src/surrogate/index.js';

const POLICY = {
  default: 'REDACT',
  email: 'PSEUDO',
  phone: 'PSEUDO',
  iban: 'PSEUDO',
  dni_nif: 'PSEUDO',
  password: 'PSEUDO',
  credit_card: 'KEEP',
};
const CONFIG = { countries: null, personPseudo: false, linkage: false };

function seeded(seed) {
  let s = seed;
  return () => (s = (s * 16807) % 2147483647) / 2147483647;
}

// Lines with values of several kinds, JSON's awkward characters (quotes, backslashes, control
// and line-separator characters), text outside the basic plane, typed token shapes and a key
// block across lines.
function largeText() {
  const lines = [];
  for (let i = 0; lines.join('\n').length < LARGE_TEXT * 3; i++) {
    const n = String(i).padStart(4, '0');
    lines.push(
      `${i}. "user${n}@example.com" \\ tab\there \u0001 \u2028 café 東京 🎉 call +34 612 345 ${n.slice(1)} or ana@x.org`,
      `DNI 12345678Z, IBAN ES91 2100 0418 4502 0005 1332, card 4111 1111 1111 1111, typed ⟦EMAIL_${i % 7}⟧ and PHONE_${i % 5}`,
      i % 50 === 0
        ? '-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA3Tz2mr7SZiAMfQyuvBjM9Oi\n\nabc\n-----END RSA PRIVATE KEY-----'
        : 'password: Xk9!pq2Lm and nothing else',
    );
  }
  return lines.join('\n');
}

async function masked(text, includeSpans, detectWith = engine.detect) {
  const registry = { acquire: () => new Mapping('m', 0), release() {}, checkRoom() {}, commit() {} };
  const seededEngine = { ...engine, detect: detectWith, surrogates: { makeSurrogate, rng: seeded(7) } };
  const reply = await mask({ text, policy: POLICY, includeSpans }, { config: CONFIG, registry, engine: seededEngine });
  assert.ok(reply instanceof JsonParts);
  return Buffer.concat(reply.parts.map((p) => (typeof p === 'string' ? Buffer.from(p) : p))).toString('utf8');
}

function maskedHere(text, includeSpans) {
  const mapping = new Mapping('m', 0);
  const r = maskText({
    text,
    found: detect(text),
    mapping,
    policy: parsePolicy(POLICY),
    surrogates: { makeSurrogate, rng: seeded(7) },
    rules: { isCredential: engine.isCredential, personPseudo: false, linkage: false },
    includeSpans,
  });
  const reply = { text: r.text, mappingId: 'm', counts: r.counts };
  if (includeSpans) reply.spans = r.spans;
  return JSON.stringify(reply);
}

describe('large texts', () => {
  test('the reply written in pieces equals the one written at once, with and without spans', async () => {
    // Also from the text left in shared memory by the thread that parsed the body: two bytes a
    // character, and one for a text that has nothing beyond Latin-1.
    const wide = largeText();
    const narrow = wide.replace(/[^\u0000-\u00ff]/g, 'ñ');
    for (const text of [wide, narrow]) {
      assert.equal(shareText(text).wide, text === wide);
      for (const includeSpans of [true, false]) {
        const expected = maskedHere(text, includeSpans);
        assert.equal(await masked(text, includeSpans), expected);
        assert.equal(await masked(shareText(text), includeSpans), expected);
        if (!includeSpans) assert.ok(!expected.includes('12345678Z') && !expected.includes('ana@x.org'));
      }
    }
  });

  test('token shapes typed into a shared text are never issued, as for a string', async () => {
    // Far apart in runs of lines of their own: ⟦⟧ only in a text beyond Latin-1, a bare shape in
    // either, an underscore at a line's end before a digit on the next line in both.
    const filler = 'nothing to see on this line_\n9 and this one\n'.repeat(LARGE_TEXT / 32);
    for (const [typed, tail] of [
      ['⟦PASSWORD_1⟧', '東京'],
      ['PASSWORD_1', ''],
    ]) {
      const text = `${filler}typed ${typed} above\n${filler}password: Xk9!pq2Lm\n${filler}${tail}`;
      const expected = maskedHere(text, false);
      assert.ok(JSON.parse(expected).text.includes('⟦PASSWORD_2⟧'));
      assert.equal(await masked(shareText(text), false), expected);
    }
  });

  test('a shared text reserves the token shapes a string does, in the same order', async () => {
    // Shapes at line starts and ends, many to a run of lines, and one ending the text.
    const random = seeded(3);
    const lines = [];
    for (let i = 0, size = 0; size < LARGE_TEXT * 3; i++) {
      const n = Math.floor(random() * 1000);
      const line = [
        `FOO_${n} starts`,
        `ends with [phone_${n}]`,
        'user_x and _9 and a_ 1',
        `⟦EMAIL_${n}⟧ or 【IBAN_${n}】`,
      ];
      // Sparse in the last run, beyond what is read past each line that may hold one.
      lines.push(size < LARGE_TEXT * 2 || i % 300 === 0 ? line[i % 4] : 'plain words only');
      size += lines[lines.length - 1].length + 1;
    }
    const wide = `${lines.join('\n')}\nlast BAR_7`;
    for (const text of [wide, wide.replace(/[^\u0000-\u00ff]/g, '_')]) {
      const reserved = [];
      for (const sent of [text, shareText(text)]) {
        const mapping = new Mapping('m', 0);
        const plan = {
          text: sent,
          found: [],
          mapping,
          policy: parsePolicy(POLICY),
          surrogates: { makeSurrogate, rng: seeded(7) },
          rules: { isCredential: engine.isCredential, personPseudo: false, linkage: false },
        };
        await planLarge(plan);
        reserved.push([...mapping.reserved]);
      }
      assert.ok(reserved[0].length > 1000 && reserved[0].includes('⟦BAR_7⟧'));
      assert.deepEqual(reserved[1], reserved[0]);
    }
  });

  test('a value spanning most lines is never cut between pieces', async () => {
    const text = 'line\n'.repeat(LARGE_TEXT / 2);
    const found = [{ start: 12, end: text.length - 12, type: 'secret', source: 'regex' }];
    const reply = JSON.parse(await masked(text, false, () => found));
    assert.equal(reply.text, `${text.slice(0, 12)}⟦SECRET_1⟧${text.slice(-12)}`);
  });

  test('a large text is restored a run of lines at a time as it would be at once', async () => {
    const text = largeText();
    const mapping = new Mapping('m', 0);
    const found = detect(text);
    const { text: maskedText } = maskText({
      text,
      found,
      mapping,
      policy: parsePolicy(POLICY),
      surrogates: { makeSurrogate, rng: seeded(3) },
      rules: { isCredential: engine.isCredential, personPseudo: false, linkage: false },
    });
    // An AI tool's reply: rewritten token shapes and tokens this mapping never issued mixed in.
    assert.ok(maskedText.includes('⟦PASSWORD_1⟧'));
    const reply = `${maskedText.replaceAll('⟦PASSWORD_1⟧', '[password_1]')}\n⟦PASSWORD_99⟧`;
    const registry = { get: () => mapping, touch() {} };
    const expected = JSON.stringify(mapping.restore(reply));
    for (const sent of [reply, shareText(reply)]) {
      const parts = (await unmask({ text: sent, mappingId: 'm' }, { registry })).parts;
      const got = Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p) : p))).toString('utf8');
      assert.equal(got, expected);
    }
    assert.ok(JSON.parse(expected).unrestored > 0);
  });

  test('a large text without any value comes back as it was', async () => {
    const text = 'Nothing to see here, only prose. '.repeat(LARGE_TEXT / 16);
    assert.equal(await masked(text, true), JSON.stringify({ text, mappingId: 'm', counts: {}, spans: [] }));
  });

  test('work done in shares lets other requests run before it ends, and does all of it in order', async () => {
    const done = [];
    let otherRan = null;
    setImmediate(() => (otherRan = done.length));
    await inShares(200, (from, to) => {
      const until = performance.now() + 0.1 * (to - from);
      while (performance.now() < until); // items that take a while
      for (let i = from; i < to; i++) done.push(i);
    });
    assert.deepEqual(done, [...Array(200).keys()]);
    assert.ok(otherRan !== null && otherRan < 200, 'nothing else ran until the work had ended');
  });

  test('a text in shared memory reads as the string it was written from', () => {
    // Latin-1 only, and beyond it: astral characters, a lone surrogate, line breaks at both ends.
    for (const text of ['\nplain café line\nnext\n', '\n東京 🎉 \ud800 end\n\n']) {
      const shared = shareText(text);
      assert.equal(shared.length, text.length);
      assert.equal(String(shared), text);
      for (const [a, b] of [
        [0, 5],
        [3, undefined],
        [-4, -1],
        [7, 2],
        [-99, 99],
        [text.length, text.length + 1],
      ])
        assert.equal(shared.slice(a, b), text.slice(a, b), `slice(${a}, ${b})`);
      for (const at of [-5, 0, 1, 6, text.length - 1, text.length, 99]) {
        assert.equal(shared.indexOf('\n', at), text.indexOf('\n', at), `indexOf at ${at}`);
        assert.equal(shared.lastIndexOf('\n', at), text.lastIndexOf('\n', at), `lastIndexOf at ${at}`);
      }
    }
  });

  test('a reply piece written from shared text equals JSON of the masked string', () => {
    // Each character between two values, in shared memory as a parsed body leaves it: every
    // Latin-1 character (one byte each), then characters of every UTF-8 length, pairs and lone
    // surrogates, one of them at a value's edge (two bytes each).
    const latin1 = Array.from({ length: 256 }, (_, c) => String.fromCharCode(c));
    const wide = [
      '\u0000',
      '"',
      '\\',
      '\u007f',
      'ñ',
      '\u07ff',
      '\u0800',
      '東',
      '\u2028',
      '\uffff',
      '🎉',
      '\ud800',
      '\udfff',
    ];
    wide.push('\ud83c', '\udf89x', '\ud83c\ud83c\udf89');
    for (const chars of [latin1, wide]) {
      let text = '';
      const starts = [];
      for (const ch of chars) {
        text += ch;
        starts.push(text.length);
        text += 'ab';
      }
      const shared = shareText(text);
      assert.equal(shared.wide, chars === wide);
      const n = chars.length;
      const ends = Int32Array.from(starts, (s) => s + 2);
      const surfaces = Array.from({ length: n }, (_, c) => (c % 2 ? '⟦EMAIL_1⟧' : 'x"\\y'));
      const records = {
        starts: Int32Array.from(starts),
        ends,
        types: new Int32Array(n),
        sources: new Int32Array(n),
        scores: new Float64Array(n).fill(1),
        typeNames: ['email'],
        sourceNames: ['regex'],
      };
      const out = renderPiece({
        text: handOver(shared),
        offset: 5,
        starts: records.starts,
        ends,
        surfaces,
        records,
      });
      const spans = starts.map((start, i) => ({ start, end: ends[i] }));
      const expected = maskedText(text, spans, surfaces, 0, n, 0);
      assert.equal(Buffer.from(out.text).toString('utf8'), JSON.stringify(expected).slice(1, -1));
      const written = JSON.parse(`[${Buffer.from(out.spans).toString('utf8')}]`);
      assert.deepEqual(written[n - 1], {
        type: 'email',
        surface: 'ab',
        start: starts[n - 1] + 5,
        end: starts[n - 1] + 7,
        score: 1,
        source: 'regex',
      });
    }
  });

  test('a piece that fails fails its request, and no failure is left unhandled', async () => {
    // Pieces are started a turn apart and awaited at the end; one failing meanwhile must not end
    // the process as an unhandled rejection.
    const gone = new Error('thread gone');
    const pool = { size: 4, lane: () => pool, run: () => Promise.reject(gone) };
    const unhandled = [];
    const note = (err) => unhandled.push(err);
    process.on('unhandledRejection', note);
    try {
      const text = 'line of text\n'.repeat(LARGE_TEXT);
      await assert.rejects(detectInParallel(text, {}, pool, 1024), gone);
      await assert.rejects(renderLarge(text, { spans: [], values: [], surfaces: [] }, { pool }), gone);
      await new Promise((resolve) => setTimeout(resolve, 20));
    } finally {
      process.off('unhandledRejection', note);
    }
    assert.deepEqual(unhandled, []);
  });
});
