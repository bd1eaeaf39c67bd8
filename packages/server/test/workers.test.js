// The shared worker pool: results, errors, crashes, cancellation, limits and idle threads.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { CALENDAR, lexicon } from '../src/detect/names/lexicon.js';
import { WorkerPool } from '../src/workers/pool.js';

const taskModule = new URL('./fixtures/pool-tasks.js', import.meta.url);
const pools = [];
const pool = (options) => {
  const p = new WorkerPool({ taskModule, ...options });
  pools.push(p);
  return p;
};
after(() => Promise.all(pools.map((p) => p.close())));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

describe('worker pool', () => {
  test('runs up to its size at once, on separate threads, and reuses them', async () => {
    const p = pool({ size: 3 });
    const shared = new Int32Array(new SharedArrayBuffer(12)); // gate, running, most running
    let started = 0;
    let threeStarted;
    const three = new Promise((resolve) => (threeStarted = resolve));
    const onProgress = () => ++started === 3 && threeStarted();
    const runs = Array.from({ length: 6 }, () => p.run('gate', { shared }, { onProgress }));
    await three;
    assert.equal(p.threads, 3);
    assert.equal(p.free, 0, 'the other three wait their turn');
    Atomics.store(shared, 0, 1);
    Atomics.notify(shared, 0);
    const ids = await Promise.all(runs);
    assert.equal(new Set(ids).size, 3);
    assert.equal(Atomics.load(shared, 2), 3, 'never more than three at once');
    assert.equal(p.threads, 3);
  });

  test('moves transferred buffers both ways and reports progress', async () => {
    const p = pool({ size: 1 });
    const bytes = new ArrayBuffer(1 << 20);
    const seen = [];
    const r = await p.run('fill', { bytes, value: 7 }, { transfer: [bytes], onProgress: (n) => seen.push(n) });
    assert.equal(bytes.byteLength, 0, 'the sender no longer holds the buffer');
    assert.equal(r.bytes.byteLength, 1 << 20);
    assert.equal(new Uint8Array(r.bytes)[12345], 7);
    assert.deepEqual(seen, [1 << 20]);
  });

  test('carries errors back as plain records', async () => {
    const p = pool({ size: 1 });
    await assert.rejects(p.run('refuse'), (err) => err.status === 503 && err.headers['Retry-After'] === '2');
    await assert.rejects(p.run('fail'), { name: 'TypeError', message: 'bad input' });
    await assert.rejects(p.run('no-such-task'), /no such task/);
    await assert.rejects(p.run('hold', { ms: 1, f: () => {} }), { name: 'DataCloneError' });
    assert.equal(typeof (await p.run('hold', { ms: 1 })), 'number', 'the thread still serves');
  });

  test('a thread that dies fails only its own task and is replaced', async () => {
    const p = pool({ size: 1 });
    const first = await p.run('hold', { ms: 1 });
    const [crashed, next] = await Promise.allSettled([p.run('crash'), p.run('hold', { ms: 1 })]);
    assert.equal(crashed.status, 'rejected');
    assert.equal(crashed.reason.name, 'WorkerStopped');
    assert.equal(next.status, 'fulfilled');
    assert.notEqual(next.value, first, 'a new thread ran the queued task');
  });

  test('a result that cannot be copied back fails its task and frees its thread', async () => {
    const p = pool({ size: 1 });
    await assert.rejects(p.run('deep'), { name: 'WorkerStopped' });
    assert.equal(typeof (await p.run('hold', { ms: 1 })), 'number', 'the next task still runs');
  });

  // A deaf task never ends by itself: without the stop after the grace time this test hangs.
  test('cancels queued and running tasks, a deaf one by stopping its thread', { timeout: 30_000 }, async () => {
    const p = pool({ size: 2, cancelGraceMs: 200 });
    const heeding = new AbortController();
    const deaf = new AbortController();
    const queued = new AbortController();
    let spinning = 0;
    let bothSpin;
    const started = new Promise((resolve) => (bothSpin = resolve));
    const onProgress = () => ++spinning === 2 && bothSpin();
    const runs = [
      p.run('spin', { heed: true }, { signal: heeding.signal, onProgress }),
      p.run('spin', { heed: false }, { signal: deaf.signal, onProgress }),
      p.run('hold', { ms: 1 }, { signal: queued.signal }),
    ];
    await started;
    queued.abort();
    heeding.abort();
    deaf.abort();
    const results = await Promise.allSettled(runs);
    for (const r of results) assert.equal(r.reason?.name, 'AbortError');
    await assert.rejects(p.run('hold', { ms: 1 }, { signal: AbortSignal.abort() }), { name: 'AbortError' });
    assert.equal(typeof (await p.run('hold', { ms: 1 })), 'number');
  });

  test('a lane bounds its tasks and answers busy when its line is full', async () => {
    const p = pool({ size: 4 });
    const lane = p.lane({ running: 1, waiting: 1 });
    const first = lane.run('hold', { ms: 100 });
    const second = lane.run('hold', { ms: 1 });
    await assert.rejects(lane.run('hold', { ms: 1 }), (err) => err.status === 503);
    const cancelled = new AbortController();
    assert.equal(typeof (await first), 'number');
    await second;
    const third = lane.run('hold', { ms: 100 });
    const waiting = lane.run('hold', { ms: 1 }, { signal: cancelled.signal });
    cancelled.abort();
    await assert.rejects(waiting, { name: 'AbortError' });
    await third;
    assert.equal(typeof (await lane.run('hold', { ms: 1 })), 'number', 'a cancelled wait frees its place');
  });

  // The service starts with a semi-space size for its HTTP thread, which V8 would apply to every
  // thread over the pool's own limit.
  test("a thread's young generation keeps the pool's limit under the process's semi-space flag", () => {
    const script = `
      import { WorkerPool } from ${JSON.stringify(new URL('../src/workers/pool.js', import.meta.url).href)};
      const p = new WorkerPool({ size: 1, taskModule: ${JSON.stringify(taskModule.href)}, resourceLimits: { maxYoungGenerationSizeMb: 2 } });
      console.log(await p.run('youngGeneration'));
      await p.close();`;
    const dir = mkdtempSync(join(tmpdir(), 'oskra-pool-'));
    let out;
    try {
      writeFileSync(join(dir, 'young.mjs'), script);
      out = execFileSync(process.execPath, ['--max-semi-space-size=16', join(dir, 'young.mjs')]);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    const mb = Number(out) / 2 ** 20;
    assert.ok(mb <= 4, `a thread limited to 2 MB grew a ${mb.toFixed(1)} MB young generation`);
  });

  test('threads read the name rules’ word lists where the thread that started them holds them', async () => {
    lexicon();
    assert.deepEqual(await pool({ size: 1 }).run('lexicon', { word: 'enero' }), { kinds: CALENDAR, handed: true });
  });

  test('idle threads end after the idle time', async () => {
    const p = pool({ size: 2, idleMs: 200 });
    await Promise.all([p.run('hold', { ms: 1 }), p.run('hold', { ms: 1 })]);
    assert.ok(p.threads > 0);
    for (let waited = 0; p.threads > 0 && waited < 10_000; waited += 50) await sleep(50);
    assert.equal(p.threads, 0);
    assert.equal(typeof (await p.run('hold', { ms: 1 })), 'number');
  });
});
