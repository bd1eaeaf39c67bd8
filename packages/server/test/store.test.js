import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createCipheriv, createHash, randomBytes, scryptSync } from 'node:crypto';
import {
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  truncateSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { after, describe, test } from 'node:test';
import { crc32 } from 'node:zlib';
import { engine } from '../src/engine.js';
import { mask } from '../src/handlers/text.js';
import { encodeFrame, fileHeader, ownerOf, sealInShares } from '../src/mappings/frames.js';
import { Mapping } from '../src/mappings/mapping.js';
import { bodyInShares, bodyParts } from '../src/mappings/replay.js';
import { maskText } from '../src/masking/mask.js';
import { parsePolicy } from '../src/masking/policy.js';
import { MappingRegistry } from '../src/mappings/registry.js';
import { Vault } from '../src/mappings/vault.js';
import { fakeEngine, mountSkip, smallDisk } from './helpers.js';

const dir = mkdtempSync(join(tmpdir(), 'oskra-store-'));
after(() => rmSync(dir, { recursive: true, force: true }));

let n = 0;
const freshPath = () => join(dir, `s${++n}`, 'mappings.enc');

// `every`: the timer the registry tries the store again on (see `retries`).
function registry(
  path,
  { pass = 'pass-1', now = () => 1000, ttlMs = null, limits, logs = [], vault = new Vault(path, pass), every } = {},
) {
  const r = new MappingRegistry({ vault, ttlMs, now, log: (l) => logs.push(l), limits, every });
  r.load();
  return r;
}

// The token each value was given, and each mapping's first: the numbers of a type run on across
// the mappings of a registry.
const given = new Map();
const firstOf = new Map();
function add(mapping, value, type = 'email') {
  const token = mapping.addToken(type, value).replacement;
  given.set(value, token);
  if (!firstOf.has(mapping.id)) firstOf.set(mapping.id, token);
  return token;
}
const tokensOf = (...values) => values.map((v) => given.get(v)).join(' ');

// A retry timer that fires when the test says: `fire()` runs what is due once; `armed` tells
// whether the registry still means to try again.
function retries() {
  const due = new Set();
  return {
    every: (ms, fn) => {
      due.add(fn);
      return () => due.delete(fn);
    },
    fire: () => [...due].forEach((fn) => fn()),
    get armed() {
      return due.size > 0;
    },
  };
}

function addOne(reg, value, mapping = reg.create()) {
  add(mapping, value);
  reg.commit(mapping);
  return mapping;
}

const restored = (reg, id, token = firstOf.get(id) ?? '⟦EMAIL_1⟧') => reg.get(id)?.restore(token).text ?? null;
const asideFiles = (path) => readdirSync(dirname(path)).filter((f) => f.includes('.unreadable-'));

function flip(path, at) {
  const b = readFileSync(path);
  b[at] ^= 0x20;
  writeFileSync(path, b);
}

describe('encrypted store', () => {
  test('round trip through a fresh process state, owner-only, no plain text on disk', () => {
    const path = freshPath();
    const m = addOne(registry(path), 'ana@example.com');
    assert.equal(statSync(path).mode & 0o777, 0o600);
    assert.equal(statSync(dirname(path)).mode & 0o777, 0o700, 'a missing folder is made owner-only');
    assert.ok(!readFileSync(path).includes('ana@example.com'));
    writeFileSync(`${path}.tmp-99999`, 'left by a killed rewrite');
    const again = registry(path);
    assert.equal(restored(again, m.id), 'ana@example.com');
    assert.deepEqual(
      readdirSync(dirname(path)).filter((f) => f.includes('.tmp-')),
      [],
    );
  });

  test('a save writes what changed, not the store; each frame under a new nonce', () => {
    const path = freshPath();
    const reg = registry(path);
    const big = reg.create();
    for (let i = 0; i < 5000; i++) big.addToken('email', `user${i}@example.com`);
    reg.commit(big);
    const before = statSync(path).size;
    const m = addOne(reg, 'one@example.com', big);
    assert.ok(statSync(path).size - before < 300, `grew by ${statSync(path).size - before} bytes`);
    const again = registry(path);
    assert.equal(restored(again, m.id, '⟦EMAIL_1⟧ ⟦EMAIL_5001⟧'), 'user0@example.com one@example.com');

    const vault = new Vault(join(dir, 'nonce.enc'), 'p');
    vault.open();
    const [a, b] = [vault.frame('same', 0, 'same'), vault.frame('same', 0, 'same')];
    assert.ok(!a.subarray(36).equals(b.subarray(36)));
  });

  // Each spoils a store holding one mapping. The file is moved aside untouched, the service
  // starts without it, and a new store works from there.
  const unusable = [
    ['wrong key (a keyring that was reset)', () => {}, { pass: 'another pass' }],
    ['a flipped byte in the salt', (path) => flip(path, 8)],
    ['truncated inside its header', (path) => truncateSync(path, 30)],
    ['not a store at all', (path) => writeFileSync(path, 'ana@example.com is plain text')],
    [
      'a FIFO',
      (path) => {
        rmSync(path);
        execFileSync('mkfifo', [path]);
      },
    ],
    [
      'a folder',
      (path) => {
        rmSync(path);
        mkdirSync(path);
      },
    ],
  ];
  for (const [name, spoil, opts = {}] of unusable) {
    test(`${name}: set aside, never overwritten, and said without content`, () => {
      const path = freshPath();
      const m = addOne(registry(path), 'ana@example.com');
      spoil(path);
      const kind = lstatSync(path);
      const bytes = kind.isFile() ? readFileSync(path) : null;
      const logs = [];
      const reg = registry(path, { ...opts, logs });
      assert.equal(reg.get(m.id), null);
      const [aside] = asideFiles(path);
      assert.ok(aside, 'set aside');
      assert.ok(
        logs.some((l) => l.includes(`set aside as ${aside}`)),
        logs.join('\n'),
      );
      assert.ok(!logs.join('\n').includes('ana'));
      const moved = join(dirname(path), aside);
      if (bytes) assert.ok(readFileSync(moved).equals(bytes), 'kept byte for byte');
      else assert.equal(lstatSync(moved).mode & 0o170000, kind.mode & 0o170000);

      addOne(reg, 'new@example.com'); // and the store works again from here
      assert.equal(registry(path, opts).mappings.size, 1);
      assert.deepEqual(asideFiles(path), [aside]);
      if (opts.pass) assert.equal(restored(registry(moved), m.id), 'ana@example.com', 'the right key still opens it');
    });
  }

  // Four frames: A whole, B whole, C whole, then what B gained. Damage reaches one mapping, or,
  // where a frame's owner cannot be known, keeps the mappings it may belong to for restoring only.
  const damage = [
    ['ciphertext of B', (at) => at.B - 1, { A: 'ok', B: 'gone', C: 'ok' }],
    ['ciphertext of what B gained', (at) => at.B2 - 1, { A: 'ok', B: 'gone', C: 'ok' }],
    ['header of B', (at) => at.A + 9, { A: 'sealed', B: 'gone', C: 'ok' }],
    ['header of the last frame', (at) => at.C + 9, { A: 'sealed', B: 'sealed', C: 'sealed' }],
  ];
  for (const [name, where, expected] of damage) {
    test(`damage in the ${name}: only the mappings it may reach are affected`, () => {
      const path = freshPath();
      const reg = registry(path);
      const at = { start: statSync(path).size };
      const A = addOne(reg, 'a@example.com');
      at.A = statSync(path).size;
      const B = addOne(reg, 'b@example.com');
      at.B = statSync(path).size;
      const C = addOne(reg, 'c@example.com');
      at.C = statSync(path).size;
      addOne(reg, 'b2@example.com', B);
      at.B2 = statSync(path).size;
      flip(path, where(at));

      const logs = [];
      const again = registry(path, { logs });
      assert.equal(asideFiles(path).length, 1, 'the damaged file is set aside');
      for (const reread of [again, registry(path)]) {
        for (const [label, m] of Object.entries({ A, B, C })) {
          const state = expected[label];
          assert.equal(
            restored(reread, m.id),
            state === 'gone' ? null : `${label.toLowerCase()}@example.com`,
            `${label} restores`,
          );
          assert.equal(reread.getForMasking(m.id) === null, state !== 'ok', `${label} masks on`);
        }
      }
      const gone = Object.values(expected).filter((s) => s === 'gone').length;
      const sealed = Object.values(expected).filter((s) => s === 'sealed').length;
      assert.ok(
        logs.some((l) =>
          l.startsWith(
            `mapping store is damaged: ${gone} mappings could not be read and are dropped, ${sealed} may be incomplete`,
          ),
        ),
        logs.join('\n'),
      );
    });
  }

  test('a write cut short by a crash is dropped quietly, the rest kept', () => {
    const path = freshPath();
    const reg = registry(path);
    const A = addOne(reg, 'a@example.com');
    const end = statSync(path).size;
    const B = addOne(reg, 'b@example.com');
    truncateSync(path, end + 20);
    const logs = [];
    const again = registry(path, { logs });
    assert.equal(restored(again, A.id), 'a@example.com');
    assert.equal(again.get(B.id), null);
    assert.deepEqual(asideFiles(path), []);
    assert.ok(logs.includes('mapping store ended in an unfinished write, which is dropped'));
    const C = addOne(again, 'c@example.com');
    const logs2 = [];
    const third = registry(path, { logs: logs2 });
    assert.equal(restored(third, C.id), 'c@example.com');
    assert.ok(!logs2.some((l) => l.includes('unfinished') || l.includes('damaged')));
  });

  test('a store in the first format is read and rewritten; a malformed mapping in it drops alone', () => {
    const path = freshPath();
    mkdirSync(dirname(path));
    const good = new Mapping('good', 1000);
    good.addToken('email', 'ana@example.com');
    const list = [
      JSON.parse(good.snapshot()),
      { id: 'bad', createdAt: 1000, usedAt: 1000, counters: {}, entries: [['email']] },
    ];
    writeFirstFormat(path, 'pass-1', { v: 1, mappings: list });
    const logs = [];
    const reg = registry(path, { logs });
    assert.equal(restored(reg, 'good'), 'ana@example.com');
    assert.equal(reg.get('bad'), null);
    assert.ok(logs.some((l) => l.startsWith('mapping store is damaged: 1 mappings could not be read')));
    assert.equal(readFileSync(path)[4], 2, 'rewritten in the current format');
    assert.equal(restored(registry(path), 'good'), 'ana@example.com');
  });

  test('a read that fails for now is tried again, and nothing is written meanwhile', async () => {
    const path = freshPath();
    const m = addOne(registry(path), 'ana@example.com');
    const bytes = readFileSync(path);
    const vault = new Vault(path, 'pass-1');
    const read = vault.read.bind(vault);
    let denied = true;
    vault.read = (opts) => (denied ? { kind: 'unavailable', code: 'EACCES' } : read(opts));
    const logs = [];
    const timer = retries();
    const reg = registry(path, { vault, logs, every: timer.every });
    assert.throws(() => reg.create(), {
      status: 503,
      message: /could not be read yet \(EACCES: no permission in the data folder\)/,
    });
    assert.throws(() => reg.get(m.id), { status: 503 });
    assert.match(reg.problem(), /EACCES/);
    timer.fire();
    assert.ok(readFileSync(path).equals(bytes), 'the store was not touched');
    assert.ok(timer.armed);
    denied = false;
    timer.fire();
    assert.equal(restored(reg, m.id), 'ana@example.com');
    assert.equal(reg.problem(), null);
    assert.ok(!timer.armed, 'no more tries once it is read');
    assert.deepEqual(asideFiles(path), []);
  });

  test('when saving fails, masks say why, restores go on, and memory is saved once it can be', async () => {
    const path = freshPath();
    let clock = 1000;
    const vault = new Vault(path, 'pass-1');
    const logs = [];
    const timer = retries();
    const reg = registry(path, { vault, logs, every: timer.every, now: () => clock });
    const kept = addOne(reg, 'kept@example.com');
    const append = vault.append.bind(vault);
    let full = true;
    vault.append = (frames) => {
      if (full) throw Object.assign(new Error('full'), { code: 'ENOSPC' });
      append(frames);
    };
    assert.throws(() => addOne(reg, 'lost@example.com'), {
      status: 500,
      message:
        'could not save the mapping store (ENOSPC: the disk is full), so nothing was masked; restoring still works',
    });
    clock += 10 * 60_000; // a restore whose last use is due to be saved still does not fail
    for (let i = 0; i < 3; i++) {
      const m = reg.get(kept.id);
      assert.equal(m.restore(tokensOf('kept@example.com')).text, 'kept@example.com');
      reg.touch(m);
    }
    assert.match(reg.problem(), /cannot be written \(ENOSPC/);
    full = false;
    timer.fire();
    assert.equal(reg.problem(), null);
    assert.ok(logs.includes('mapping store can be written again; what was held in memory is saved'));
    const after = addOne(reg, 'after@example.com');
    const again = registry(path);
    assert.equal(restored(again, kept.id), 'kept@example.com');
    assert.equal(restored(again, after.id), 'after@example.com');
  });

  test('a data folder that cannot be written is said at start, and for as long as it cannot', async () => {
    const blocker = join(dir, 'a-file');
    writeFileSync(blocker, '');
    const path = join(blocker, 'mappings.enc');
    const logs = [];
    const timer = retries();
    const reg = registry(path, { logs, every: timer.every });
    assert.ok(
      logs.includes(
        'mapping store cannot be written (ENOTDIR: a file stands where the data folder should be): masks are refused until it can be, restoring keeps working',
      ),
      logs.join('\n'),
    );
    assert.match(reg.problem(), /ENOTDIR/);
    // Tried again with nothing to write, it is tried as at start, not taken for writable.
    timer.fire();
    timer.fire();
    assert.match(reg.problem(), /ENOTDIR/);
    assert.equal(logs.filter((l) => l.startsWith('mapping store')).length, 2, logs.join('\n'));
    assert.throws(() => addOne(reg, 'ana@example.com'), { status: 500, message: /ENOTDIR/ });

    // The refused mask left nothing behind; once the disk is usable again, masks are saved.
    rmSync(blocker);
    const m = addOne(reg, 'bob@example.com');
    assert.deepEqual([...reg.mappings.keys()], [m.id]);
    assert.deepEqual([...registry(path).mappings.keys()], [m.id]);
    assert.equal(restored(registry(path), m.id), 'bob@example.com');
  });
});

describe('one service writes a store at a time', () => {
  // A node process running `script` (an ES module) with `args`; resolves once it has printed a
  // line, with the process and that line.
  async function holding(script, ...args) {
    const child = spawn(process.execPath, ['--input-type=module', '-e', script, ...args], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const exited = new Promise((resolve) => child.once('exit', resolve));
    const line = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        if (out.includes('\n')) resolve(out.trim());
      });
      exited.then(() => reject(new Error('the holder ended early')));
    });
    return { child, line, exited };
  }

  test('another user binding the name the lock once had keeps nothing from the owner', async () => {
    const path = freshPath();
    mkdirSync(dirname(path), { recursive: true });
    const st = statSync(dirname(path));
    const digest = createHash('sha256').update(`${st.dev}:${st.ino}:mappings.enc`).digest('hex').slice(0, 32);
    const squatter = await holding(
      `import { createServer } from 'node:net';
       createServer().listen({ path: '\\0' + process.argv[1] }, () => console.log('bound'));`,
      `oskra-mapping-store-${digest}`,
    );
    try {
      assert.equal(squatter.line, 'bound');
      const reg = registry(path);
      assert.equal(reg.problem(), null);
      const m = addOne(reg, 'ana@example.com');
      assert.equal(restored(registry(path), m.id), 'ana@example.com');
    } finally {
      squatter.child.kill('SIGKILL');
      await squatter.exited;
    }
  });

  test('a store another service holds is refused, naming it, and free once it is killed', async () => {
    const path = freshPath();
    const lock = new URL('../src/mappings/lock.js', import.meta.url).href;
    const other = await holding(
      `import { lockStore } from ${JSON.stringify(lock)};
       console.log(JSON.stringify(lockStore(process.argv[1])));
       setInterval(() => {}, 60_000);`,
      path,
    );
    const timer = retries();
    let reg;
    try {
      assert.equal(other.line, '{"taken":true}');
      assert.equal(statSync(`${path}.lock`).mode & 0o777, 0o600);
      const logs = [];
      reg = registry(path, { vault: new Vault(path, 'pass-1', { pause: () => {} }), every: timer.every, logs });
      const inUse = `ELOCKED: another Oskra service (process ${other.child.pid}) is using it, so this one writes nothing to it`;
      assert.throws(() => reg.create(), {
        status: 503,
        message: `the mapping store could not be read yet (${inUse}); it is tried again every few seconds`,
      });
      assert.deepEqual(logs, [
        `mapping store could not be read (${inUse}); masking waits, and it is tried again every few seconds`,
      ]);
    } finally {
      other.child.kill('SIGKILL');
      await other.exited;
    }
    timer.fire();
    assert.equal(reg.problem(), null);
    const m = addOne(reg, 'ana@example.com');
    assert.equal(restored(registry(path), m.id), 'ana@example.com');
  });
});

