// Secret-audit figures over a made-up home folder (home.mjs, about 1 GB): for the fast and the
// balanced depth, the wall and CPU time of a scan of the AI-assistant histories, shell
// histories and configuration files, the service's peak memory, the recall of the planted
// credentials, the share of lookalikes reported and /health while it runs; medians of several
// runs, the load average beside each. A secret scanner from the registry with its recommended
// preset reads the same home in the same run, as the figure to beat.
//
// Usage: bash bench/audit/run.sh [--size MB] [--seed N] [--runs N] [--home DIR] [--no-peer]
//   (after `npm run build`: it runs the built service). --home reuses a folder that home.mjs
//   wrote (DIR holds home/ and manifest.json); otherwise one is made and removed afterwards.

import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { walk } from '../../src/audit/sources/files.js';
import { openStore } from '../../src/audit/store.js';
import { cpuMs, healthMs, median, percentile, post, resetPeak, peakMb, sleep, start } from '../service.mjs';
import { makeBenchHome } from './home.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const runs = Number(arg('--runs', 3));
const MODULES = ['ai-assistants', 'shell-history', 'config-files'];
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

const made = arg('--home', null) === null;
const dir = made ? mkdtempSync(path.join(os.tmpdir(), 'oskra-audit-bench-')) : arg('--home', null);
const t0 = performance.now();
const manifest = made
  ? makeBenchHome({ dir, megabytes: Number(arg('--size', 1024)), seed: Number(arg('--seed', 1)) })
  : JSON.parse(readFileSync(path.join(dir, 'manifest.json'), 'utf8'));
if (made) console.log(`home made in ${((performance.now() - t0) / 1000).toFixed(0)} s`);
const home = path.join(dir, 'home');
const files = await walk(home, { maxDepth: 12, skipDirs: new Set() });
const bytes = files.reduce((n, f) => n + f.size, 0);
const kinds = new Set(manifest.planted.map((p) => p.type));
console.log(
  `${home}: ${(bytes / 2 ** 20).toFixed(0)} MB in ${files.length} files, ${manifest.planted.length} planted credentials of ${kinds.size} kinds (${manifest.planted.filter((p) => p.tier === 'balanced').length} for the balanced depth only), ${manifest.lookalikes.length} lookalikes; ${os.cpus().length} CPUs`,
);

// Recall and lookalikes from findings given as { src, line, type } (type null: any finding).
function judge(findings, tier) {
  const at = new Map();
  for (const f of findings) {
    const key = `${f.src}:${f.line}`;
    if (!at.has(key)) at.set(key, []);
    at.get(key).push(f.type);
  }
  const wanted = manifest.planted.filter((p) => tier === 'balanced' || p.tier === 'fast');
  const used = new Map();
  let hit = 0;
  const missed = new Map();
  for (const p of wanted) {
    const key = `${p.src}:${p.line}`;
    const there = at.get(key) ?? [];
    const taken = used.get(key) ?? [];
    const i = there.findIndex((t, k) => !taken.includes(k) && (t === null || t === p.type));
    if (i >= 0) {
      hit++;
      used.set(key, [...taken, i]);
    } else missed.set(p.type, (missed.get(p.type) ?? 0) + 1);
  }
  const reported = new Map();
  for (const l of manifest.lookalikes) {
    let found = false;
    for (let k = 0; k < l.lines && !found; k++) found = at.has(`${l.src}:${l.line + k}`);
    if (found) reported.set(l.kind, (reported.get(l.kind) ?? 0) + 1);
  }
  const falseHits = [...reported.values()].reduce((a, b) => a + b, 0);
  const planted = new Set(manifest.planted.map((p) => `${p.src}:${p.line}`));
  const looks = new Set();
  for (const l of manifest.lookalikes) for (let k = 0; k < l.lines; k++) looks.add(`${l.src}:${l.line + k}`);
  const elsewhere = [...at.keys()].filter((k) => !planted.has(k) && !looks.has(k));
  return {
    recall: hit / wanted.length,
    lookalikes: falseHits / manifest.lookalikes.length,
    missed,
    reported,
    other: elsewhere.length,
    elsewhere,
  };
}

const fmt = (r) =>
  `wall ${r.wall.toFixed(1)} s  CPU ${r.cpu.toFixed(1)} s  peak RSS ${r.rss.toFixed(0)} MB  recall ${r.recall.toFixed(3)}  lookalikes reported ${(100 * r.lookalikes).toFixed(2)} %  other places ${r.other}`;
const list = (m) => [...m].map(([k, n]) => `${k}×${n}`).join(', ');

function summary(name, results) {
  const med = (key) => median(results.map((r) => r[key]));
  console.log(
    `${name.padEnd(10)} median of ${results.length}: ${fmt({ wall: med('wall'), cpu: med('cpu'), rss: med('rss'), recall: med('recall'), lookalikes: med('lookalikes'), other: med('other') })}`,
  );
  const last = results[results.length - 1];
  if (last.missed.size) console.log(`           missed: ${list(last.missed)}`);
  if (last.reported.size) console.log(`           lookalikes reported: ${list(last.reported)}`);
  if (last.elsewhere.length) console.log(`           other places: ${last.elsewhere.slice(0, 8).join(', ')}`);
}

