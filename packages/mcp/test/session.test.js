import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  chmodSync,
  linkSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import path from 'node:path';

import { baseEnv, startFakeService, startSession, tempDir, text, writePairing } from './helpers.js';

const TOKEN = 'agent-token-for-tests';

test('protocol: initialize, tools/list, ping and the JSON-RPC errors', async (t) => {
  const home = tempDir(t);
  const s = startSession(t, { env: baseEnv(home), cwd: home });

  const init = await s.request('initialize', {
    protocolVersion: '2025-03-26',
    capabilities: {},
    clientInfo: { name: 'test', version: '1' },
  });
  assert.equal(init.result.protocolVersion, '2025-03-26');
  assert.equal(init.result.serverInfo.name, 'oskra');
  assert.deepEqual(init.result.capabilities, { tools: { listChanged: false } });
  const unknownVersion = await s.request('initialize', { protocolVersion: '1999-01-01' });
  assert.equal(unknownVersion.result.protocolVersion, '2025-06-18');
  s.sendLine(JSON.stringify({ jsonrpc: '2.0', method: 'notifications/initialized' }));

  const list = await s.request('tools/list', {});
  for (const tool of list.result.tools) assert.equal(tool.inputSchema.type, 'object');

  assert.deepEqual((await s.request('ping')).result, {});
  assert.equal((await s.request('resources/list', {})).error.code, -32601);
  assert.equal((await s.request('tools/call', { name: 'nope', arguments: {} })).error.code, -32602);

  s.sendLine('{not json');
  s.sendLine(JSON.stringify({ jsonrpc: '2.0', id: 99, method: 'ping' }));
  await s.waitFor(99);
  assert.equal(s.stray.length, 1, 'only the parse error arrives unasked; the notification got no answer');
  assert.equal(s.stray[0].error.code, -32700);
  assert.equal(s.stray[0].id, null);
});

test('tools/list offers restore_text only in an unmask mode that restores, read at every call', async (t) => {
  const home = tempDir(t);
  const s = startSession(t, { env: baseEnv(home), cwd: home });
  const names = async () => (await s.request('tools/list', {})).result.tools.map((tool) => tool.name);
  // Unpaired, the mode is the default one, "local".
  assert.deepEqual(await names(), ['mask_text', 'mask_file']);
  for (const [unmaskMode, tools] of [
    ['local', ['mask_text', 'mask_file']],
    ['receipt', ['mask_text', 'mask_file', 'restore_text']],
    ['full', ['mask_text', 'mask_file', 'restore_text']],
    ['local', ['mask_text', 'mask_file']],
  ]) {
    writePairing(home, { port: 1, token: TOKEN, unmaskMode });
    assert.deepEqual(await names(), tools, unmaskMode);
  }
});

test('tools fail with guidance when there is no usable pairing file', async (t) => {
  const home = tempDir(t);
  const s = startSession(t, { env: baseEnv(home), cwd: home });
  let r = await s.call('mask_text', { text: 'hi' });
  assert.equal(r.isError, true);
  assert.match(text(r), /Oskra is not paired: .*\.oskra\/mcp\.json does not exist/);

  writePairing(home, { port: 1, token: TOKEN }, 0o644);
  r = await s.call('mask_text', { text: 'hi' });
  assert.equal(r.isError, true);
  assert.match(text(r), /its mode is 644, and it must be owner-only/);

  // A link in place of the file is refused too, even to an owner-only file.
  const real = writePairing(path.join(home, 'other'), { port: 1, token: TOKEN });
  const file = path.join(home, '.oskra', 'mcp.json');
  (await import('node:fs')).rmSync(file);
  symlinkSync(real, file);
  r = await s.call('mask_text', { text: 'hi' });
  assert.match(text(r), /it is a symbolic link/);

  r = await s.call('mask_text', {});
  assert.equal(r.isError, true);
  assert.match(text(r), /Missing argument "text"/);
});

