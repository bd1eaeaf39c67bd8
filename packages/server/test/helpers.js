import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const SERVER = join(dirname(fileURLToPath(import.meta.url)), '..', 'dist', 'server.js');

// A small stand-in for the detector: e-mail addresses, phone numbers in international form,
// one credential shape and ISO dates, in the detector's span format. A large text may come in
// shared memory; the stand-in reads it whole.
const RULES = [
  ['email', /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g],
  ['phone', /\+\d{2}(?: \d{3}){3}/g],
  ['openai_key', /sk-[A-Za-z0-9]{20,}/g],
  ['date', /\b\d{4}-\d{2}-\d{2}\b/g],
];

export function fakeDetect(sent) {
  const text = String(sent);
  const spans = [];
  for (const [type, re] of RULES) {
    for (const m of text.matchAll(re))
      spans.push({ start: m.index, end: m.index + m[0].length, type, source: 'regex' });
  }
  spans.sort((a, b) => a.start - b.start);
  return spans.filter((s, i) => i === 0 || s.start >= spans[i - 1].end);
}

const digits = (rng, n) => Array.from({ length: n }, () => Math.floor(rng() * 10)).join('');

// A masked text with each token type numbered from 1 in the order its tokens first appear, as one
// mapping alone in a fresh service would number them: the numbers of a type run on across every
// mapping of a service, so a test that does not look at them compares the text this way.
export function renumbered(text) {
  const seen = new Map(); // token -> its number here
  const next = new Map(); // type -> numbers given here
  return String(text).replace(/\u27E6([A-Z0-9_]+)_([0-9]+)\u27E7/g, (token, type) => {
    let n = seen.get(token);
    if (n === undefined) {
      n = (next.get(type) ?? 0) + 1;
      next.set(type, n);
      seen.set(token, n);
    }
    return `\u27E6${type}_${n}\u27E7`;
  });
}

export function fakeSurrogate(type, value, rng) {
  if (type === 'email') return `user${digits(rng, 6)}@example.org`;
  if (type === 'phone') return `+34 ${digits(rng, 3)} ${digits(rng, 3)} ${digits(rng, 3)}`;
  if (type === 'openai_key') return `sk-${'x'.repeat(24)}`; // must never be used
  return null;
}

export const fakeEngine = {
  detect: fakeDetect,
  isCredential: (type) => ['openai_key', 'secret', 'password', 'api_key'].includes(type),
  surrogates: { makeSurrogate: fakeSurrogate, rng: Math.random },
};

export const SURROGATE_POLICY = {
  default: 'REDACT',
  email: 'PSEUDO',
  phone: 'PSEUDO',
  openai_key: 'PSEUDO',
  date: 'KEEP',
};

export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// One HTTP exchange with full control over the headers (Host included). Resolves with
// { status, headers, body } where body is the parsed JSON reply. Each exchange has a connection
// of its own, as the application's and the agent's clients do: a kept-alive one, reused when the
// test's own work has held the event loop past the service's keep-alive timeout, is closed by
// the service under the next request, which then fails with a reset.
export function call(port, { method = 'POST', path = '/mask', token, body, rawBody, headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const payload = rawBody ?? (body === undefined ? undefined : JSON.stringify(body));
    const h = { Host: `127.0.0.1:${port}`, ...headers };
    if (token) h.Authorization = `Bearer ${token}`;
    if (payload !== undefined) h['Content-Type'] = 'application/json';
    const req = httpRequest({ host: '127.0.0.1', port, method, path, headers: h, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        let parsed = null;
        try {
          parsed = JSON.parse(text);
        } catch {}
        resolve({ status: res.statusCode, headers: res.headers, body: parsed });
      });
    });
    req.on('error', reject);
    if (payload !== undefined) req.write(payload);
    req.end();
  });
}

// Starts the built service as the application does and resolves once it has printed its
// readiness line, and its line that it listens: every line it logged before that one has then
// been read too (the two streams are separate pipes, read in either order). The child is kept in
// `children` until it exits, for the caller's clean-up. `exited` resolves once the child has
// exited and all it wrote has been read.
export async function startBuilt(env = {}, children = new Set()) {
  const port = await freePort();
  const child = spawn(process.execPath, [SERVER], {
    env: { PATH: process.env.PATH, OSKRA_PORT: String(port), OSKRA_TOKEN: 'bridge-0123456789', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  children.add(child);
  const svc = { child, port, stderr: '', token: null };
  svc.exited = new Promise((resolve) =>
    child.on('close', (code, signal) => {
      children.delete(child);
      resolve({ code, signal });
    }),
  );
  await new Promise((resolve, reject) => {
    let out = '';
    const ready = () => {
      if (svc.token !== null && svc.stderr.includes(`listening on 127.0.0.1:${port} `)) resolve();
    };
    child.stderr.on('data', (d) => {
      svc.stderr += d;
      ready();
    });
    child.stdout.on('data', (d) => {
      out += d;
      const m = /^OSKRA_TOKEN=(.*)$/m.exec(out);
      if (m) svc.token = m[1].trim();
      ready();
    });
    svc.exited.then(() => reject(new Error(`service exited early: ${svc.stderr}`)));
  });
  return svc;
}

export async function stopBuilt(svc) {
  svc.child.kill('SIGTERM');
  return svc.exited;
}

// Mounting a small disk needs root: the reason to skip a full-disk test, or false.
let mountable;
export function mountSkip() {
  if (mountable !== undefined) return mountable;
  if (process.getuid?.() !== 0) return (mountable = 'needs root to mount a small tmpfs');
  const probe = mkdtempSync(join(tmpdir(), 'oskra-mount-'));
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=64k', 'tmpfs', probe], { stdio: 'ignore' });
    execFileSync('umount', [probe]);
    mountable = false;
  } catch {
    mountable = 'cannot mount a tmpfs here';
  } finally {
    rmSync(probe, { recursive: true, force: true });
  }
  return mountable;
}

// A tmpfs of `size` mounted on a new folder under `parent`, unmounted when the test ends.
export function smallDisk(t, parent, size) {
  const folder = mkdtempSync(join(parent, 'disk-'));
  execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${size},mode=0700`, 'tmpfs', folder]);
  t.after(() => execFileSync('umount', ['-l', folder]));
  return folder;
}