// The service, as the application starts it; one scan job over the three sources.
const dbDir = mkdtempSync(path.join(os.tmpdir(), 'oskra-audit-bench-db-'));
const service = await start({ HOME: home, OSKRA_AUDIT_DB: path.join(dbDir, 'audit.db') });
const call = (p, body = {}) => post(service.port, service.token, p, body);
async function scan(tier) {
  await sleep(1000); // the pool's threads from the run before stay; let the machine settle
  resetPeak(service.child.pid);
  const before = load();
  const cpu0 = cpuMs(service.child.pid);
  const begun = performance.now();
  const job = await call('/audit-start', { modules: MODULES, tier });
  const health = [];
  let scanning = true;
  const prober = (async () => {
    while (scanning) {
      health.push(await healthMs(service.port));
      await sleep(20);
    }
  })();
  let runId;
  for (;;) {
    await sleep(50);
    const mine = (await call('/audit-jobs')).find((j) => j.id === job.id);
    if (mine.status !== 'running') {
      if (mine.status !== 'done') throw new Error(`scan ${mine.status}: ${mine.error ?? ''}`);
      runId = mine.runId;
      break;
    }
  }
  const wall = (performance.now() - begun) / 1000;
  const cpu = (cpuMs(service.child.pid) - cpu0) / 1000;
  scanning = false;
  await prober;
  const store = openStore(path.join(dbDir, 'audit.db'));
  const rows = store.db.prepare("SELECT type, src, line FROM findings WHERE run_id = ? AND kind = 'secret'").all(runId);
  store.close();
  const r = { wall, cpu, rss: peakMb(service.child.pid), ...judge(rows, tier) };
  console.log(
    `  ${tier.padEnd(8)} ${fmt(r)}  /health p99 ${percentile(health, 0.99).toFixed(0)} ms  load ${before} → ${load()}`,
  );
  return r;
}

// The peer: the registry's scanner with its recommended rules, on the same files, in a process
// of its own that reports its CPU time and peak memory when it exits.
const PEER = path.join(HERE, 'node_modules', 'secretlint', 'bin', 'secretlint.js');
async function peer() {
  const out = path.join(dbDir, 'peer.txt');
  const usage = path.join(dbDir, 'peer-usage.json');
  const rc = path.join(dbDir, 'secretlintrc.json');
  writeFileSync(rc, JSON.stringify({ rules: [{ id: '@secretlint/secretlint-rule-preset-recommend' }] }));
  writeFileSync(
    path.join(dbDir, 'usage.cjs'),
    `process.on('exit', () => { const u = process.resourceUsage(); require('fs').writeFileSync(${JSON.stringify(usage)}, JSON.stringify({ cpu: (u.userCPUTime + u.systemCPUTime) / 1e6, rss: u.maxRSS / 1024 })); });`,
  );
  const before = load();
  const begun = performance.now();
  const args = ['--require', path.join(dbDir, 'usage.cjs'), PEER, '--secretlintrc', rc, '--format', 'unix'];
  args.push('--output', out, '--no-glob', '--no-gitignore', ...files.map((f) => f.path));
  await new Promise((resolve, reject) => {
    const child = spawn(process.execPath, args, { cwd: HERE, stdio: ['ignore', 'ignore', 'inherit'] });
    child.on('exit', resolve);
    child.on('error', reject);
  });
  const wall = (performance.now() - begun) / 1000;
  const { cpu, rss } = JSON.parse(readFileSync(usage, 'utf8'));
  const findings = [];
  for (const l of readFileSync(out, 'utf8').split('\n')) {
    const m = /^(.*?):(\d+):\d+: /.exec(l);
    if (m) findings.push({ src: `~${m[1].slice(home.length)}`, line: Number(m[2]), type: null });
  }
  const r = { wall, cpu, rss, ...judge(findings, 'fast') };
  console.log(`  peer     ${fmt(r)}  load ${before} → ${load()}`);
  return r;
}

const results = { fast: [], balanced: [], peer: [] };
const withPeer = !process.argv.includes('--no-peer') && existsSync(PEER);
if (!withPeer && !process.argv.includes('--no-peer'))
  console.log('the peer is not installed here: run through run.sh to have it');
for (let i = 0; i < runs; i++) {
  console.log(`run ${i + 1} of ${runs}`);
  results.fast.push(await scan('fast'));
  results.balanced.push(await scan('balanced'));
  if (withPeer) results.peer.push(await peer());
}
service.child.kill();
console.log(`load average now ${load()} on ${os.cpus().length} CPUs`);
summary('fast', results.fast);
summary('balanced', results.balanced);
if (withPeer) summary('peer', results.peer);
rmSync(dbDir, { recursive: true, force: true });
if (made) rmSync(dir, { recursive: true, force: true });
