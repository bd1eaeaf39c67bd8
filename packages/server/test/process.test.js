// The built service as the application runs it: a child process with its environment.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { MappingRegistry } from '../src/mappings/registry.js';
import { Vault } from '../src/mappings/vault.js';
import { SERVER, call, mountSkip, renumbered, startBuilt, stopBuilt } from './helpers.js';

const dir = mkdtempSync(join(tmpdir(), 'oskra-proc-'));
const children = new Set();

before(() => assert.ok(existsSync(SERVER), 'build the service first (npm run build)'));
after(() => {
  for (const child of children) child.kill('SIGKILL');
  rmSync(dir, { recursive: true, force: true });
});

const start = (env) => startBuilt(env, children);
const stop = stopBuilt;

const SAMPLE = 'Maria Garcia Lopez, DNI 12345678Z, maria.garcia@example.com, +34 612 345 678';

describe('service process', () => {
  test('announces its token, serves the self-test sample, stops on SIGTERM', async () => {
    const svc = await start({ OSKRA_TIER: 'full' });
    assert.match(svc.token, /^[A-Za-z0-9_-]{43}$/);
    assert.deepEqual((await call(svc.port, { method: 'GET', path: '/health' })).body, {
      tier: 'regex',
      requestedTier: 'full',
    });
    const r = await call(svc.port, { token: svc.token, body: { text: SAMPLE } });
    assert.equal(r.status, 200);
    for (const type of ['dni_nif', 'email', 'phone']) assert.ok(r.body.counts[type] >= 1, type);
    for (const raw of ['12345678Z', 'maria.garcia@example.com', '612 345 678'])
      assert.ok(!r.body.text.includes(raw), raw);
    assert.deepEqual(await stop(svc), { code: 0, signal: null });
    assert.ok(!svc.stderr.includes('maria'));
  });

  test('the loopback check that the Protection panel shows finds the listener', async () => {
    // Exactly the command the panel shows, read from the page that shows it.
    const page = readFileSync(new URL('../../../apps/desktop/src/main/protection.js', import.meta.url), 'utf8');
    const command = JSON.parse(/const VERIFY_CMD = ("[^"]+");/.exec(page)[1]);
    const svc = await start();
    const listed = execFileSync('sh', ['-c', `${command} || true`], { encoding: 'utf8' });
    assert.match(listed, new RegExp(`:${svc.port} \\(LISTEN\\)`), `${command} printed:\n${listed}`);
    await stop(svc);
  });

  test('a large text is parsed, detected and written in worker threads started from the bundle', async () => {
    const svc = await start();
    const lines = 30_000;
    const text = `${SAMPLE}\n`.repeat(lines);
    const r = await call(svc.port, { token: svc.token, body: { text } });
    assert.equal(r.status, 200);
    assert.equal(r.body.counts.dni_nif, lines);
    assert.ok(!r.body.text.includes('12345678Z'));
    const back = await call(svc.port, {
      token: svc.token,
      path: '/unmask',
      body: { text: r.body.text, mappingId: r.body.mappingId },
    });
    assert.equal(back.body.text, text);
    await stop(svc);
  });

  test('reads documents in its worker threads, as bundled', async () => {
    const svc = await start();
    const { docx, para, textPdf } = await import('./documents-fixtures.js');
    for (const [filename, bytes] of [
      ['a.docx', docx(para('Mail ana@example.com'))],
      ['a.pdf', await textPdf([['Mail ana@example.com']])],
    ]) {
      const r = await call(svc.port, {
        path: '/mask-file',
        token: svc.token,
        body: { filename, dataBase64: Buffer.from(bytes).toString('base64') },
      });
      assert.equal(r.status, 200, svc.stderr);
      assert.equal(renumbered(r.body.text), 'Mail ⟦EMAIL_1⟧\n');
    }
    const burned = await call(svc.port, {
      path: '/burn-file',
      token: svc.token,
      body: { filename: 'a.pdf', dataBase64: (await textPdf([['Mail ana@example.com']])).toString('base64') },
    });
    assert.equal(burned.body.redactions, 1, svc.stderr);
    await stop(svc);
  });

  test('mappings persist across a restart, encrypted, and are not rewritten on SIGTERM', async () => {
    const env = {
      OSKRA_PERSIST_PATH: join(dir, 'mappings.enc'),
      OSKRA_PERSIST_PASS: 'k'.repeat(44),
      OSKRA_TTL_MS: '2592000000',
    };
    const first = await start(env);
    const masked = await call(first.port, { token: 'bridge-0123456789', body: { text: SAMPLE } });
    const before = readFileSync(env.OSKRA_PERSIST_PATH);
    assert.ok(!before.includes('maria.garcia'));
    await stop(first);
    assert.ok(readFileSync(env.OSKRA_PERSIST_PATH).equals(before));

    const second = await start(env);
    assert.notEqual(second.token, first.token);
    const back = await call(second.port, {
      token: second.token,
      path: '/unmask',
      body: { text: masked.body.text, mappingId: masked.body.mappingId },
    });
    const found = Object.values(masked.body.counts).reduce((a, b) => a + b, 0);
    assert.deepEqual(back.body, { text: SAMPLE, restored: found, unrestored: 0 });
    await stop(second);
  });

  test('a second service on the same store writes nothing to it and says so; the store stays whole', async () => {
    const env = { OSKRA_PERSIST_PATH: join(dir, 'shared', 'mappings.enc'), OSKRA_PERSIST_PASS: 'k'.repeat(44) };
    const first = await start(env);
    const masked = await call(first.port, { token: first.token, body: { text: SAMPLE } });
    const second = await start(env);
    const inUse = new RegExp(
      `could not be read (?:yet )?\\(ELOCKED: another Oskra service \\(process ${first.child.pid}\\) is using it, so this one writes nothing to it\\)`,
    );
    assert.match(second.stderr, inUse);
    assert.match((await call(second.port, { method: 'GET', path: '/health' })).body.problem, inUse);
    const refused = await call(second.port, { token: second.token, body: { text: SAMPLE } });
    assert.equal(refused.status, 503);
    assert.match(refused.body.error, inUse);
    const more = await call(first.port, {
      token: first.token,
      body: { text: 'more@example.com', mappingId: masked.body.mappingId },
    });
    await stop(second);

    // Another holder waits while the first runs, and reads the store whole once it is gone.
    const logs = [];
    let retry = null;
    const reg = new MappingRegistry({
      vault: new Vault(env.OSKRA_PERSIST_PATH, env.OSKRA_PERSIST_PASS, { pause: () => {} }),
      every: (ms, fn) => ((retry = fn), () => (retry = null)),
      log: (l) => logs.push(l),
    });
    reg.load();
    assert.match(reg.problem(), inUse);
    await stop(first);
    retry();
    assert.equal(reg.problem(), null);
    const mapping = reg.get(masked.body.mappingId);
    assert.equal(mapping.restore(`${masked.body.text} ${more.body.text}`).text, `${SAMPLE} more@example.com`);
    assert.ok(!logs.some((l) => /damaged|unfinished/.test(l)), logs.join('\n'));
  });

  test('without persistence a restart forgets', async () => {
    const first = await start();
    const masked = await call(first.port, { token: first.token, body: { text: SAMPLE } });
    await stop(first);
    const second = await start();
    const back = await call(second.port, {
      token: second.token,
      path: '/unmask',
      body: { text: masked.body.text, mappingId: masked.body.mappingId },
    });
    assert.equal(back.status, 404);
    await stop(second);
  });

  test('without persistence, mappings handed over reach the next process encrypted, and masking stops at the hand-over', async () => {
    const first = await start();
    const masked = await call(first.port, { token: first.token, body: { text: SAMPLE } });
    const file = join(dir, 'handover-1.enc');
    const key = randomBytes(32).toString('base64');
    const handover = (svc, token, body) => call(svc.port, { path: '/handover', token, body });
    assert.equal((await handover(first, 'bridge-0123456789', { path: file, key })).status, 403);
    assert.equal((await handover(first, first.token, { path: 'relative.enc', key })).status, 400);
    assert.deepEqual((await handover(first, first.token, { path: file, key })).body, { mappings: 1 });
    assert.equal(statSync(file).mode & 0o777, 0o600);
    const sealed = readFileSync(file);
    for (const value of ['maria.garcia', 'Garcia', '12345678Z', '612 345']) assert.ok(!sealed.includes(value), value);
    // A mask answered now would hand out tokens the next process never learns.
    const late = await call(first.port, { token: first.token, body: { text: 'late@example.com' } });
    assert.equal(late.status, 503);
    await stop(first);

    const restore = (svc) =>
      call(svc.port, {
        token: svc.token,
        path: '/unmask',
        body: { text: masked.body.text, mappingId: masked.body.mappingId },
      });
    const wrong = await start({ OSKRA_HANDOVER_PATH: file, OSKRA_HANDOVER_KEY: randomBytes(32).toString('base64') });
    assert.match(wrong.stderr, /could not read the mappings handed over by the service before \(EBADMSG\)/);
    assert.equal((await restore(wrong)).status, 404);
    await stop(wrong);

    const second = await start({ OSKRA_HANDOVER_PATH: file, OSKRA_HANDOVER_KEY: key });
    assert.match(second.stderr, /took over 1 mappings/);
    const found = Object.values(masked.body.counts).reduce((a, b) => a + b, 0);
    assert.deepEqual((await restore(second)).body, { text: SAMPLE, restored: found, unrestored: 0 });
    // The mapping goes on where it stood: the same value keeps its token, a new one takes the next.
    const more = await call(second.port, {
      token: second.token,
      body: { text: 'maria.garcia@example.com, ana@example.org', mappingId: masked.body.mappingId },
    });
    assert.equal(more.body.mappingId, masked.body.mappingId);
    const [kept, fresh] = more.body.text.split(', ');
    assert.equal(kept, masked.body.text.match(/⟦EMAIL_\d+⟧/)[0]);
    assert.match(fresh, /^⟦EMAIL_\d+⟧$/);
    assert.notEqual(fresh, kept);
    await stop(second);

    // Persistence turned on with the restart: the mappings handed over go into the store, which
    // carries them from then on; a service with a store hands nothing over and masks on.
    const store = { OSKRA_PERSIST_PATH: join(dir, 'handover-store.enc'), OSKRA_PERSIST_PASS: 'k'.repeat(44) };
    const stored = await start({ ...store, OSKRA_HANDOVER_PATH: file, OSKRA_HANDOVER_KEY: key });
    const none = join(dir, 'handover-2.enc');
    assert.deepEqual((await handover(stored, stored.token, { path: none, key })).body, { mappings: 0 });
    assert.ok(!existsSync(none));
    assert.equal((await call(stored.port, { token: stored.token, body: { text: SAMPLE } })).status, 200);
    await stop(stored);
    const reopened = await start(store);
    assert.deepEqual((await restore(reopened)).body, { text: SAMPLE, restored: found, unrestored: 0 });
    await stop(reopened);
  });

  test('a store that cannot be read is set aside and kept, and the service starts empty', async () => {
    const folder = join(dir, 'aside');
    mkdirSync(folder);
    const path = join(folder, 'mappings.enc');
    const damaged = `OSKM\u0001${'x'.repeat(60)} ${SAMPLE}`;
    writeFileSync(path, damaged);
    const svc = await start({ OSKRA_PERSIST_PATH: path, OSKRA_PERSIST_PASS: 'p' });
    assert.match(svc.stderr, /mapping store cannot be used \(wrong key or damaged file\)/);
    assert.match(svc.stderr, /set aside as mappings\.enc\.unreadable-/);
    assert.ok(!svc.stderr.includes('Maria') && !svc.stderr.includes('xxxx'));
    const [aside] = readdirSync(folder).filter((f) => f.includes('.unreadable-'));
    assert.equal(readFileSync(join(folder, aside), 'utf8'), damaged);
    const r = await call(svc.port, { token: svc.token, body: { text: SAMPLE } });
    assert.equal(r.status, 200);
    await stop(svc);
  });

  test('every acknowledged mask survives kill -9 in the middle of masking', async () => {
    const env = { OSKRA_PERSIST_PATH: join(dir, 'killed', 'mappings.enc'), OSKRA_PERSIST_PASS: 'k'.repeat(44) };
    // Killed once a round has this many answers, with the other clients' masks under way: a
    // count, not a time, which a loaded machine may spend before the first answer.
    const killAfter = 24;
    const acknowledged = [];
    for (let round = 0; round < 3; round++) {
      const svc = await start(env);
      let answered = 0;
      let killed = false;
      const client = async (c) => {
        let mappingId = null;
        for (let i = 0; !killed; i++) {
          const text = `Round ${round} client ${c} item ${i}: c${c}.r${round}.n${i}@example.com`;
          const r = await call(svc.port, { token: svc.token, body: { text, mappingId } }).catch(() => null);
          if (r?.status !== 200) break;
          mappingId = r.body.mappingId;
          // An answer read after the kill was sent before it: acknowledged all the same.
          acknowledged.push({ text, masked: r.body.text, mappingId });
          if (++answered === killAfter) {
            killed = true;
            svc.child.kill('SIGKILL');
          }
        }
      };
      await Promise.all(Array.from({ length: 8 }, (_, c) => client(c)));
      assert.ok(killed, `round ${round}: the clients stopped after ${answered} answers, before the kill`);
      await svc.exited;
    }
    const svc = await start(env);
    for (const { text, masked, mappingId } of acknowledged) {
      const back = await call(svc.port, { token: svc.token, path: '/unmask', body: { text: masked, mappingId } });
      assert.equal(back.body.text, text);
    }
    assert.doesNotMatch(svc.stderr, /damaged|set aside/);
    await stop(svc);
  });

  test(
    'a full disk or a read-only folder: masks say why, restores go on, saving resumes',
    { skip: mountSkip() },
    async (t) => {
      const folder = join(dir, 'small-disk');
      mkdirSync(folder);
      execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=256k,mode=0700', 'tmpfs', folder]);
      t.after(() => execFileSync('umount', ['-l', folder]));
      const env = { OSKRA_PERSIST_PATH: join(folder, 'mappings.enc'), OSKRA_PERSIST_PASS: 'k'.repeat(44) };
      const svc = await start(env);
      const mask = (text) => call(svc.port, { token: svc.token, body: { text } });
      const restores = async (r, text) => {
        const back = await call(svc.port, {
          token: svc.token,
          path: '/unmask',
          body: { text: r.body.text, mappingId: r.body.mappingId },
        });
        assert.equal(back.status, 200);
        assert.equal(back.body.text, text);
      };
      const before = await mask(SAMPLE);
      assert.equal(before.status, 200);

      const filler = join(folder, 'filler');
      assert.throws(() => writeFileSync(filler, Buffer.alloc(1024 * 1024, 1)), { code: 'ENOSPC' });
      // More than the page the store's last write may still have room in.
      const refused = await mask(Array.from({ length: 300 }, (_, i) => `full${i}.disk@example.com`).join(' '));
      assert.equal(refused.status, 500);
      // The token numbers it would take are saved first, beside the store: whichever write the
      // full disk refuses, nothing was masked.
      assert.match(
        refused.body.error,
        /^could not save the (?:mapping store|token numbers in the data folder) \(ENOSPC: the disk is full\), so nothing was masked; restoring still works$/,
      );
      await restores(before, SAMPLE);
      await restores(before, SAMPLE);
      rmSync(filler);
      const freed = await mask('write to free.again@example.com');
      assert.equal(freed.status, 200);

      // A service started on a folder it cannot write says so at once, before anyone masks.
      const readOnly = join(dir, 'read-only-disk');
      mkdirSync(readOnly);
      execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=64k,ro', 'tmpfs', readOnly]);
      t.after(() => execFileSync('umount', ['-l', readOnly]));
      const blind = await start({ ...env, OSKRA_PERSIST_PATH: join(readOnly, 'mappings.enc') });
      assert.match(blind.stderr, /mapping store cannot be written \(EROFS: the data folder is read-only\)/);
      assert.match((await call(blind.port, { method: 'GET', path: '/health' })).body.problem, /EROFS/);
      const notSaved = await call(blind.port, { token: blind.token, body: { text: SAMPLE } });
      assert.match(notSaved.body.error, /\(EROFS: the data folder is read-only\), so nothing was masked/);
      await stop(blind);

      svc.child.kill('SIGKILL');
      await svc.exited;
      const again = await start(env);
      for (const [r, text] of [
        [before, SAMPLE],
        [freed, 'write to free.again@example.com'],
      ]) {
        const back = await call(again.port, {
          token: again.token,
          path: '/unmask',
          body: { text: r.body.text, mappingId: r.body.mappingId },
        });
        assert.equal(back.body.text, text);
      }
      await stop(again);
    },
  );

  test('a body refused before it is read still gets its answer, not a reset, in another process', async () => {
    // Refused at the token, before the body is read; closed with the body still arriving, the
    // connection would be reset under the sender, which then mostly saw EPIPE or ECONNRESET.
    const svc = await start();
    const rawBody = JSON.stringify({ text: 'x'.repeat(16 << 20) });
    for (let i = 0; i < 4; i++) {
      const r = await call(svc.port, { token: 'not-a-token', rawBody });
      assert.equal(r.status, 401);
    }
    await stop(svc);
  });

  test('exits by itself when its parent is gone', async () => {
    const parent = spawn(process.execPath, ['-e', 'setInterval(() => {}, 1000)'], { stdio: 'ignore' });
    children.add(parent);
    const svc = await start({ OSKRA_PARENT_PID: String(parent.pid) });
    parent.kill('SIGKILL');
    const t0 = Date.now();
    const { code } = await svc.exited;
    assert.equal(code, 0);
    assert.ok(Date.now() - t0 < 5000);
    assert.match(svc.stderr, /parent process \d+ is gone/);
  });

  test('refuses a bad port and a taken port with a clear line', async () => {
    const bad = spawn(process.execPath, [SERVER], {
      env: { OSKRA_PORT: '70000' },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let err = '';
    bad.stderr.on('data', (d) => (err += d));
    const code = await new Promise((resolve) => bad.on('exit', resolve));
    assert.equal(code, 2);
    assert.match(err, /OSKRA_PORT must be a port number/);

    const svc = await start();
    const clash = spawn(process.execPath, [SERVER], {
      env: { OSKRA_PORT: String(svc.port) },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let clashErr = '';
    clash.stderr.on('data', (d) => (clashErr += d));
    assert.equal(await new Promise((resolve) => clash.on('exit', resolve)), 1);
    assert.match(clashErr, /cannot listen on 127\.0\.0\.1:\d+ \(EADDRINUSE\)/);
    await stop(svc);
  });
});
