// Audit scan figures over a made-up home folder of AI-assistant histories (1 GB by default):
// time of a fast and a balanced scan, recall of the planted credentials, share of lookalikes
// reported, peak memory of the process during the scan, and /health latency while it runs.
// Usage: node bench/audit-scan.mjs [megabytes]   (after npm run build: it runs the built service)
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, writeSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { openStore } from '../src/audit/store.js';
import { CONTEXT, MAKERS, lookalikes } from '../test/fixtures/audit-home.js';
import { cpuMs, healthMs, loadLine, percentile, post, rssMb, sleep, start } from './service.mjs';

const MB = 1 << 20;
const totalMb = Number(process.argv[2] ?? 1024);
const FILE_MB = 64;
const SCAN_THREADS = Math.max(1, Math.ceil(os.availableParallelism() / 2)); // as the job runner uses
const EVERY = 200 * 1024; // one planted credential and one lookalike per ~200 KB

const home = mkdtempSync(path.join(os.tmpdir(), 'oskra-audit-bench-'));
const dbDir = mkdtempSync(path.join(os.tmpdir(), 'oskra-audit-bench-db-'));
const WORDS =
  'the a user assistant said please run this command and check the output of the build file config value error function return const let import from export class tests passed failed because'.split(
    ' ',
  );
const makers = [...Object.entries(MAKERS), ...Object.entries(CONTEXT)];

// Planted values by file and line; lookalike lines likewise.
const planted = new Map(); // `${file}:${line}` -> type
const fakes = new Set();
let seq = 0;
function message(text) {
  return JSON.stringify({
    type: 'user',
    uuid: `${(seq++).toString(16).padStart(8, '0')}-8b7d-4e6f-a5b4-c3d2e1f0a9b8`,
    timestamp: new Date(1.7e12 + seq * 1000).toISOString(),
    message: { role: 'user', content: text },
  });
}
function prose(n) {
  let s = '';
  for (let i = 0; i < n; i++) s += `${WORDS[(seq * 7 + i * 13) % WORDS.length]} `;
  return s;
}

const t0 = performance.now();
const dir = path.join(home, '.claude/projects/-home-user-bench');
mkdirSync(dir, { recursive: true });
const looks = lookalikes();
for (let f = 0; f < Math.ceil(totalMb / FILE_MB); f++) {
  const file = path.join(dir, `session-${f}.jsonl`);
  const src = `~/.claude/projects/-home-user-bench/session-${f}.jsonl`;
  const fd = openSync(file, 'w');
  let size = 0;
  let line = 0;
  let nextPlant = EVERY / 2;
  let chunk = [];
  while (size < FILE_MB * MB) {
    let text;
    if (size >= nextPlant) {
      nextPlant += EVERY;
      const [type, make] = makers[seq % makers.length];
      const made = make();
      text = `here it is ${typeof made === 'string' ? (type.endsWith('webhook') ? `https://${made}` : made) : made.text} thanks`;
      planted.set(`${src}:${line + 1}`, type);
      chunk.push(message(text));
      line++;
      text = `seen today: ${looks[seq % looks.length]} ok`;
      fakes.add(`${src}:${line + 1}`);
    } else text = `${prose(40)}\nsee /home/user/project/src/index.js:42`;
    const l = `${message(text)}\n`;
    chunk.push(l.slice(0, -1));
    size += l.length;
    line++;
    if (chunk.length >= 2000) {
      writeSync(fd, `${chunk.join('\n')}\n`);
      chunk = [];
    }
  }
  if (chunk.length) writeSync(fd, `${chunk.join('\n')}\n`);
  closeSync(fd);
}
console.log(
  `made ${totalMb} MB of history in ${((performance.now() - t0) / 1000).toFixed(1)} s: ${planted.size} planted credentials, ${fakes.size} lookalikes`,
);

const service = await start({ HOME: home, OSKRA_AUDIT_DB: path.join(dbDir, 'audit.db') });
const call = (p, body = {}) => post(service.port, service.token, p, body);
const health = () => healthMs(service.port);

async function scan(tier) {
  const latencies = [];
  const baseline = rssMb(service.child.pid);
  let peak = baseline;
  let running = true;
  const sampler = setInterval(() => (peak = Math.max(peak, rssMb(service.child.pid))), 50);
  const prober = (async () => {
    while (running) {
      latencies.push(await health());
      await sleep(10);
    }
  })();
  const cpu0 = cpuMs(service.child.pid);
  const begun = performance.now();
  const job = await call('/audit-start', { modules: ['ai-assistants'], tier });
  let state;
  for (;;) {
    await sleep(100);
    const mine = (await call('/audit-jobs')).find((j) => j.id === job.id);
    if (mine.status !== 'running') {
      state = await call('/audit-run', { id: mine.runId });
      break;
    }
  }
  const seconds = (performance.now() - begun) / 1000;
  const cpuSeconds = (cpuMs(service.child.pid) - cpu0) / 1000;
  running = false;
  await prober;
  clearInterval(sampler);
  return {
    state,
    seconds,
    cpuSeconds,
    peak,
    baseline,
    p50: percentile(latencies, 0.5),
    p99: percentile(latencies, 0.99),
    probes: latencies.length,
  };
}

console.log(await loadLine());
for (const tier of ['fast', 'balanced']) {
  const r = await scan(tier);
  // Findings by place, straight from the database.
  const store = openStore(path.join(dbDir, 'audit.db'));
  const rows = store.db.prepare('SELECT type, src, line FROM findings WHERE run_id = ?').all(r.state.runId);
  store.close();
  const at = new Map();
  for (const row of rows) at.set(`${row.src}:${row.line}`, row.type);
  let hit = 0;
  const missed = new Map();
  for (const [place, type] of planted) {
    if (at.get(place) === type) hit++;
    else missed.set(type, (missed.get(type) ?? 0) + 1);
  }
  let falseHits = 0;
  for (const place of fakes) if (at.has(place)) falseHits++;
  const other = rows.filter(
    (row) => !planted.has(`${row.src}:${row.line}`) && !fakes.has(`${row.src}:${row.line}`),
  ).length;
  // On a busy machine the wall time includes waiting for a core; the CPU time spread over the
  // scan's threads is what an idle machine would take.
  console.log(
    `${tier.padEnd(8)}: ${r.seconds.toFixed(2)} s  ${(totalMb / r.seconds).toFixed(0)} MB/s  (CPU ${r.cpuSeconds.toFixed(1)} s: ${(r.cpuSeconds / SCAN_THREADS).toFixed(1)} s on ${SCAN_THREADS} idle threads)  recall ${(hit / planted.size).toFixed(4)}  lookalikes reported ${((100 * falseHits) / fakes.size).toFixed(2)} %  other findings ${other}  service peak RSS ${r.peak.toFixed(0)} MB (${r.baseline.toFixed(0)} MB before)  /health p50 ${r.p50.toFixed(2)} ms p99 ${r.p99.toFixed(2)} ms (${r.probes} probes)`,
  );
  if (missed.size) console.log(`          missed: ${[...missed].map(([t, n]) => `${t}×${n}`).join(', ')}`);
}
service.child.kill();
rmSync(home, { recursive: true, force: true });
rmSync(dbDir, { recursive: true, force: true });
