import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync, chmodSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const MCP = fileURLToPath(new URL('../oskra-mcp', import.meta.url));

export function tempDir(t) {
  const dir = mkdtempSync(path.join(tmpdir(), 'oskra-mcp-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  return dir;
}

export function writePairing(
  home,
  { port, token, unmaskMode = 'local', promptGuard = 'off', ignore } = {},
  mode = 0o600,
) {
  mkdirSync(path.join(home, '.oskra'), { recursive: true });
  const file = path.join(home, '.oskra', 'mcp.json');
  rmSync(file, { force: true });
  const scope = { ignore: ignore ?? ['.env*', '**/*.pem', '**/*.key', '**/id_rsa*'] };
  writeFileSync(file, JSON.stringify({ version: 1, port, token, unmaskMode, promptGuard, scope }, null, 2), { mode });
  chmodSync(file, mode);
  return file;
}

// A stand-in for the masking service: masks the word Alice, restores it, checks the bearer token.
// With `receipt` set, a restore answers with that path, as the service does in "receipt" mode.
export async function startFakeService(t, token) {
  const seen = [];
  const fake = { receipt: null };
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const send = (status, body) => {
        res.writeHead(status, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(body));
      };
      seen.push({ path: req.url, auth: req.headers.authorization });
      if (req.headers.authorization !== `Bearer ${token}`) return send(401, { error: 'unauthorized' });
      const body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
      if (req.url === '/mask') {
        const count = body.text.split('Alice').length - 1;
        return send(200, {
          text: body.text.replaceAll('Alice', '⟦PERSON_1⟧'),
          mappingId: body.mappingId ?? 'map-1',
          counts: count ? { person: count } : {},
        });
      }
      if (req.url === '/unmask') {
        if (body.mappingId !== 'map-1') return send(404, { error: 'unknown mapping' });
        if (fake.receipt) return send(200, { path: fake.receipt, unrestored: 0 });
        return send(200, { text: body.text.replaceAll('⟦PERSON_1⟧', 'Alice') });
      }
      return send(404, { error: 'not found' });
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  t.after(() => server.close());
  return Object.assign(fake, { port: server.address().port, seen });
}

// Runs the MCP server as an AI tool would: one JSON message a line each way.
export function startSession(t, { env, cwd }) {
  const child = spawn(process.execPath, [MCP], { env, cwd, stdio: ['pipe', 'pipe', 'pipe'] });
  t.after(() => child.kill());
  return { child, ...lineClient(child) };
}

// The client side of a running MCP server: requests out on stdin, answers matched by id from
// stdout; messages nobody waits for are kept in `stray`.
export function lineClient(child) {
  const waiting = new Map();
  const stray = [];
  let buffer = '';
  let nextId = 1;
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => {
    buffer += chunk;
    let nl;
    while ((nl = buffer.indexOf('\n')) !== -1) {
      const message = JSON.parse(buffer.slice(0, nl));
      buffer = buffer.slice(nl + 1);
      const w = waiting.get(message.id);
      if (w) {
        waiting.delete(message.id);
        w(message);
      } else {
        stray.push(message);
      }
    }
  });
  const sendLine = (line) => child.stdin.write(`${line}\n`);
  const request = (method, params) => {
    const id = nextId++;
    const p = new Promise((resolve) => waiting.set(id, resolve));
    sendLine(JSON.stringify({ jsonrpc: '2.0', id, method, ...(params === undefined ? {} : { params }) }));
    return p;
  };
  const call = async (name, args) => (await request('tools/call', { name, arguments: args })).result;
  return { request, call, sendLine, stray, waitFor: (id) => new Promise((resolve) => waiting.set(id, resolve)) };
}

export function baseEnv(home, extra = {}) {
  return { PATH: process.env.PATH, HOME: home, ...extra };
}

export const text = (result) => result.content.map((c) => c.text).join('\n');
