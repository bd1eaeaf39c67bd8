import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';

import { MCP, baseEnv, startFakeService, tempDir, writePairing } from './helpers.js';

const TOKEN = 'agent-token-for-guard-tests';

// The stand-in service runs in this process, so the guard must run without blocking it.
function guard(home, prompt) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [MCP, '--prompt-guard'], { env: baseEnv(home) });
    let out = '';
    let err = '';
    child.stdout.on('data', (c) => (out += c));
    child.stderr.on('data', (c) => (err += c));
    child.on('close', (code) => resolve({ code, out: out.trim(), err: err.trim() }));
    child.stdin.end(JSON.stringify({ session_id: 's', prompt }));
  });
}

test('the prompt guard lets clean prompts through and warns or blocks as the pairing file says', async (t) => {
  const home = tempDir(t);
  const svc = await startFakeService(t, TOKEN);
  const withData = 'Please email Alice about Alice.';

  assert.deepEqual(await guard(home, withData), { code: 0, out: '', err: '' }, 'not paired: off');

  writePairing(home, { port: svc.port, token: TOKEN, promptGuard: 'off' });
  assert.deepEqual(await guard(home, withData), { code: 0, out: '', err: '' });
  assert.equal(svc.seen.length, 0, 'off never asks the service');

  writePairing(home, { port: svc.port, token: TOKEN, promptGuard: 'warn' });
  assert.deepEqual(await guard(home, 'Refactor the parser.'), { code: 0, out: '', err: '' });
  let r = await guard(home, withData);
  assert.equal(r.code, 0);
  assert.equal(
    JSON.parse(r.out).systemMessage,
    'Oskra: this prompt holds 2 items of personal data or secrets (person 2). Consider masking it with the oskra tools.',
  );

  writePairing(home, { port: svc.port, token: TOKEN, promptGuard: 'block' });
  r = await guard(home, withData);
  assert.equal(r.code, 2);
  assert.match(r.err, /^Oskra blocked this prompt: it holds 2 items of personal data or secrets \(person 2\)/);
  assert.doesNotMatch(r.err, /Alice/);

  // A service that cannot be reached fails closed only when the user asked to block.
  writePairing(home, { port: 1, token: TOKEN, promptGuard: 'block' });
  assert.equal((await guard(home, withData)).code, 2);
  writePairing(home, { port: 1, token: TOKEN, promptGuard: 'warn' });
  r = await guard(home, withData);
  assert.equal(r.code, 0);
  assert.match(JSON.parse(r.out).systemMessage, /could not check this prompt/);
});
