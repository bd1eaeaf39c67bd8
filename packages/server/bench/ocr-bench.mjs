// OCR through the built service (build it first: npm run build), beside Debian's native engine
// on the same page when it is installed (apt-get install tesseract-ocr; the benchmark only).
//
//   node bench/ocr-bench.mjs [runs]
//
// Figures, each the median of `runs` (default 5), wall time beside the service's CPU time:
// - one 300-dpi scanned page (eng) through /mask-file, the recognizer already started (goal < 3 s);
// - the same page as the first request of a fresh service, which starts the recognizer too;
// - a scanned PDF of 4 such pages, whose pages are read side by side;
// - a 1-page text PDF through /burn-file, painted and read back with OCR;
// - the native engine on the same PNG: with the language data it ships and with the data the
//   service reads, on all cores it wants and on one (a recognizer of the service uses one).
// The machine's load is printed before and after: on a busy machine the CPU times show the work
// better than the clock, which includes waiting for a core.
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { PDFDocument } from 'pdf-lib';
import { leaseLines, pngOf, textPdf } from '../test/documents-fixtures.js';
import { cpuMs, loadLine, median, peakMb, post, rssMb, start } from './service.mjs';

const RUNS = Number(process.argv[2] ?? 5);

const pageLines = leaseLines(30);

const work = mkdtempSync(join(tmpdir(), 'oskra-ocr-bench-'));
const ocrDir = join(work, 'tesseract');
mkdirSync(join(ocrDir, 'lang'), { recursive: true });
const engData = createRequire(import.meta.url).resolve('@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz');
copyFileSync(engData, join(ocrDir, 'lang', 'eng.traineddata.gz'));
const env = { OSKRA_OCR_ASSETS_DIR: ocrDir, OSKRA_OCR_LANGS: 'eng' };

const b64 = (bytes) => Buffer.from(bytes).toString('base64');
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;

function row(name, goal, walls, cpus, extra = '') {
  const cpu = cpus ? `  CPU ${seconds(median(cpus)).padStart(8)}` : '';
  const range = `(${seconds(Math.min(...walls))}–${seconds(Math.max(...walls))})`;
  console.log(
    `${name.padEnd(46)} ${seconds(median(walls)).padStart(8)} ${range.padEnd(17)}${cpu}${goal ? `  goal < ${goal}` : ''}${extra}`,
  );
}

async function timed(svc, path, body) {
  const cpu0 = cpuMs(svc.child.pid);
  const t = process.hrtime.bigint();
  const reply = await post(svc.port, svc.token, path, body);
  return { wall: Number(process.hrtime.bigint() - t) / 1e6, cpu: cpuMs(svc.child.pid) - cpu0, reply };
}

async function serviceRows(page, scan4, textPage) {
  const svc = await start(env);
  try {
    const body = { filename: 'scan.png', dataBase64: b64(page) };
    await timed(svc, '/mask-file', body);
    const warm = [];
    for (let r = 0; r < RUNS; r++) warm.push(await timed(svc, '/mask-file', body));
    const lines = warm[0].reply.text.split('\n').filter(Boolean).length;
    row(
      'one 300-dpi page, recognizer started',
      '3 s',
      warm.map((x) => x.wall),
      warm.map((x) => x.cpu),
      `  ${lines} lines read`,
    );

    const scans = [];
    for (let r = 0; r < RUNS; r++)
      scans.push(await timed(svc, '/mask-file', { filename: 'scan.pdf', dataBase64: b64(scan4) }));
    row(
      '4-page scanned PDF',
      '',
      scans.map((x) => x.wall),
      scans.map((x) => x.cpu),
      `  ${seconds(median(scans.map((x) => x.wall)) / 4)} a page`,
    );

    const burns = [];
    for (let r = 0; r < RUNS; r++)
      burns.push(await timed(svc, '/burn-file', { filename: 'page.pdf', dataBase64: b64(textPage) }));
    const { checked, redactions } = burns[0].reply;
    row(
      '1-page text PDF, /burn-file',
      '',
      burns.map((x) => x.wall),
      burns.map((x) => x.cpu),
      `  ${redactions} painted, read back: ${checked === true ? 'yes' : 'no'}`,
    );
    console.log(
      `service resident memory: ${rssMb(svc.child.pid).toFixed(0)} MB now, ${peakMb(svc.child.pid).toFixed(0)} MB at the peak`,
    );
  } finally {
    svc.child.kill();
  }

  const cold = [];
  for (let r = 0; r < RUNS; r++) {
    const fresh = await start(env);
    try {
      cold.push(await timed(fresh, '/mask-file', { filename: 'scan.png', dataBase64: b64(page) }));
    } finally {
      fresh.child.kill();
    }
  }
  row(
    'the same page, first request of a fresh service',
    '',
    cold.map((x) => x.wall),
    cold.map((x) => x.cpu),
  );
}

function nativeRows(pngPath) {
  if (spawnSync('tesseract', ['--version']).status !== 0) {
    console.log('native engine: not installed (apt-get install tesseract-ocr), no peer figures');
    return;
  }
  const version = execFileSync('tesseract', ['--version'], { encoding: 'utf8' }).split('\n')[0];
  const ours = join(work, 'tessdata');
  mkdirSync(ours);
  writeFileSync(join(ours, 'eng.traineddata'), gunzipSync(readFileSync(engData)));
  const cases = [
    ['its own data, all cores', [], {}],
    ['its own data, one core', [], { OMP_THREAD_LIMIT: '1' }],
    ["the service's data, one core", ['--tessdata-dir', ours], { OMP_THREAD_LIMIT: '1' }],
  ];
  for (const [name, args, extra] of cases) {
    const walls = [];
    for (let r = 0; r < RUNS; r++) {
      const t = process.hrtime.bigint();
      const run = spawnSync('tesseract', [pngPath, '-', '--oem', '1', ...args], {
        env: { ...process.env, ...extra },
        timeout: 120_000,
      });
      if (run.status !== 0) {
        console.log(`${version}, ${name}: failed (${run.error?.code ?? run.status})`);
        break;
      }
      walls.push(Number(process.hrtime.bigint() - t) / 1e6);
    }
    if (walls.length === RUNS) row(`${version}, ${name}`, '', walls, null);
  }
}

try {
  console.log(`${await loadLine()}; ${RUNS} runs each, median (range)`);
  const page = await pngOf(await textPdf([pageLines], { size: 11 }), 300);
  const pngPath = join(work, 'page.png');
  writeFileSync(pngPath, page);
  const doc = await PDFDocument.create();
  const image = await doc.embedPng(page);
  for (let i = 0; i < 4; i++) doc.addPage([595, 842]).drawImage(image, { x: 0, y: 0, width: 595, height: 842 });
  const scan4 = await doc.save();
  const textPage = await textPdf([pageLines], { size: 11 });
  await serviceRows(page, scan4, textPage);
  nativeRows(pngPath);
  console.log(await loadLine());
} finally {
  rmSync(work, { recursive: true, force: true });
}