test('masking text and files, with ignored files refused unread', async (t) => {
  const home = tempDir(t);
  const svc = await startFakeService(t, TOKEN);
  writePairing(home, { port: svc.port, token: TOKEN });
  const project = path.join(home, 'project');
  mkdirSync(path.join(project, 'certs'), { recursive: true });
  writeFileSync(path.join(project, 'notes.md'), 'Call Alice tomorrow.');
  writeFileSync(path.join(project, '.env'), 'SECRET=Alice');
  writeFileSync(path.join(project, 'certs', 'server.pem'), 'KEY');
  symlinkSync(path.join(project, '.env'), path.join(project, 'innocent.txt'));
  const s = startSession(t, { env: baseEnv(home), cwd: project });

  let r = await s.call('mask_text', { text: 'Alice wrote to Alice.' });
  assert.equal(r.isError, undefined);
  assert.equal(r.content[0].text, '⟦PERSON_1⟧ wrote to ⟦PERSON_1⟧.');
  assert.deepEqual(r.structuredContent, {
    text: '⟦PERSON_1⟧ wrote to ⟦PERSON_1⟧.',
    mappingId: 'map-1',
    counts: { person: 2 },
  });
  assert.equal(svc.seen.at(-1).auth, `Bearer ${TOKEN}`);

  r = await s.call('mask_file', { path: 'notes.md', outPath: 'notes.masked.md', mappingId: 'map-1' });
  assert.equal(r.content[0].text, 'Call ⟦PERSON_1⟧ tomorrow.');
  assert.equal(readFileSync(path.join(project, 'notes.masked.md'), 'utf8'), 'Call ⟦PERSON_1⟧ tomorrow.');

  const before = svc.seen.length;
  for (const [file, pattern] of [
    ['.env', '.env*'],
    ['certs/server.pem', '**/*.pem'],
    ['innocent.txt', '.env*'],
    [path.join(project, 'certs/server.pem'), '**/*.pem'],
  ]) {
    r = await s.call('mask_file', { path: file });
    assert.equal(r.isError, true, file);
    assert.match(text(r), new RegExp(`matches the ignore pattern "${pattern.replace(/[.*]/g, '\\$&')}"`), file);
  }
  assert.equal(svc.seen.length, before, 'nothing of an ignored file reached the service');

  r = await s.call('mask_file', { path: 'missing.md' });
  assert.match(text(r), /No such file/);
  r = await s.call('mask_file', { path: 'certs' });
  assert.match(text(r), /Not a regular file/);
});

test('restoring follows the unmask mode of the pairing file, read at every call', async (t) => {
  const home = tempDir(t);
  const svc = await startFakeService(t, TOKEN);
  const s = startSession(t, { env: baseEnv(home), cwd: home });
  const args = { text: 'Dear ⟦PERSON_1⟧', mappingId: 'map-1' };

  writePairing(home, { port: svc.port, token: TOKEN, unmaskMode: 'local' });
  let r = await s.call('restore_text', args);
  assert.equal(r.isError, true);
  assert.match(text(r), /unmask mode "local"/);
  assert.equal(svc.seen.length, 0, 'a refused restore never asks the service');

  writePairing(home, { port: svc.port, token: TOKEN, unmaskMode: 'full' });
  r = await s.call('restore_text', args);
  assert.equal(r.content[0].text, 'Dear Alice');

  // In "receipt" mode the service writes the file and answers with its path only.
  writePairing(home, { port: svc.port, token: TOKEN, unmaskMode: 'receipt' });
  svc.receipt = '/data/unmask/restored-1.md';
  r = await s.call('restore_text', args);
  assert.equal(r.isError, undefined);
  assert.doesNotMatch(text(r), /Alice/);
  assert.match(text(r), /written to \/data\/unmask\/restored-1\.md/);
  assert.deepEqual(r.structuredContent, { path: '/data/unmask/restored-1.md', unrestored: 0 });
  // A service that answers with the text all the same: the values still stay out.
  svc.receipt = null;
  r = await s.call('restore_text', args);
  assert.equal(r.isError, true);
  assert.doesNotMatch(text(r), /Alice/);

  r = await s.call('restore_text', { text: 'x', mappingId: 'other' });
  assert.equal(r.isError, true);
  assert.equal(text(r), 'The Oskra service answered: unknown mapping');

  writePairing(home, { port: svc.port, token: 'stale-token', unmaskMode: 'full' });
  r = await s.call('restore_text', args);
  assert.match(text(r), /refused the pairing token/);
});

