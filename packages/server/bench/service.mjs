// What the service benchmarks share: starting the built service, one request over a fresh
// connection as the application makes it, and reading the process's memory and CPU.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { get, request } from 'node:http';
import { createServer } from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const SERVER = join(dirname(fileURLToPath(import.meta.url)), '..', 'dist', 'server.js');
const LOOP_WATCH = join(dirname(fileURLToPath(import.meta.url)), 'loop-watch.mjs');

export function freePort() {
  return new Promise((resolve) => {
    const srv = createServer().listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// One exchange over a fresh connection; resolves with the parsed reply, and a status other than
// 200 rejects with the service's text. No token: no Authorization header, as for /health.
export function exchange(port, token, method, path, payload) {
  return new Promise((resolve, reject) => {
    const headers = { 'Content-Type': 'application/json' };
    if (token) headers.Authorization = `Bearer ${token}`;
    if (payload !== undefined) headers['Content-Length'] = Buffer.byteLength(payload);
    const req = request({ host: '127.0.0.1', port, path, method, agent: false, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const reply = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        if (res.statusCode !== 200) reject(new Error(`${res.statusCode} ${reply.error}`));
        else resolve(reply);
      });
    });
    req.on('error', reject);
    req.end(payload);
  });
}

export const post = (port, token, path, body) => exchange(port, token, 'POST', path, JSON.stringify(body));

// One POST of a body already encoded (`bytes`), timed from the request's start to the reply's
// last byte and nothing more: the reply's chunks are kept as they arrive and only joined and
// parsed once the clock has stopped, so the client's own JSON work stays out of the figure.
// Resolves with { ms, reply }; a status other than 200 rejects with the service's text.
export function timedPost(port, token, path, bytes) {
  const headers = { 'Content-Type': 'application/json', 'Content-Length': bytes.length };
  if (token) headers.Authorization = `Bearer ${token}`;
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const req = request({ host: '127.0.0.1', port, path, method: 'POST', agent: false, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const ms = Number(process.hrtime.bigint() - t0) / 1e6;
        const reply = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        if (res.statusCode !== 200) reject(new Error(`${res.statusCode} ${reply.error}`));
        else resolve({ ms, reply });
      });
    });
    req.on('error', reject);
    req.end(bytes);
  });
}

// A request body encoded once, ahead of any timing.
export const bodyBytes = (body) => Buffer.from(JSON.stringify(body), 'utf8');

// The time of one GET /health over a fresh connection, in ms.
export const healthMs = (port) =>
  new Promise((resolve, reject) => {
    const t = performance.now();
    get({ host: '127.0.0.1', port, path: '/health', agent: false }, (res) => {
      res.resume();
      res.on('end', () => resolve(performance.now() - t));
    }).on('error', reject);
  });

// The memory settings the application starts the service with, the C allocator's and V8's young
// generation (the desktop's supervisor, with_allocator_limits in
// apps/desktop/native/src/core/service/supervisor.cpp; the drift check compares the two). Without
// them the service keeps the memory of large requests, so a benchmark would not measure what
// users run.
export const ALLOCATOR_ENV = {
  MALLOC_ARENA_MAX: '2',
  MALLOC_MMAP_THRESHOLD_: '1048576',
  NODE_OPTIONS: '--max-semi-space-size=4',
};

// Starts the built service with `env` on top of a minimal environment and the application's
// allocator settings; resolves once it has announced its token. `watchLoop` loads
// loop-watch.mjs into it, for `loopHeld` and `requestTimes`.
export async function start(env, { watchLoop = false } = {}) {
  const port = await freePort();
  const child = spawn(process.execPath, [...(watchLoop ? ['--import', LOOP_WATCH] : []), SERVER], {
    env: { PATH: process.env.PATH, ...ALLOCATOR_ENV, OSKRA_PORT: String(port), OSKRA_TIER: 'regex', ...env },
    stdio: ['ignore', 'pipe', 'inherit', ...(watchLoop ? ['ipc'] : [])],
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

// Asks the service's loop-watch.mjs `begin`, runs `fn`, then asks `end`: resolves with the
// answer to `end` and what `fn` resolved with.
async function watched(svc, begin, end, fn) {
  const ask = (msg) =>
    new Promise((resolve) => {
      svc.child.once('message', resolve);
      svc.child.send(msg);
    });
  await ask(begin);
  const value = await fn();
  return { answer: await ask(end), value };
}

// The longest the service's HTTP loop was held while `fn` ran, in ms: { wallMs, cpuMs } (see
// loop-watch.mjs), and what `fn` resolved with.
export async function loopHeld(svc, fn) {
  const { answer, value } = await watched(svc, 'start', 'stop', fn);
  return { ...answer, value };
}

// How long the service itself took over each request that ended while `fn` ran, by path:
// { times: { '/mask': [ms, ...], ... }, value } (see loop-watch.mjs).
export async function requestTimes(svc, fn) {
  const { answer, value } = await watched(svc, 'time', 'times', fn);
  return { times: answer, value };
}

// CPU time the process (or its main thread alone, the HTTP loop) has spent, in ms: on a busy
// machine this shows its cost better than wall-clock time, which includes waiting for a core.
export const cpuMs = (pid, mainOnly = false) => {
  const fields = readFileSync(mainOnly ? `/proc/${pid}/task/${pid}/stat` : `/proc/${pid}/stat`, 'utf8')
    .split(') ')[1]
    .split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / 100;
};
const status = (pid) => readFileSync(`/proc/${pid}/status`, 'utf8');
export const rssMb = (pid) => Number(/VmRSS:\s+(\d+)/.exec(status(pid))[1]) / 1024;
// Threads of the process: the HTTP loop's, node's and V8's own, and the worker pool's.
export const threadCount = (pid) => readdirSync(`/proc/${pid}/task`).length;
export const peakMb = (pid) => Number(/VmHWM:\s+(\d+)/.exec(status(pid))[1]) / 1024;
// Starts the peak count again from the present size (Linux: "5" to clear_refs).
export const resetPeak = (pid) => writeFileSync(`/proc/${pid}/clear_refs`, '5');
export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
export const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const loadLine = async () =>
  `load average ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')} on ${(await import('node:os')).cpus().length} CPUs`;

const PROBER = join(dirname(fileURLToPath(import.meta.url)), 'prober.mjs');

// Another client of `svc` in a process of its own (prober.mjs), ready once this resolves:
// `go()` starts its /health and 2 KB paste loop, `stop()` ends it and resolves with the times
// of each ({ health, paste }, ms) and ends the process.
export async function startProber(svc, pastes, policy) {
  const child = spawn(process.execPath, [PROBER], { stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
  const next = () => new Promise((resolve) => child.once('message', resolve));
  const ready = next();
  child.send({ port: svc.port, token: svc.token, pastes, policy });
  await ready;
  return {
    go: () => child.send('go'),
    async stop() {
      const answer = next();
      child.send('stop');
      const times = await answer;
      child.kill();
      if (times.error) throw new Error(`prober: ${times.error}`);
      return times;
    },
  };
}
