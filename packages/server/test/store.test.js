import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, describe, test } from 'node:test';
import { MappingRegistry } from '../src/mappings/registry.js';
import { Vault } from '../src/mappings/vault.js';

const dir = mkdtempSync(join(tmpdir(), 'oskra-store-'));
after(() => rmSync(dir, { recursive: true, force: true }));

let n = 0;
const freshPath = () => join(dir, `mappings-${++n}.enc`);

function registry(path, { pass = 'pass-1', now = () => 1000, ttlMs = null, limits, logs = [] } = {}) {
  const r = new MappingRegistry({ vault: new Vault(path, pass), ttlMs, now, log: (l) => logs.push(l), limits });
  r.load();
  return r;
}

function addOne(reg, value, mapping = reg.create()) {
  mapping.addToken('email', value);
  reg.commit(mapping, { changed: true });
  return mapping;
}

describe('encrypted store', () => {
  test('round trip through a fresh process state, owner-only, no plain text on disk', () => {
    const path = freshPath();
    const m = addOne(registry(path), 'ana@example.com');
    assert.equal(statSync(path).mode & 0o777, 0o600);
    assert.ok(!readFileSync(path).includes('ana@example.com'));
    assert.deepEqual(readdirSync(dir).filter((f) => f.includes('.tmp-')), []);
    writeFileSync(`${path}.tmp-99999`, 'left by a killed save');
    const again = registry(path);
    assert.equal(again.get(m.id).restore('⟦EMAIL_1⟧').text, 'ana@example.com');
    assert.deepEqual(readdirSync(dir).filter((f) => f.includes('.tmp-')), []);
  });

  test('every save uses a new nonce', () => {
    const path = freshPath();
    const reg = registry(path);
    const m = addOne(reg, 'a@example.com');
    const first = readFileSync(path);
    reg.commit(m, { changed: true });
    const second = readFileSync(path);
    assert.ok(first.subarray(0, 21).equals(second.subarray(0, 21)), 'same salt');
    assert.ok(!first.subarray(21, 33).equals(second.subarray(21, 33)), 'new nonce');
  });

  const damage = [
    ['wrong key', (path) => path, { pass: 'another pass' }],
    ['flipped byte', (path) => { const b = readFileSync(path); b[b.length - 3] ^= 1; writeFileSync(path, b); }],
    ['truncated', (path) => writeFileSync(path, readFileSync(path).subarray(0, 30))],
    ['not ours at all', (path) => writeFileSync(path, 'ana@example.com is plain text')],
  ];
  for (const [name, spoil, opts = {}] of damage) {
    test(`${name}: starts empty and says so without content`, () => {
      const path = freshPath();
      const m = addOne(registry(path), 'ana@example.com');
      spoil(path);
      const logs = [];
      const reg = registry(path, { ...opts, logs });
      assert.equal(reg.get(m.id), null);
      assert.equal(logs.length, 1);
      assert.match(logs[0], /^mapping store could not be decrypted/);
      assert.ok(!logs[0].includes('ana'));
      addOne(reg, 'new@example.com'); // and the store works again from here
      assert.equal(registry(path, opts).mappings.size, 1);
    });
  }

  test('a missing folder is made owner-only; a store that cannot be written fails with the error code only', () => {
    const made = join(dir, 'new-folder', 'mappings.enc');
    addOne(registry(made), 'ana@example.com');
    assert.equal(statSync(dirname(made)).mode & 0o777, 0o700);

    const blocker = join(dir, 'a-file');
    writeFileSync(blocker, '');
    const logs = [];
    const reg = registry(join(blocker, 'mappings.enc'), { logs });
    assert.throws(() => addOne(reg, 'ana@example.com'), { status: 500, message: 'could not save the mapping store (ENOTDIR)' });
    assert.deepEqual(logs, ['mapping store could not be read (ENOTDIR); starting with no mappings', 'mapping store write failed (ENOTDIR)']);

    // Once the disk is usable again, the next request saves what only memory held.
    rmSync(blocker);
    const [held] = reg.mappings.values();
    reg.commit(held, { changed: false });
    assert.equal(registry(join(blocker, 'mappings.enc')).get(held.id).restore('⟦EMAIL_1⟧').text, 'ana@example.com');
  });
});

describe('lifetime and memory', () => {
  test('unused mappings expire after the TTL, in memory and on reload', () => {
    const path = freshPath();
    let clock = 0;
    const now = () => clock;
    const reg = registry(path, { now, ttlMs: 100 });
    const old = addOne(reg, 'old@example.com');
    clock = 60;
    const young = addOne(reg, 'young@example.com');
    clock = 150;
    assert.equal(reg.get(old.id), null);
    assert.ok(reg.get(young.id));
    const reloaded = registry(path, { now, ttlMs: 100 });
    assert.equal(reloaded.get(old.id), null);
    assert.ok(reloaded.get(young.id));
    clock = 200; // both past their time: the timer's sweep takes them off the disk too
    reloaded.expire();
    assert.equal(registry(path, { ttlMs: null }).mappings.size, 0);
  });

  test('caps drop the least recently used mappings, never the one in use', () => {
    const logs = [];
    const reg = new MappingRegistry({ limits: { maxMappings: 3, maxEntries: 5 }, log: (l) => logs.push(l) });
    const [a, b, c] = ['a', 'b', 'c'].map((v) => addOne(reg, `${v}@x.org`));
    reg.commit(a, { changed: false }); // a is now the most recent
    const d = addOne(reg, 'd@x.org');
    assert.deepEqual([...reg.mappings.keys()], [c.id, a.id, d.id]);
    assert.equal(reg.get(b.id), null);
    const big = reg.create();
    for (const v of ['1', '2', '3', '4']) big.addToken('email', `${v}@y.org`);
    reg.commit(big, { changed: true });
    assert.ok(reg.get(big.id));
    assert.ok([...reg.mappings.values()].reduce((sum, m) => sum + m.size, 0) <= 5);
    assert.ok(logs.every((l) => /^memory cap reached: dropped \d+ least recently used mappings$/.test(l)));
    assert.throws(() => reg.checkRoom(big, 2), { status: 507 });
  });
});
