// Damaged files of every format and damaged requests to every route. The readers take a few
// hundred damaged files of each format here, in this process: each is read or refused with a 4xx
// (a reader's own exception is refused as a damaged file by the document lane), and none may
// crash the process or hang. Then the built service takes damaged files and requests from eight
// clients at once: none may take it down, leave a request unanswered or be answered with a 5xx
// other than a refused store. The same at length, with OCR: bench/fuzz.mjs.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { ServiceError } from '../src/errors.js';
import { locateText, readDocument } from '../src/documents/extract.js';
import { decodeImage, greyPage } from '../src/documents/image.js';
import { Ocr } from '../src/documents/ocr.js';
import { fileRequests, routeRequests, run, seedFiles } from './fuzz.js';
import { startBuilt, stopBuilt } from './helpers.js';
import { mutate, random } from './mutate.js';

const SEED = 20261215;
const PER_FORMAT = 200;
const work = mkdtempSync(path.join(tmpdir(), 'oskra-fuzz-'));
let seeds;
before(async () => {
  seeds = await seedFiles();
});
after(() => rmSync(work, { recursive: true, force: true }));

// pdf.js leaves the promise of a damaged page-tree node it never reaches unhandled, which the
// reader lets go (see pdf.js) where the service reads documents: in a thread of its own. Here the
// test runner would take it for a failure, so while the files are read the reader's handler is
// the only one, as it is in that thread; any other unhandled rejection still fails the test.
async function asInADocumentThread(work) {
  await import('../src/documents/pdf.js').then((pdf) => pdf.openPdf(new Uint8Array()).catch(() => {}));
  const runners = process.listeners('unhandledRejection');
  const reader = runners.filter((l) => l.name === 'ownRejection');
  for (const l of runners) if (!reader.includes(l)) process.off('unhandledRejection', l);
  try {
    return await work();
  } finally {
    await new Promise((resolve) => setImmediate(resolve));
    for (const l of runners) if (!reader.includes(l)) process.on('unhandledRejection', l);
  }
}

// The two run side by side: the service's threads wait on their own work meanwhile.
describe('damaged input', { concurrency: true }, () => {
  test('a few hundred damaged files of each format are read or refused, never crash or hang', () =>
    asInADocumentThread(readDamagedFiles));
  test('the service takes damaged files and requests from eight clients and answers each without a 5xx', () =>
    sendDamagedInput());
});

async function readDamagedFiles() {
  const rnd = random(SEED);
  const ocr = new Ocr({ assetsDir: null, langs: [] });
  const kinds = [...new Set(seeds.map((s) => s.kind))];
  const outcomes = {};
  for (const kind of kinds) {
    const mine = seeds.filter((s) => s.kind === kind);
    for (let i = 0; i < PER_FORMAT; i++) {
      const from = mine[i % mine.length];
      const damaged = new Uint8Array(from.remake && i % 2 ? from.remake(rnd) : mutate(from.bytes, kind, rnd));
      const reads = [() => readDocument({ filename: from.name, bytes: damaged.slice(), ocr })];
      if (from.burn && (kind !== 'pdf' || i % 4 === 0))
        reads.push(() => locateText({ filename: from.name, bytes: damaged.slice(), ocr }));
      if (['png', 'jpg', 'webp'].includes(kind))
        reads.push(
          () => greyPage(damaged),
          () => decodeImage(damaged),
        );
      for (const read of reads) {
        let outcome = 'read';
        try {
          await read();
        } catch (err) {
          outcome = err instanceof ServiceError ? err.status : 'refused as damaged';
          assert.ok(typeof outcome === 'string' || outcome < 500, `${from.name}: ${err.stack}`);
        }
        outcomes[kind] ??= {};
        outcomes[kind][outcome] = (outcomes[kind][outcome] ?? 0) + 1;
      }
    }
  }
  // Damage is read past where the format allows it, and refused where it does not.
  for (const kind of ['txt', 'csv', 'rtf', 'docx', 'pdf', 'png']) assert.ok(outcomes[kind].read > 0, kind);
  for (const kind of ['rtf', 'docx', 'pdf', 'png', 'jpg', 'webp']) assert.ok(outcomes[kind][422] > 0, kind);
}

function assertClean({ tally, faults }) {
  const shown = faults.map((f) => `${f.kind}: ${f.label} ${f.request.body?.filename ?? ''} → ${f.status} ${f.error}`);
  assert.deepEqual(
    { crashes: tally.crashes, hangs: tally.hangs, errors5xx: tally.errors5xx, resets: tally.resets },
    { crashes: 0, hangs: 0, errors5xx: 0, resets: 0 },
    shown.join('\n'),
  );
}

async function sendDamagedInput() {
  mkdirSync(path.join(work, 'home'));
  const svc = await startBuilt({
    HOME: path.join(work, 'home'),
    OSKRA_PERSIST_PATH: path.join(work, 'store.bin'),
    OSKRA_PERSIST_PASS: 'fuzz-pass',
    OSKRA_AUDIT_DB: path.join(work, 'audit.db'),
  });
  svc.alive = () => svc.child.exitCode === null && svc.child.signalCode === null;
  try {
    const options = { clients: 8, timeoutMs: 30_000, target: () => svc };
    const files = await run(fileRequests(seeds, { perFormat: 8, burnEvery: 4, seed: SEED + 1 }), options);
    assertClean(files);
    assert.ok(files.tally.ok > 0 && files.tally.refused4xx > 0, JSON.stringify(files.tally));
    assertClean(await run(routeRequests({ perRoute: 20, seed: SEED + 2 }), options));
  } finally {
    if (svc.alive()) await stopBuilt(svc);
  }
}
