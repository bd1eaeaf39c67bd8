// Damaged requests to every route and damaged files of every format, from several clients at
// once, against the built service (dist/server.js) with OCR: prints the crashes, hangs (no
// answer within the time limit), 5xx replies other than a refused store, and the service's peak
// memory. A crashed service is started again and the run goes on.
//
//   node bench/fuzz.mjs [--requests 10000] [--files 1000] [--clients 8] [--seed 1] [--timeout 30]
//
// --requests is per route, --files per format. The suite runs a short version (fuzz.test.js).
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { fileRequests, peakMb, routeRequests, run, seedFiles } from '../test/fuzz.js';
import { startBuilt, stopBuilt } from '../test/helpers.js';

const { values } = parseArgs({
  options: {
    requests: { type: 'string', default: '10000' },
    files: { type: 'string', default: '1000' },
    clients: { type: 'string', default: '8' },
    seed: { type: 'string', default: '1' },
    timeout: { type: 'string', default: '30' },
  },
});
const seed = Number(values.seed);
const work = mkdtempSync(path.join(tmpdir(), 'oskra-fuzz-'));
const ocrDir = path.join(work, 'ocr');
mkdirSync(path.join(ocrDir, 'lang'), { recursive: true });
const engData = createRequire(import.meta.url).resolve('@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz');
copyFileSync(engData, path.join(ocrDir, 'lang', 'eng.traineddata.gz'));
const home = path.join(work, 'home');
mkdirSync(home);
const env = {
  HOME: home,
  OSKRA_AGENT_TOKEN: 'agent-0123456789',
  OSKRA_OCR_ASSETS_DIR: ocrDir,
  OSKRA_PERSIST_PATH: path.join(work, 'store.bin'),
  OSKRA_PERSIST_PASS: 'fuzz-pass',
  OSKRA_AUDIT_DB: path.join(work, 'audit.db'),
};

let svc = null;
let peak = 0;
const services = [];
async function start() {
  if (svc) peak = Math.max(peak, svc.peak);
  svc = await startBuilt(env);
  svc.alive = () => svc.child.exitCode === null && svc.child.signalCode === null;
  svc.peak = 0;
  services.push(svc);
  return svc;
}
await start();
const sampler = setInterval(() => {
  if (svc.alive()) svc.peak = Math.max(svc.peak, peakMb(svc.child.pid));
}, 250);
const target = () => svc;
const restart = async () => {
  const { code, signal } = await svc.exited;
  console.log(`  service ended (code ${code}, signal ${signal}); starting it again`);
  await start();
};

const report = (title, { tally, faults, byStatus }, ms) => {
  console.log(`${title}: ${tally.sent} requests in ${(ms / 1000).toFixed(1)} s`);
  console.log(
    `  ok=${tally.ok} refused4xx=${tally.refused4xx} refusals5xx=${tally.refusals5xx} crashes=${tally.crashes} hangs=${tally.hangs} errors5xx=${tally.errors5xx} resets=${tally.resets}`,
  );
  console.log(`  by status: ${JSON.stringify(byStatus)}`);
  for (const f of faults.slice(0, 10))
    console.log(`  ${f.kind}: ${f.label} → ${f.status} ${f.error ?? ''} ${f.request.body?.filename ?? ''}`);
};

const progress = (label, total) => (tally) => {
  if (tally.sent % 1000 === 0) console.log(`  ${label}: ${tally.sent}/${total}`);
};
const options = { clients: Number(values.clients), timeoutMs: Number(values.timeout) * 1000, target, restart };
const totals = { crashes: 0, hangs: 0, errors5xx: 0 };

let started = Date.now();
const seeds = await seedFiles();
const files = fileRequests(seeds, { perFormat: Number(values.files), seed });
let result = await run(files, { ...options, onProgress: progress('files', files.length) });
report(`files (${Number(values.files)} of each format)`, result, Date.now() - started);
for (const k of Object.keys(totals)) totals[k] += result.tally[k];

started = Date.now();
const requests = routeRequests({ perRoute: Number(values.requests), seed: seed + 1 });
result = await run(requests, { ...options, onProgress: progress('routes', requests.length) });
report(
  `routes (${Number(values.requests)} to each of ${requests.length / Number(values.requests)})`,
  result,
  Date.now() - started,
);
for (const k of Object.keys(totals)) totals[k] += result.tally[k];

clearInterval(sampler);
peak = Math.max(peak, ...services.map((s) => s.peak), svc.alive() ? peakMb(svc.child.pid) : 0);
console.log(`crashes=${totals.crashes} hangs=${totals.hangs} errors5xx=${totals.errors5xx} peak_rss_mb=${peak}`);
await stopBuilt(svc);
rmSync(work, { recursive: true, force: true });
