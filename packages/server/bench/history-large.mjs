// One large AI-assistant session (2 GB by default) scanned by an audit job and then redacted
// into copies, through the built service: the time of each, how long the service's HTTP loop
// was held at a stretch meanwhile (its own CPU time, and the wall-clock delay of a 1 ms timer),
// the /health latencies a client saw, and the service's peak memory.
// Usage: node bench/history-large.mjs [megabytes]   (after npm run build)
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, statSync, writeSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { MAKERS } from '../test/fixtures/audit-home.js';
import { healthMs, loadLine, loopHeld, peakMb, percentile, post, resetPeak, sleep, start } from './service.mjs';

const MB = 1 << 20;
const totalMb = Number(process.argv[2] ?? 2048);
const home = mkdtempSync(path.join(os.tmpdir(), 'oskra-history-bench-'));
const data = mkdtempSync(path.join(os.tmpdir(), 'oskra-history-bench-data-'));

// Messages of a coding session: prose and paths, with an e-mail address or a phone number in
// one message of five and a credential in one of fifty.
const WORDS =
  'the build failed because a test of the parser expects a value please check the config and run it again'.split(' ');
let seq = 0;
function message() {
  seq++;
  let text = '';
  for (let i = 0; i < 60; i++) text += `${WORDS[(seq * 7 + i * 13) % WORDS.length]} `;
  if (seq % 5 === 0)
    text += `write to dev${seq % 997}@example.com or +34 612 ${String(seq % 1000).padStart(3, '0')} 678`;
  if (seq % 50 === 0) text += ` token ${MAKERS.github_token()}`;
  return JSON.stringify({
    type: 'user',
    uuid: `${seq.toString(16).padStart(8, '0')}-8b7d-4e6f-a5b4-c3d2e1f0a9b8`,
    timestamp: new Date(1.7e12 + seq * 1000).toISOString(),
    cwd: '/home/user/project',
    message: { role: 'user', content: `${text}\nsee /home/user/project/src/index.js:42` },
  });
}

const dir = path.join(home, '.claude/projects/-home-user-bench');
mkdirSync(dir, { recursive: true });
const file = path.join(dir, 'session.jsonl');
const fd = openSync(file, 'w');
// Up to the size asked for, never past it: 2 GB is as large as a history the audit reads.
for (let size = 0; ;) {
  const chunk = `${Array.from({ length: 2000 }, message).join('\n')}\n`;
  size += Buffer.byteLength(chunk);
  if (size > totalMb * MB) break;
  writeSync(fd, chunk);
}
closeSync(fd);
const past = new Date(Date.now() - 60_000);
(await import('node:fs')).utimesSync(file, past, past);
console.log(`one session of ${(statSync(file).size / MB).toFixed(0)} MB`);

const svc = await start({ HOME: home, OSKRA_AUDIT_DB: path.join(data, 'audit.db') }, { watchLoop: true });
const call = (p, body = {}) => post(svc.port, svc.token, p, body);
const health = () => healthMs(svc.port);

async function measured(name, work) {
  resetPeak(svc.child.pid);
  const latencies = [];
  let running = true;
  const prober = (async () => {
    while (running) {
      latencies.push(await health());
      await sleep(20);
    }
  })();
  const begun = performance.now();
  const held = await loopHeld(svc, work);
  const seconds = (performance.now() - begun) / 1000;
  running = false;
  await prober;
  console.log(
    `${name}: ${seconds.toFixed(1)} s (${(totalMb / seconds).toFixed(0)} MB/s)  ${held.value}  loop held at most ${held.cpuMs.toFixed(0)} ms of its own CPU (${held.wallMs.toFixed(0)} ms by the clock)  /health p50 ${percentile(latencies, 0.5).toFixed(1)} ms p99 ${percentile(latencies, 0.99).toFixed(1)} ms max ${Math.max(...latencies).toFixed(1)} ms (${latencies.length} probes)  peak RSS ${peakMb(svc.child.pid).toFixed(0)} MB`,
  );
}

console.log(await loadLine());
await measured('audit scan (fast)', async () => {
  const job = await call('/audit-start', { modules: ['ai-assistants'], tier: 'fast' });
  for (;;) {
    await sleep(200);
    const mine = (await call('/audit-jobs')).find((j) => j.id === job.id);
    if (mine.status === 'running') continue;
    const state = await call('/audit-run', { id: mine.runId });
    return `${mine.status}, ${state?.total ?? 0} findings`;
  }
});
await measured('redaction into copies', async () => {
  const out = await call('/sanitize-history', { mode: 'copy' });
  return out.map((o) => (o.skipped ? `skipped: ${o.skipped}` : `${o.masked} values masked`)).join(', ');
});
svc.child.kill();
rmSync(home, { recursive: true, force: true });
rmSync(data, { recursive: true, force: true });