test('mask_file writes only to a regular file inside the working folder, reached without links', async (t) => {
  const home = tempDir(t);
  const svc = await startFakeService(t, TOKEN);
  const pairing = writePairing(home, { port: svc.port, token: TOKEN });
  const pairingBytes = readFileSync(pairing);
  const project = path.join(home, 'project');
  const outside = path.join(home, 'outside');
  mkdirSync(path.join(project, 'sub'), { recursive: true });
  mkdirSync(outside);
  const source = path.join(project, 'notes.md');
  writeFileSync(source, 'Call Alice tomorrow.');
  writeFileSync(path.join(outside, 'victim.md'), 'untouched');
  writeFileSync(path.join(project, '.env'), 'SECRET=1');
  symlinkSync(project, path.join(home, 'linked'));
  symlinkSync(outside, path.join(project, 'out-link'));
  symlinkSync(path.join(outside, 'victim.md'), path.join(project, 'victim-link.md'));
  symlinkSync(source, path.join(project, 'alias.md'));
  linkSync(source, path.join(project, 'hard.md'));
  execFileSync('mkfifo', [path.join(project, 'pipe.md')]);

  const refusals = [
    // the file being masked, under any name
    ['notes.md', 'notes.md', /outPath must not be the file being masked/],
    ['notes.md', 'hard.md', /outPath must not be the file being masked/],
    ['notes.md', 'alias.md', /it is a symbolic link/],
    ['../linked/notes.md', '../linked/notes.md', /only inside the working folder/],
    // out of the working folder, by name or through a link
    ['notes.md', '../outside/victim.md', /only inside the working folder/],
    ['notes.md', path.join(outside, 'victim.md'), /only inside the working folder/],
    ['notes.md', 'out-link/victim.md', /leads through a symbolic link/],
    ['notes.md', 'victim-link.md', /it is a symbolic link/],
    // withheld files, the pairing file, things that are not files
    ['notes.md', '.env', /matches the ignore pattern "\.env\*"/],
    ['notes.md', 'sub/.env.local', /matches the ignore pattern "\.env\*"/],
    ['notes.md', 'missing/x.md', /its folder does not exist/],
    ['notes.md', 'sub', /not a regular file/],
  ];
  const s = startSession(t, { env: baseEnv(home), cwd: project });
  for (const [file, out, why] of refusals) {
    const r = await s.call('mask_file', { path: file, outPath: out });
    assert.equal(r.isError, true, `${file} -> ${out}`);
    assert.match(text(r), why, `${file} -> ${out}`);
  }
  assert.equal(readFileSync(source, 'utf8'), 'Call Alice tomorrow.');
  assert.equal(readFileSync(path.join(outside, 'victim.md'), 'utf8'), 'untouched');
  assert.equal(readFileSync(path.join(project, '.env'), 'utf8'), 'SECRET=1');
  assert.equal(svc.seen.length, 0, 'a refused outPath is refused before the file is read or sent');

  // A FIFO is refused at once, however often: later file calls are not held up behind it.
  for (let i = 0; i < 6; i++)
    assert.match(text(await s.call('mask_file', { path: 'notes.md', outPath: 'pipe.md' })), /not a regular file/);
  const ok = await s.call('mask_file', { path: 'notes.md', outPath: 'sub/notes.masked.md' });
  assert.equal(ok.isError, undefined, text(ok));
  assert.equal(readFileSync(path.join(project, 'sub', 'notes.masked.md'), 'utf8'), 'Call ⟦PERSON_1⟧ tomorrow.');
  assert.deepEqual(readdirSync(path.join(project, 'sub')), ['notes.masked.md'], 'no temporary file is left');

  // Replacing a file keeps its mode and leaves other hard links to it as they were.
  const kept = path.join(project, 'kept.md');
  writeFileSync(kept, 'old');
  chmodSync(kept, 0o640);
  linkSync(kept, path.join(outside, 'other-name.md'));
  assert.equal((await s.call('mask_file', { path: 'notes.md', outPath: 'kept.md' })).isError, undefined);
  assert.equal(readFileSync(kept, 'utf8'), 'Call ⟦PERSON_1⟧ tomorrow.');
  assert.equal(statSync(kept).mode & 0o777, 0o640);
  assert.equal(readFileSync(path.join(outside, 'other-name.md'), 'utf8'), 'old');

  // Working in the home folder: the pairing folder is neither read nor written.
  const atHome = startSession(t, { env: baseEnv(home), cwd: home });
  for (const args of [{ path: 'project/notes.md', outPath: '.oskra/mcp.json' }, { path: '.oskra/mcp.json' }]) {
    const r = await atHome.call('mask_file', args);
    assert.match(text(r), /Oskra's pairing folder/, JSON.stringify(args));
  }
  assert.ok(readFileSync(pairing).equals(pairingBytes));
});

test('a line past the size cap is refused as it streams, and the session goes on', async (t) => {
  const home = tempDir(t);
  const s = startSession(t, { env: baseEnv(home), cwd: home });
  const chunk = 'x'.repeat(1 << 20);
  for (let i = 0; i < 36; i++) s.child.stdin.write(chunk);
  s.sendLine('');
  s.sendLine(JSON.stringify({ jsonrpc: '2.0', id: 7, method: 'ping' }));
  assert.deepEqual((await s.waitFor(7)).result, {});
  assert.equal(s.stray.length, 1);
  assert.equal(s.stray[0].error.code, -32600);
  assert.match(s.stray[0].error.message, /larger than 34 MiB/);
});