describe('a refused mask changes nothing', () => {
  const DISK_FULL = { status: 500, message: /\(ENOSPC: the disk is full\), so nothing was masked/ };
  const addMany = (mapping, tag, count = 300) => {
    for (let i = 0; i < count; i++) add(mapping, `${tag}.${i}@example.com`);
    return mapping;
  };
  // Appends fail while `full.on` is set, as on a full disk.
  function failingVault(path) {
    const vault = new Vault(path, 'pass-1');
    const append = vault.append.bind(vault);
    const full = { on: false };
    vault.append = (frames) => {
      if (full.on && frames.length) throw Object.assign(new Error('full'), { code: 'ENOSPC' });
      append(frames);
    };
    return { vault, full };
  }

  test(
    'on a full disk no acknowledged mapping is dropped for refused ones, in memory or on disk',
    { skip: mountSkip() },
    (t) => {
      const path = join(smallDisk(t, dir, '2m'), 'mappings.enc');
      const reg = registry(path, { limits: { maxMappings: 12, maxEntries: 1000 } });
      const acknowledged = Array.from({ length: 10 }, (_, i) => addOne(reg, `kept${i}@example.com`));
      const filler = join(dirname(path), 'filler');
      assert.throws(() => writeFileSync(filler, Buffer.alloc(4 << 20, 1)), { code: 'ENOSPC' });

      // Each would take a mapping past the caps and, saved, push the acknowledged ones out.
      for (let k = 0; k < 5; k++) assert.throws(() => reg.commit(addMany(reg.create(), `refused${k}`)), DISK_FULL);
      const grown = addMany(reg.get(acknowledged[0].id), 'grown');
      assert.throws(() => reg.commit(grown), DISK_FULL);
      assert.equal(grown.size, 1);
      assert.deepEqual(new Set(reg.mappings.keys()), new Set(acknowledged.map((m) => m.id)));
      acknowledged.forEach((m, i) => assert.equal(restored(reg, m.id), `kept${i}@example.com`));

      rmSync(filler);
      add(grown, 'next@example.com');
      reg.commit(grown);
      const again = registry(path);
      assert.deepEqual(new Set(again.mappings.keys()), new Set(acknowledged.map((m) => m.id)));
      acknowledged.forEach((m, i) => assert.equal(restored(again, m.id), `kept${i}@example.com`));
      assert.equal(restored(again, grown.id, tokensOf('next@example.com')), 'next@example.com');
      const refused = tokensOf('grown.0@example.com');
      assert.equal(restored(again, grown.id, refused), refused, 'the refused tokens were never issued');
    },
  );

  test('a mask in flight on a mapping taken back is refused too, even once the disk works', () => {
    const path = freshPath();
    const { vault, full } = failingVault(path);
    const reg = registry(path, { vault, every: retries().every });
    const m = addOne(reg, 'kept@example.com');
    const since = m.generation; // a large mask on `m` under way...
    add(m, 'planned@example.com');
    full.on = true;
    add(m, 'small@example.com'); // ...when a small one on it is refused
    assert.throws(() => reg.commit(m), DISK_FULL);
    full.on = false;
    assert.throws(() => reg.commit(m, { since }), DISK_FULL);
    assert.equal(m.restore(tokensOf('kept@example.com', 'planned@example.com', 'small@example.com')).unrestored, 2);
    add(m, 'after@example.com');
    reg.commit(m);
    assert.equal(
      restored(registry(path), m.id, tokensOf('kept@example.com', 'after@example.com')),
      'kept@example.com after@example.com',
    );
  });

  test('frames queued behind refused ones are numbered again, so the file reads back whole', async () => {
    const path = freshPath();
    const { vault, full } = failingVault(path);
    const logs = [];
    const timer = retries();
    const reg = registry(path, { vault, every: timer.every, logs });
    const m = addOne(reg, 'kept@example.com');
    const other = addOne(reg, 'other@example.com');
    full.on = true;
    // Restores queue what masks under way added, each behind the last.
    add(other, 'other2@example.com');
    reg.touch(other);
    add(m, 'pending@example.com');
    reg.touch(m);
    add(other, 'other3@example.com');
    reg.touch(other);
    add(m, 'refused@example.com');
    assert.throws(() => reg.commit(m), DISK_FULL);
    full.on = false;
    timer.fire(); // saving resumes on its own
    assert.equal(reg.problem(), null);
    const again = registry(path, { logs });
    assert.equal(
      restored(again, other.id, tokensOf('other@example.com', 'other2@example.com', 'other3@example.com')),
      'other@example.com other2@example.com other3@example.com',
    );
    assert.equal(
      restored(again, m.id, tokensOf('kept@example.com', 'refused@example.com')),
      `kept@example.com ${given.get('refused@example.com')}`,
    );
    assert.ok(!logs.some((l) => /damaged|torn|unfinished/.test(l)), logs.join('\n'));
  });

  test('a mask waits for the unsaved frame holding values it found, and is refused with it', async () => {
    const path = freshPath();
    const { vault, full } = failingVault(path);
    const reg = registry(path, { vault, every: retries().every });
    const m = addOne(reg, 'kept@example.com');
    full.on = true;
    const large = reg.commit(addMany(m, 'large', 5000), { inShares: true });
    const reusing = reg.commit(m); // its text held only values of the large mask
    assert.ok(reusing instanceof Promise, 'not answered before those values are saved');
    await assert.rejects(large, DISK_FULL);
    await assert.rejects(reusing, DISK_FULL);
    full.on = false;
    assert.equal(m.size, 1);
    assert.equal(
      restored(registry(path), m.id, tokensOf('kept@example.com', 'large.0@example.com')),
      `kept@example.com ${given.get('large.0@example.com')}`,
    );

    // A frame that cannot be sealed leaves the store to be written whole: masks wait for that.
    vault.sealInShares = () => Promise.reject(new Error('sealing failed'));
    vault.rewrite = () => {
      throw Object.assign(new Error('full'), { code: 'ENOSPC' });
    };
    await assert.rejects(reg.commit(addMany(m, 'unsealed', 3000), { inShares: true }), DISK_FULL);
    assert.throws(() => reg.commit(addMany(m, 'small', 1)), DISK_FULL);
    assert.equal(m.size, 1);
  });
});

