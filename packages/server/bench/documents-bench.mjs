// Figures for documents through the built service (build it first: npm run build).
//
//   node bench/documents-bench.mjs [runs]
//
// Each figure is the time from sending the request to the whole reply, over a fresh connection
// as the application makes it: a 20-page text PDF and a docx of about 1 MB masked, one scanned
// 300-dpi page read with OCR, a 10-page PDF burned. Then a 50-page PDF is burned while /health
// and a 2 KB /mask are asked in turn: the service's resident memory at its peak and a few
// seconds later, and the latencies of both meanwhile. CPU time is printed beside wall time: on a busy machine it
// shows the work better than the clock, which includes waiting for a core.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Worker } from 'node:worker_threads';
import { LEASE_LINES as LINES, leaseLines as pageLines, pngOf, textPdf } from '../test/documents-fixtures.js';
import { cpuMs, loadLine, median, percentile, post, rssMb, sleep, start } from './service.mjs';
import { largeDocx } from './word-docx.mjs';

const RUNS = Number(process.argv[2] ?? 3);

// /health and a 2 KB /mask asked in turn every 20 ms from a thread of its own, so that this
// process reading a large reply does not count as the service being slow.
const PROBE = `
const { parentPort, workerData } = require('node:worker_threads');
const { request } = require('node:http');
const { port, token, text } = workerData;
const latencies = { health: [], mask: [] };
let running = true;
parentPort.on('message', () => { running = false; });
const once = (path, body) => new Promise((resolve, reject) => {
  const t = process.hrtime.bigint();
  const headers = body ? { Authorization: 'Bearer ' + token, 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) } : {};
  const req = request({ host: '127.0.0.1', port, path, method: body ? 'POST' : 'GET', agent: false, headers }, (res) => {
    res.resume();
    res.on('end', () => (res.statusCode === 200 ? resolve(Number(process.hrtime.bigint() - t) / 1e6) : reject(new Error(path + ' ' + res.statusCode))));
  });
  req.on('error', reject);
  req.end(body);
});
(async () => {
  const mask = JSON.stringify({ text });
  while (running) {
    latencies.health.push(await once('/health'));
    await new Promise((r) => setTimeout(r, 10));
    latencies.mask.push(await once('/mask', mask));
    await new Promise((r) => setTimeout(r, 10));
  }
  parentPort.postMessage(latencies);
})();
`;

function probe(svc) {
  let text = '';
  while (text.length < 2048) text += `${LINES[text.length % LINES.length]}\n`;
  const worker = new Worker(PROBE, {
    eval: true,
    workerData: { port: svc.port, token: svc.token, text: text.slice(0, 2048) },
  });
  const done = new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  return async () => {
    worker.postMessage('stop');
    const latencies = await done;
    await worker.terminate();
    return latencies;
  };
}

const latencyLine = (xs) =>
  `${xs.length} requests, median ${median(xs).toFixed(1)} ms, p99 ${percentile(xs, 0.99).toFixed(1)} ms, max ${Math.max(...xs).toFixed(1)} ms`;

const b64 = (bytes) => Buffer.from(bytes).toString('base64');

async function timed(svc, path, body) {
  const walls = [];
  const cpus = [];
  let reply;
  for (let r = 0; r < RUNS; r++) {
    const cpu0 = cpuMs(svc.child.pid);
    const t = process.hrtime.bigint();
    reply = await post(svc.port, svc.token, path, body);
    walls.push(Number(process.hrtime.bigint() - t) / 1e6);
    cpus.push(cpuMs(svc.child.pid) - cpu0);
  }
  return { wall: median(walls), cpu: median(cpus), reply };
}

