// Speed of the built service over HTTP, as the application calls it (a fresh connection per
// request): /mask throughput on a 1 MB mixed document, median latency of a 2 KB paste, and
// resident memory when idle. Run: npm run build && node bench/http-speed.mjs
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const SERVER = join(dirname(fileURLToPath(import.meta.url)), '..', 'dist', 'server.js');
const POLICY = {
  default: 'REDACT',
  ...Object.fromEntries(['iban', 'email', 'phone', 'dni_nif', 'nie', 'cif', 'person', 'address'].map((t) => [t, 'PSEUDO'])),
  ...Object.fromEntries(['openai_key', 'secret', 'password', 'api_key'].map((t) => [t, 'REDACT'])),
  ...Object.fromEntries(['organization', 'location', 'job_title', 'nationality', 'date', 'age', 'url'].map((t) => [t, 'KEEP'])),
};

// Deterministic mixed text: prose with identifiers of several kinds every few lines.
function document(bytes, seed = 7) {
  let s = seed;
  const rnd = () => ((s = (s * 1103515245 + 12345) % 2147483648) / 2147483648);
  const digits = (n) => Array.from({ length: n }, () => Math.floor(rnd() * 10)).join('');
  const dni = () => {
    const n = digits(8);
    return n + 'TRWAGMYFPDXBNJZSQVHLCKE'[Number(n) % 23];
  };
  const words = 'the contract was signed by both parties after a long review of the terms and the annex with the schedule of payments'.split(' ');
  const lines = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const prose = Array.from({ length: 14 }, () => words[Math.floor(rnd() * words.length)]).join(' ');
    const extra = [
      `Contact: user${digits(4)}@example.com or +34 6${digits(2)} ${digits(3)} ${digits(3)}.`,
      `DNI ${dni()} signed on 2024-0${1 + (i % 9)}-1${i % 10}.`,
      `Pay to ES${digits(2)} ${digits(4)} ${digits(4)} ${digits(2)} ${digits(10)} before Friday.`,
      `Ünïcödé prose — façade, naïve, 東京 ${digits(3)} items.`,
      `key sk-${digits(24)}abcdEFGH in config`,
    ][i % 5];
    const line = `${prose}. ${extra}\n`;
    lines.push(line);
    size += Buffer.byteLength(line);
  }
  return lines.join('');
}

function freePort() {
  return new Promise((resolve) => {
    const srv = createServer().listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

function post(port, token, path, body) {
  const payload = JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const req = request(
      {
        host: '127.0.0.1',
        port,
        path,
        method: 'POST',
        agent: false,
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(payload) },
      },
      (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => {
          const reply = JSON.parse(Buffer.concat(chunks).toString('utf8'));
          if (res.statusCode !== 200) reject(new Error(`${res.statusCode} ${reply.error}`));
          else resolve(reply);
        });
      },
    );
    req.on('error', reject);
    req.end(payload);
  });
}

async function start(env) {
  const port = await freePort();
  const child = spawn(process.execPath, [SERVER], {
    env: { PATH: process.env.PATH, OSKRA_PORT: String(port), OSKRA_TIER: 'regex', ...env },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const token = await new Promise((resolve) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^OSKRA_TOKEN=(.*)$/m.exec(out);
      if (m) resolve(m[1].trim());
    });
  });
  return { child, port, token };
}