describe('large mappings saved a share at a time', () => {
  // The frame layout as stores on disk have it: head, nonce, tag, then the sealed body.
  function storedFrame(key, header, { gseq, oseq, owner }, body, nonce) {
    const plain = Buffer.from(body, 'utf8');
    const head = Buffer.alloc(36);
    head.write('OSKF', 0, 'latin1');
    head.writeUInt32LE(plain.length, 4);
    head.writeUInt32LE(gseq, 8);
    head.writeUInt32LE(oseq, 12);
    owner.copy(head, 16);
    head.writeUInt32LE(crc32(head.subarray(0, 32)), 32);
    const cipher = createCipheriv('aes-256-gcm', key, nonce);
    cipher.setAAD(Buffer.concat([header, head]));
    const sealed = Buffer.concat([cipher.update(plain), cipher.final()]);
    return Buffer.concat([head, nonce, cipher.getAuthTag(), sealed]);
  }

  const rows = (entries) => entries.map((e) => [e.type, e.value, e.replacement, e.kind]);
  const many = (m, count, from = 0) => {
    for (let i = from; i < from + count; i++) add(m, `user${i}@example.com`, i % 2 ? 'email' : 'ip_address');
  };

  test('a frame sealed in shares is byte for byte the frame written at once', async () => {
    const key = randomBytes(32);
    const header = fileHeader(randomBytes(16));
    const m = new Mapping('7b1c0d3e-map', 5);
    m.usedAt = 1234;
    const odd = ['ñandú@ejemplo.es', 'emoji😀@x.io', 'quote"back\\slash', 'lone\ud800half', 'ctrl\u0001\u2028x', ''];
    for (const value of odd) m.addToken('email', value);
    m.addSurrogate('person', 'Marta Vidal Roca', 'Lucía Ortega Pons');
    m.addSurrogate('person', 'Ms Vidal', 'Ms Ortega');
    m.reserveTokensIn('pasted ⟦EMAIL_900⟧ and PHONE_3');
    many(m, 5000);
    m.sealed = true;
    const whole = JSON.stringify({
      id: m.id,
      usedAt: m.usedAt,
      counters: Object.fromEntries(m.counters),
      createdAt: m.createdAt,
      reserved: [...m.reserved],
      entries: rows([...m.byReplacement.values()]),
      sealed: true,
    });
    const wholeParts = bodyParts.whole(m.snapshotParts());
    m.markSaved();
    many(m, 3000, 5000);
    m.reserveTokensIn('⟦IP_ADDRESS_77777⟧');
    const added = rows(m.unsaved);
    const changes = JSON.stringify({
      id: m.id,
      usedAt: m.usedAt,
      counters: Object.fromEntries(m.counters),
      reserved: ['⟦IP_ADDRESS_77777⟧'],
      entries: added,
    });
    const cases = [
      [`{"k":"m","m":${whole}}`, wholeParts],
      [`{"k":"d","m":${changes}}`, bodyParts.changes(m.takeChangeParts())],
    ];
    for (const [expected, parts] of cases) {
      const numbers = { gseq: 41, oseq: 3, owner: ownerOf(key, m.id) };
      const text = await bodyInShares(parts);
      assert.ok(text.pieces.length > 1, 'the body is made in several pieces');
      const frame = Buffer.concat(await sealInShares(key, header, numbers, text.pieces, text.length));
      const nonce = frame.subarray(36, 48);
      assert.deepEqual(frame, storedFrame(key, header, numbers, expected, nonce));
      assert.deepEqual(encodeFrame(key, header, { ...numbers, body: expected }, nonce), frame);
    }
  });

  // Bodies of the frames in the file, in file order.
  const bodies = (path) =>
    new Vault(path, 'pass-1').read().frames.map((f) => ({ gseq: f.gseq, oseq: f.oseq, ...JSON.parse(f.body) }));

  test('other work runs while it is saved; its later changes land after it, other mappings wait for nothing', async () => {
    const path = freshPath();
    const reg = registry(path);
    const big = reg.create();
    many(big, 30_000);
    let turns = 0;
    let ticking = true;
    const tick = () => {
      turns++;
      if (ticking) setImmediate(tick);
    };
    setImmediate(tick);

    const saving = reg.commit(big, { inShares: true });
    assert.ok(saving instanceof Promise);
    add(big, 'later@example.com');
    const behind = reg.commit(big);
    assert.ok(behind instanceof Promise, 'a change queued behind the large frame waits for it');
    const other = reg.create();
    add(other, 'other@example.com');
    assert.equal(reg.commit(other), undefined, 'another mapping is saved at once');
    await Promise.all([saving, behind]);
    ticking = false;
    assert.ok(turns > 0, 'the loop turned while the mapping was saved');

    const frames = bodies(path);
    assert.deepEqual(
      frames.map((f) => [f.k, f.m?.id ?? null, f.oseq]),
      [
        ['m', other.id, 0],
        ['m', big.id, 0],
        ['d', big.id, 1],
      ],
    );
    assert.equal(frames[1].m.entries.length, 30_000, 'the later value is not in the earlier frame');
    assert.deepEqual(frames[2].m.entries, [['email', 'later@example.com', '⟦EMAIL_15001⟧', 't']]);
    assert.deepEqual(
      frames.map((f) => f.gseq),
      [0, 1, 2],
    );

    const again = registry(path);
    assert.equal(
      restored(again, big.id, '⟦IP_ADDRESS_1⟧ ⟦EMAIL_15000⟧ ⟦EMAIL_15001⟧'),
      'user0@example.com user29999@example.com later@example.com',
    );
    assert.equal(restored(again, other.id), 'other@example.com');
    assert.equal(again.get(big.id).size, 30_001);
    // The reloaded mapping numbers on past every number the store holds (the other mapping's
    // too), and its next frame follows on.
    assert.equal(add(again.get(big.id), 'next@example.com'), '⟦EMAIL_15003⟧');
    again.commit(again.get(big.id));
    assert.equal(restored(registry(path), big.id, '⟦EMAIL_15003⟧'), 'next@example.com');
  });

  test('two large changes and the end of one mapping in flight keep their order', async () => {
    const path = freshPath();
    const reg = registry(path, { limits: { maxMappings: 1, maxEntries: 500_000 } });
    const a = addOne(reg, 'a@example.com');
    many(a, 20_000);
    const first = reg.commit(a, { inShares: true });
    many(a, 4000, 20_000);
    const second = reg.commit(a, { inShares: true }); // smaller: written out before the first
    const b = reg.create();
    add(b, 'b@example.com');
    assert.equal(reg.commit(b), undefined); // saved at once, it drops `a`, whose end waits behind its changes
    assert.equal(reg.get(a.id), null);
    await Promise.all([first, second]);
    const frames = bodies(path).filter((f) => f.m?.id !== b.id);
    assert.deepEqual(
      frames.map((f) => [f.k, f.oseq, f.m?.entries.length]),
      [
        ['m', 0, 1],
        ['d', 1, 20_000],
        ['d', 2, 4000],
        ['x', 3, undefined],
      ],
    );
    const again = registry(path);
    assert.equal(again.get(a.id), null);
    assert.equal(restored(again, b.id), 'b@example.com');
  });

  test('a disk error when it is written fails its mask and the changes behind it, as a mask at once would', async () => {
    const path = freshPath();
    const vault = new Vault(path, 'pass-1');
    const reg = registry(path, { vault, every: retries().every });
    const append = vault.append.bind(vault);
    let full = true;
    vault.append = (frames) => {
      if (full && frames.length) throw Object.assign(new Error('full'), { code: 'ENOSPC' });
      append(frames);
    };
    const big = reg.create();
    many(big, 5000);
    const saving = reg.commit(big, { inShares: true });
    big.addToken('email', 'behind@example.com');
    const behind = reg.commit(big);
    const failure = {
      status: 500,
      message:
        'could not save the mapping store (ENOSPC: the disk is full), so nothing was masked; restoring still works',
    };
    const small = reg.create();
    small.addToken('email', 'small@example.com');
    assert.throws(() => reg.commit(small), failure);
    await assert.rejects(saving, failure);
    await assert.rejects(behind, failure);
    assert.match(reg.problem(), /cannot be written \(ENOSPC/);
    assert.equal(new Vault(path, 'pass-1').read().frames.length, 0, 'nothing of it reached the file');

    // Nothing of the refused masks stays, in memory or later on disk.
    assert.equal(reg.mappings.size, 0);
    assert.equal(big.size, 0);
    full = false;
    const next = addOne(reg, 'after@example.com');
    assert.equal(reg.problem(), null);
    assert.deepEqual([...registry(path).mappings.keys()], [next.id]);

    // A frame that cannot be sealed loses its number: the store is written whole instead.
    const seal = vault.sealInShares.bind(vault);
    vault.sealInShares = () => Promise.reject(new Error('sealing failed'));
    add(next, 'resealed@example.com');
    many(next, 3000, 5000);
    await reg.commit(next, { inShares: true });
    vault.sealInShares = seal;
    assert.equal(
      restored(registry(path), next.id, tokensOf('after@example.com', 'resealed@example.com')),
      'after@example.com resealed@example.com',
    );

    // A store that could not be written from the start stays failing while the frame is sealed.
    const blocker = join(dir, 'blocks-a-folder');
    writeFileSync(blocker, '');
    const blocked = registry(join(blocker, 'mappings.enc'));
    const large = blocked.create();
    many(large, 5000);
    const refused = blocked.commit(large, { inShares: true });
    assert.match(blocked.problem(), /ENOTDIR/);
    await assert.rejects(refused, { status: 500, message: /ENOTDIR/ });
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

  test('caps drop the least recently used mappings, never the one in use, on disk too', () => {
    const path = freshPath();
    const logs = [];
    const reg = registry(path, { limits: { maxMappings: 3, maxEntries: 5 }, logs });
    const [a, b, c] = ['a', 'b', 'c'].map((v) => addOne(reg, `${v}@x.org`));
    reg.touch(a); // a is now the most recent
    const d = addOne(reg, 'd@x.org');
    assert.deepEqual([...reg.mappings.keys()], [c.id, a.id, d.id]);
    assert.equal(reg.get(b.id), null);
    assert.equal(registry(path).get(b.id), null);
    const big = reg.create();
    for (const v of ['1', '2', '3', '4']) big.addToken('email', `${v}@y.org`);
    reg.commit(big);
    assert.ok(reg.get(big.id));
    assert.ok([...reg.mappings.values()].reduce((sum, m) => sum + m.size, 0) <= 5);
    assert.ok(
      logs
        .filter((l) => l.startsWith('memory cap'))
        .every((l) => /^memory cap reached: dropped \d+ least recently used mappings$/.test(l)),
    );
  });

  // Other requests run while a large text is masked or restored; what they drop meanwhile
  // must not take what a reply acknowledged with it, here or after a restart.
  const CONFIG = { countries: null, personPseudo: false, linkage: false };
  const maskRequest = (reg, text, mappingId) =>
    mask({ text, mappingId }, { config: CONFIG, registry: reg, engine: fakeEngine });
  const dropCauses = [
    ['the memory cap', { limits: { maxMappings: 1, maxEntries: 100 } }, (reg) => addOne(reg, 'x@x.org')],
    [
      'its time running out',
      { ttlMs: 100 },
      (reg, clock) => {
        clock.now = 150;
        addOne(reg, 'x@x.org');
      },
    ],
  ];
  for (const [cause, opts, dropIt] of dropCauses) {
    test(`a mask under way keeps its mapping from ${cause}, so a restart restores what it answered`, async () => {
      const path = freshPath();
      const clock = { now: 0 };
      const reg = registry(path, { ...opts, now: () => clock.now });
      const m = addOne(reg, 'kept@x.org');
      const { checkRoom } = reg;
      reg.checkRoom = (...args) => {
        reg.checkRoom = checkRoom; // the mask has its mapping and is deciding: other requests run
        dropIt(reg, clock);
        return checkRoom.apply(reg, args);
      };
      const text = 'mail kept@x.org and new@x.org';
      const reply = await maskRequest(reg, text, m.id);
      assert.equal(reply.mappingId, m.id);
      assert.equal(reg.get(m.id)?.restore(reply.text).text, text);
      const again = registry(path, { ...opts, now: () => clock.now });
      assert.equal(again.get(m.id)?.restore(reply.text).text, text);
    });
  }

  for (const [cause, opts, dropIt] of dropCauses) {
    test(`a mask that fails lets its mapping go to ${cause} once it is done`, async () => {
      const path = freshPath();
      const clock = { now: 0 };
      const reg = registry(path, { ...opts, now: () => clock.now });
      const m = addOne(reg, 'kept@x.org');
      reg.checkRoom = () => {
        dropIt(reg, clock);
        throw new Error('refused');
      };
      await assert.rejects(maskRequest(reg, 'mail new@x.org', m.id), /refused/);
      assert.equal(reg.mappings.has(m.id), false);
      assert.equal(registry(path).mappings.has(m.id), false);
    });
  }

  test('a restore under way on a mapping dropped meanwhile does not bring it back', async () => {
    const path = freshPath();
    const [cause, opts, dropIt] = dropCauses[0];
    const reg = registry(path, opts);
    const m = addOne(reg, 'kept@x.org');
    const restoring = reg.get(m.id);
    dropIt(reg);
    reg.touch(restoring);
    assert.equal(reg.get(m.id), null, `dropped by ${cause}`);
    const text = 'mail kept@x.org';
    const reply = await maskRequest(reg, text, m.id);
    assert.equal(registry(path, opts).get(reply.mappingId)?.restore(reply.text).text, text);
  });

  test('the cap on one mapping counts distinct new values, not occurrences', () => {
    const reg = new MappingRegistry({ limits: { maxMappings: 10, maxEntries: 5 } });
    const m = addOne(reg, 'a@x.org');
    const text = 'a@x.org b@x.org c@x.org d@x.org e@x.org f@x.org ';
    const spans = (values, times = 1) =>
      values.flatMap((v) =>
        Array.from({ length: times }, () => ({
          type: 'email',
          start: text.indexOf(v),
          end: text.indexOf(v) + v.length,
        })),
      );
    reg.checkRoom(m, spans(['b@x.org'], 1000), text);
    reg.checkRoom(m, spans(['a@x.org', 'b@x.org', 'c@x.org', 'd@x.org', 'e@x.org'], 3), text);
    assert.throws(() => reg.checkRoom(m, spans(['b@x.org', 'c@x.org', 'd@x.org', 'e@x.org', 'f@x.org']), text), {
      status: 507,
    });
  });

  test('a mapping keeps none of the texts its values came from', () => {
    setFlagsFromString('--expose-gc');
    const gc = runInNewContext('gc');
    const heapUsed = () => {
      /$/.test(''); // the last subject a regular expression saw stays reachable (RegExp.input)
      gc();
      return process.memoryUsage().heapUsed;
    };
    const mapping = new Mapping('m', 0);
    const policy = parsePolicy({ default: 'REDACT', email: 'PSEUDO' });
    const rules = { isCredential: () => false, personPseudo: false, linkage: true };
    // Tokens, surrogates, a linked shorter name and a pasted token shape, each long enough to
    // be cut from its text as a view, out of a text of 8 MB.
    const maskOne = (round, surname) => {
      const values = [
        [`⟦CREDIT_CARD_${7000 + round}⟧`, null],
        [`averyverylongaddress${round}@example.com`, 'email'],
        [`Bartholomew ${surname}`, 'person'],
        [`Mr ${surname}`, 'person'],
        [`unusually.long.handle${round}`, 'username'],
      ];
      const text = `${'ŝ'.repeat(4 << 20)} ${values.map(([v]) => v).join(' and ')}.`;
      const found = values
        .filter(([, type]) => type)
        .map(([v, type]) => ({ start: text.indexOf(v), end: text.indexOf(v) + v.length, type }));
      return maskText({ text, found, mapping, policy, surrogates: engine.surrogates, rules }).text.match(
        /⟦PERSON_\d+⟧/g,
      ).length;
    };
    const before = heapUsed();
    for (const [round, surname] of [
      'Vandersteenhoven',
      'Oosterhuizenberg',
      'Wolfeschlegelstein',
      'Featherstonehaugh',
    ].entries()) {
      assert.equal(maskOne(round, surname), 2);
    }
    assert.equal(mapping.byType.get('person').size, 8, 'a full name and a titled one a round');
    assert.equal(mapping.reserved.size, 4);
    assert.ok(heapUsed() - before < 8 * 1024 * 1024, `${((heapUsed() - before) / 1048576).toFixed(1)} MB kept`);
  });

  test('restoring with mappings of tokens only builds no lookup table for surrogates', () => {
    const reg = new MappingRegistry();
    const ids = Array.from({ length: 2000 }, (_, i) => addOne(reg, `user${i}@example.com`).id);
    const before = process.memoryUsage().arrayBuffers;
    for (const id of ids)
      assert.match(reg.get(id).restore(`see ${firstOf.get(id)}`).text, /^see user\d+@example\.com$/);
    assert.ok(process.memoryUsage().arrayBuffers - before < 8 * 1024 * 1024);
  });
});

// The first store format, for the migration test: the whole store as one message.
function writeFirstFormat(path, pass, data) {
  const salt = randomBytes(16);
  const key = scryptSync(pass, salt, 32, { N: 1 << 14, r: 8, p: 1, maxmem: 64 * 1024 * 1024 });
  const header = Buffer.concat([Buffer.from('OSKM'), Buffer.from([1]), salt]);
  const nonce = randomBytes(12);
  const cipher = createCipheriv('aes-256-gcm', key, nonce);
  cipher.setAAD(header);
  const body = Buffer.concat([cipher.update(JSON.stringify(data), 'utf8'), cipher.final()]);
  writeFileSync(path, Buffer.concat([header, nonce, cipher.getAuthTag(), body]), { mode: 0o600 });
}