const work = mkdtempSync(join(tmpdir(), 'oskra-docs-bench-'));
const ocrDir = join(work, 'tesseract');
mkdirSync(join(ocrDir, 'lang'), { recursive: true });
copyFileSync(
  createRequire(import.meta.url).resolve('@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz'),
  join(ocrDir, 'lang', 'eng.traineddata.gz'),
);
const svc = await start({ OSKRA_OCR_ASSETS_DIR: ocrDir, OSKRA_OCR_LANGS: 'eng' });
try {
  console.log(await loadLine());
  console.log(`service idle: ${rssMb(svc.child.pid).toFixed(0)} MB resident`);

  // The 50-page job first, on the service as it starts, watched from outside.
  const pdf50 = await textPdf(Array.from({ length: 50 }, (_, p) => pageLines(40, p)));
  // The same probe with nothing to do first: on a loaded machine this is the floor.
  const stopIdleProbe = probe(svc);
  await sleep(5000);
  const idle = await stopIdleProbe();
  console.log(`with no job: /health ${latencyLine(idle.health)}; 2 KB /mask ${latencyLine(idle.mask)}`);
  const before = rssMb(svc.child.pid);
  let peak = before;
  const sampler = setInterval(() => (peak = Math.max(peak, rssMb(svc.child.pid))), 50);
  const stopProbe = probe(svc);
  const t = process.hrtime.bigint();
  const job = await post(svc.port, svc.token, '/burn-file', { filename: 'long.pdf', dataBase64: b64(pdf50) });
  const jobMs = Number(process.hrtime.bigint() - t) / 1e6;
  clearInterval(sampler);
  const latencies = await stopProbe();
  const after = [];
  for (const s of [5, 15, 30]) {
    await sleep((s - (after.at(-1)?.[0] ?? 0)) * 1000);
    after.push([s, rssMb(svc.child.pid)]);
  }
  console.log(
    `50-page PDF, /burn-file: ${(jobMs / 1000).toFixed(1)} s, ${job.pages} pages, ${job.redactions} areas painted`,
  );
  console.log(
    `  resident memory: ${before.toFixed(0)} MB before, ${peak.toFixed(0)} MB at the peak (goal < 500), then ${after.map(([s, mb]) => `${mb.toFixed(0)} MB ${s} s after`).join(', ')}`,
  );
  console.log(`  /health during the job (goal p99 < 20 ms): ${latencyLine(latencies.health)}`);
  console.log(`  2 KB /mask during the job: ${latencyLine(latencies.mask)}`);

  const row = (name, goal, { wall, cpu }, extra = '') =>
    console.log(
      `${name.padEnd(34)} ${wall.toFixed(0).padStart(6)} ms wall ${cpu.toFixed(0).padStart(6)} ms CPU  (goal < ${goal})${extra}`,
    );

  const pdf20 = await textPdf(Array.from({ length: 20 }, (_, p) => pageLines(40, p)));
  const masked20 = await timed(svc, '/mask-file', { filename: 'lease.pdf', dataBase64: b64(pdf20) });
  row(
    '20-page text PDF, /mask-file',
    '2 s',
    masked20,
    `  ${Object.values(masked20.reply.counts).reduce((a, b) => a + b, 0)} values masked`,
  );

  const bigDocx = largeDocx(1 << 20);
  const maskedDocx = await timed(svc, '/mask-file', { filename: 'statement.docx', dataBase64: b64(bigDocx) });
  row(
    `${(bigDocx.length / 1048576).toFixed(2)} MB docx, /mask-file`,
    '0.5 s',
    maskedDocx,
    `  ${(maskedDocx.reply.text.length / 1048576).toFixed(1)} M chars of Markdown`,
  );

  const scan = await pngOf(await textPdf([pageLines(30, 0)], { size: 11 }), 300);
  const ocr = await timed(svc, '/mask-file', { filename: 'scan.png', dataBase64: b64(scan) });
  row('one 300-dpi page through OCR', '3 s', ocr, `  ${ocr.reply.text.split('\n').filter(Boolean).length} lines read`);

  const pdf10 = await textPdf(Array.from({ length: 10 }, (_, p) => pageLines(40, p)));
  const burned = await timed(svc, '/burn-file', { filename: 'lease.pdf', dataBase64: b64(pdf10) });
  row('10-page PDF, /burn-file', '10 s', burned, `  ${burned.reply.redactions} areas painted`);
} finally {
  svc.child.kill();
  rmSync(work, { recursive: true, force: true });
}
