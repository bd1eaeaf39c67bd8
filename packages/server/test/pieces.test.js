// Detection in pieces must find exactly what one pass over the whole text finds, wherever the
// text is cut.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';
import { buildCorpus } from '../bench/quality/corpus.mjs';
import { detect } from '../src/detect/index.js';
import { detectInParallel } from '../src/detect/parallel.js';
import { detectPiece, joinPieces, pieceTask, planPieces, tablesOf } from '../src/detect/pieces.js';
import { WorkerPool } from '../src/workers/pool.js';
import { CHARS_PER_THREAD, threadsFor } from '../src/workers/shares.js';

// Cuts at every line start and detects each piece in this thread, as the workers would.
function detectCutEverywhere(text, countries = null) {
  const pieces = planPieces(text, text.length, 1);
  const tables = tablesOf(text);
  const tasks = pieces.map((p) => pieceTask(text, p, tables));
  return {
    pieces,
    spans: joinPieces(
      tasks,
      tasks.map((t) => detectPiece({ ...t, countries })),
    ),
  };
}

const rows = (n, row) => Array.from({ length: n }, (_, i) => row(i)).join('\n');
const KEY = [
  '-----BEGIN RSA PRIVATE KEY-----',
  'Proc-Type: 4,ENCRYPTED',
  '',
  'MIIEpAIBAAKCAQEA3Tz2mr7SZiAMfQyuvBjM9Oi',
  '-----END RSA PRIVATE KEY-----',
].join('\n');

// Each line leans on the ones before it: keywords on the line above their value, tables whose
// header stands many lines up (comma, semicolon, tab and pipe, and lines mixing them), a blank
// line that ends a keyword's reach, long keywords (one far from its value, after a line that
// lets one pass read on from a value before it and a piece not), keyword lookalikes inside
// words, a key block with a blank line inside, and lone mentions of names written in full on
// other lines, before and after them, and the lines of address blocks that their postal code
// below makes addresses.
const SEAMS = [
  'Mbeleqwane will call back.',
  'Lucía presentó el informe.',
  'Patient record for Ann',
  'The Old Rectory',
  'Church Lane',
  'Little Haddon',
  'Skipton',
  'BD23 6QP',
  'Corso Francia 212/B',
  '10143 Torino',
  'NHS number:',
  '943 476 5919',
  'individual taxpayer identification number',
  '912701234',
  'y '.repeat(100),
  'NHS 943 476 5919',
  'x '.repeat(45),
  'individual taxpayer identification number',
  `${'as written down in the record of the yearly file'.padEnd(58, '.')}912701234`,
  'employer id number',
  '123456789',
  'classn 536904399 and xssn 536904399',
  'id,name,ssn,phone,account',
  rows(40, (i) => `${i},Ann ${i},536904399,612345678,ES91 2100 0418 4502 0005 1332`),
  'name;vat number;mobile;note, with comma',
  rows(30, (i) => `Bo ${i};07643520568;0803 123 4567;x, y`),
  'a,nin;phone',
  rows(20, (i) => (i % 2 ? `x,1234567890${i % 10};y` : `x;0803123456${i % 10},y`)),
  'customer\tnin\tbvn\tphone',
  rows(30, (i) => `Ada ${i}\t12345678901\t22123456789\t08031234567`),
  'a|nhs|tel',
  rows(10, (i) => `${i}|943 476 5919|020 7946 0958`),
  'tel',
  '',
  '612345678',
  'P.IVA',
  '07643520568',
  KEY,
  'key sk-proj-abcdefghijklmnopqrstuvwxyz123456 and mail maria.lopez@correo.es',
  `${'word '.repeat(60)}ssn 536904399`,
  'NIN: 12345678901, phone 08031234567',
  'Steuer-ID',
  '86 095 742 719',
  'password = "Tr0ub4dor&3x"',
  'The report was written by Kagiso Mbeleqwane last week.',
  'Reunión con Lucía Ferrández y Mamadou Diallo.',
  'Later, Mbeleqwane confirmed the figures. Mamadou pidió más tiempo.',
].join('\n');

describe('detection in pieces', () => {
  const corpus = buildCorpus(11, 3)
    .map((d) => d.text)
    .join('\n');

  test('cut at every line, a text built around its seams gives the findings of one pass', () => {
    const { pieces, spans } = detectCutEverywhere(SEAMS);
    assert.ok(pieces.length > 120, 'most lines are pieces of their own');
    const whole = detect(SEAMS, { mentions: true });
    assert.ok(whole.length > 250);
    const mentions = whole.filter((s) => /^(?:Mbeleqwane|Lucía|Mamadou)$/.test(SEAMS.slice(s.start, s.end)));
    assert.equal(mentions.length, 4);
    assert.deepEqual(spans, whole);
  });

  test('cut at every line, the quality corpus gives the findings of one pass, for all and for some countries', () => {
    for (const countries of [null, ['US', 'GB'], ['IT']]) {
      assert.deepEqual(
        detectCutEverywhere(corpus, countries).spans,
        detect(corpus, { countries, mentions: true }),
        String(countries),
      );
    }
  });

  test('no cut falls where a private key block may still be open', () => {
    const text = `${'line\n'.repeat(2000)}${KEY}\n${'x\n'.repeat(5000)}`;
    const pieces = planPieces(text, text.length, 1);
    const begin = text.indexOf('-----BEGIN');
    assert.ok(!pieces.some((p) => p.start > begin && p.start <= text.indexOf('-----END')));
    assert.deepEqual(
      pieces
        .map((p) => [p.start, p.end])
        .flat()
        .slice(1, -1),
      pieces.slice(1).flatMap((p) => [p.start, p.start]),
    );
    assert.equal(pieces.at(-1).end, text.length);
  });

  const pool = new WorkerPool({ size: 3 });
  after(() => pool.close());

  test('in worker threads, a large text gives the findings of one pass', async () => {
    const text = `${corpus}\n${SEAMS}\n${corpus}`;
    const spans = await detectInParallel(text, { countries: null }, pool, 4096);
    assert.deepEqual(spans, detect(text, { mentions: true }));
  });

  test('a text is given only as many threads as its size is worth, in as many pieces as before', async () => {
    const wide = new WorkerPool({ size: 4 });
    try {
      let text = SEAMS;
      while (text.length <= CHARS_PER_THREAD) text += `\n${corpus}`;
      assert.equal(planPieces(text, wide.size, 4096).length, 4);
      const spans = await detectInParallel(text, { countries: null }, wide, 4096);
      assert.equal(wide.threads, 2);
      assert.deepEqual(spans, detect(text, { mentions: true }));
    } finally {
      await wide.close();
    }
    // [characters, pool size, threads]: however large the text, a pool is never all given to it.
    for (const [length, poolSize, threads] of [
      [1, 8, 1],
      [CHARS_PER_THREAD + 1, 8, 2],
      [4 * CHARS_PER_THREAD, 8, 4],
      [40 * CHARS_PER_THREAD, 8, 4],
      [40 * CHARS_PER_THREAD, 2, 2],
    ])
      assert.equal(threadsFor(length, poolSize), threads, `${length} characters, ${poolSize} threads`);
  });
});