// CPU time the service itself spent, in ms: on a busy machine this shows its cost better than
// wall-clock time, which includes waiting for a core.
const cpuMs = (pid) => {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100;
};
const rssMb = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
console.log(`load average ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')} on ${(await import('node:os')).cpus().length} CPUs`);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function measure(label, env) {
  const svc = await start(env);
  await sleep(500);
  const idleStart = rssMb(svc.child.pid);

  // A different paste each time, so every request brings new values and, with persistence,
  // rewrites the store before it answers.
  const pastes = Array.from({ length: 300 }, (_, i) => document(2048, i + 3).slice(0, 2048));
  let mappingId = null;
  const small = [];
  for (let i = 0; i < 300; i++) {
    const t0 = process.hrtime.bigint();
    const r = await post(svc.port, svc.token, '/mask', { text: pastes[i], mappingId, policy: POLICY });
    small.push(Number(process.hrtime.bigint() - t0) / 1e6);
    mappingId = r.mappingId;
  }

  const doc = document(1024 * 1024);
  const mb = Buffer.byteLength(doc) / (1024 * 1024);
  const large = [];
  let counted = 0;
  let cpu0 = 0;
  for (let i = 0; i < 8; i++) {
    const t0 = process.hrtime.bigint();
    const r = await post(svc.port, svc.token, '/mask', { text: doc, mappingId, policy: POLICY });
    large.push(Number(process.hrtime.bigint() - t0) / 1e6);
    counted = Object.values(r.counts).reduce((a, b) => a + b, 0);
    mappingId = r.mappingId;
    if (i === 0) {
      const back = await post(svc.port, svc.token, '/unmask', { text: r.text, mappingId });
      if (back.text !== doc) throw new Error('round trip of the 1 MB document failed');
      cpu0 = cpuMs(svc.child.pid);
    }
  }
  // The first run adds every value to the mapping (surrogates are drawn then); the CPU figure
  // covers the seven after it.
  const cpuLarge = (cpuMs(svc.child.pid) - cpu0) / 7;
  const masked = await post(svc.port, svc.token, '/mask', { text: doc, mappingId, policy: POLICY });
  const restores = [];
  for (let i = 0; i < 5; i++) {
    const t0 = process.hrtime.bigint();
    await post(svc.port, svc.token, '/unmask', { text: masked.text, mappingId });
    restores.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }

  // The same size of plain prose: detection finds nothing, so this is the HTTP path alone.
  const prose = 'The contract was signed by both parties after a long review of the terms. '.repeat(Math.ceil((1024 * 1024) / 75)).slice(0, 1024 * 1024);
  const plain = [];
  const cpu1 = cpuMs(svc.child.pid);
  for (let i = 0; i < 8; i++) {
    const t1 = process.hrtime.bigint();
    await post(svc.port, svc.token, '/mask', { text: prose, mappingId, policy: POLICY });
    plain.push(Number(process.hrtime.bigint() - t1) / 1e6);
  }

  const cpuPlain = (cpuMs(svc.child.pid) - cpu1) / 8;
  await sleep(1500);
  const idleAfter = rssMb(svc.child.pid);
  await sleep(10000);
  const idleLater = rssMb(svc.child.pid);
  svc.child.kill('SIGTERM');

  const l = median(large);
  console.log(`\n${label}`);
  console.log(`  2 KB paste /mask:      median ${median(small).toFixed(2)} ms, p90 ${[...small].sort((a, b) => a - b)[Math.floor(small.length * 0.9)].toFixed(2)} ms (300 different pastes, one mapping)`);
  const best = Math.min(...large);
  console.log(`  1 MB document /mask:   median ${l.toFixed(1)} ms = ${(mb / (l / 1000)).toFixed(1)} MB/s, best ${best.toFixed(1)} ms = ${(mb / (best / 1000)).toFixed(1)} MB/s (${counted} values replaced per run)`);
  console.log(`  1 MB document /mask:   service CPU ${cpuLarge.toFixed(0)} ms per request = ${(mb / (cpuLarge / 1000)).toFixed(1)} MB/s of CPU`);
  console.log(`  1 MB document /unmask: median ${median(restores).toFixed(1)} ms, best ${Math.min(...restores).toFixed(1)} ms`);
  console.log(`  1 MB plain prose /mask: median ${median(plain).toFixed(1)} ms = ${(1 / (median(plain) / 1000)).toFixed(1)} MB/s, best ${Math.min(...plain).toFixed(1)} ms (HTTP path, nothing to replace), service CPU ${cpuPlain.toFixed(0)} ms per request`);
  console.log(`  idle RSS: ${idleStart.toFixed(1)} MB at start, ${idleAfter.toFixed(1)} MB 1.5 s after the runs, ${idleLater.toFixed(1)} MB 11.5 s after`);
}

const dir = mkdtempSync(join(tmpdir(), 'oskra-bench-'));
try {
  await measure('memory only', {});
  await measure('persistent, encrypted store', {
    OSKRA_PERSIST_PATH: join(dir, 'mappings.enc'),
    OSKRA_PERSIST_PASS: 'bench-pass-0123456789abcdefghijklmnopqrstu=',
    OSKRA_TTL_MS: '2592000000',
  });
} finally {
  rmSync(dir, { recursive: true, force: true });
}
