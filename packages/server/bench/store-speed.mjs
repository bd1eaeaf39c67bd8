// What keeping mappings on disk costs, and the memory the service settles at after load:
//  1. 50 concurrent clients, each masking a short text with new values and restoring it, for a
//     fixed time: requests per second and p99 latency, memory-only against persistent;
//  2. one mask of a short text when the store already holds 100,000 values;
//  3. resident memory at start, right after the load and once the service has been quiet;
//  4. 32 concurrent masks of 31 MiB each, then resident memory once quiet.
// Run: npm run build && node bench/store-speed.mjs [seconds per load run, default 10]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { loadLine, median, percentile, post, rssMb, sleep, start } from './service.mjs';

const SECONDS = Number(process.argv[2] ?? 10);
const CLIENTS = 50;
const PERSIST = (dir) => ({
  OSKRA_PERSIST_PATH: join(dir, 'mappings.enc'),
  OSKRA_PERSIST_PASS: 'bench-pass-0123456789abcdefghijklmnopqrstu=',
  OSKRA_TTL_MS: '2592000000',
});

const text = (client, i) =>
  `Ticket ${i}: please call client${client}.n${i}@example.com or +34 612 ${String(client).padStart(3, '0')} ${String(i % 1000).padStart(3, '0')} today.`;

async function concurrentLoad(svc) {
  const latencies = [];
  const until = Date.now() + SECONDS * 1000;
  let failures = 0;
  const client = async (c) => {
    let mappingId = null;
    for (let i = 0; Date.now() < until; i++) {
      try {
        let t0 = performance.now();
        const masked = await post(svc.port, svc.token, '/mask', { text: text(c, i), mappingId });
        latencies.push(performance.now() - t0);
        mappingId = masked.mappingId;
        t0 = performance.now();
        await post(svc.port, svc.token, '/unmask', { text: masked.text, mappingId });
        latencies.push(performance.now() - t0);
      } catch {
        failures++;
      }
    }
  };
  const t0 = performance.now();
  await Promise.all(Array.from({ length: CLIENTS }, (_, c) => client(c)));
  const seconds = (performance.now() - t0) / 1000;
  return { rps: latencies.length / seconds, p99: percentile(latencies, 0.99), p50: median(latencies), failures };
}

// Fills the store with `values` distinct values in mappings of 10,000, then times short masks
// that each add one new value to one more mapping.
async function maskAtSize(svc, values) {
  for (let done = 0; done < values; done += 10_000) {
    const list = Array.from({ length: 10_000 }, (_, i) => `stored${done + i}@example.com`).join(' ');
    await post(svc.port, svc.token, '/mask', { text: list });
  }
  let mappingId = null;
  const times = [];
  for (let i = 0; i < 40; i++) {
    const t0 = performance.now();
    mappingId = (await post(svc.port, svc.token, '/mask', { text: `one more: fresh${i}@example.com`, mappingId }))
      .mappingId;
    times.push(performance.now() - t0);
  }
  return { median: median(times), p90: percentile(times, 0.9) };
}

async function settle(svc) {
  await sleep(15_000);
  return rssMb(svc.child.pid);
}

const dir = mkdtempSync(join(tmpdir(), 'oskra-bench-store-'));
try {
  console.log(await loadLine());
  const rates = {};
  for (const [label, env] of [
    ['memory only', {}],
    ['persistent', PERSIST(dir)],
  ]) {
    const svc = await start(env);
    await sleep(500);
    const idle = rssMb(svc.child.pid);
    const load = await concurrentLoad(svc);
    const loaded = rssMb(svc.child.pid);
    const settled = await settle(svc);
    rates[label] = load.rps;
    console.log(`\n${label}: ${CLIENTS} clients, mask + unmask, ${SECONDS} s`);
    console.log(
      `  ${load.rps.toFixed(0)} requests/s, p50 ${load.p50.toFixed(1)} ms, p99 ${load.p99.toFixed(1)} ms, ${load.failures} failed`,
    );
    console.log(
      `  RSS: ${idle.toFixed(1)} MB idle at start, ${loaded.toFixed(1)} MB right after, ${settled.toFixed(1)} MB after 15 s quiet`,
    );
    svc.child.kill('SIGTERM');
  }
  console.log(`\npersistent / memory only: ${((rates.persistent / rates['memory only']) * 100).toFixed(0)} %`);

  rmSync(join(dir, 'mappings.enc'), { force: true });
  const svc = await start(PERSIST(dir));
  const at = await maskAtSize(svc, 100_000);
  console.log(
    `\none short mask with 100,000 values stored (persistent): median ${at.median.toFixed(2)} ms, p90 ${at.p90.toFixed(2)} ms`,
  );
  svc.child.kill('SIGTERM');

  const big = await start({});
  await sleep(500);
  const idle = rssMb(big.child.pid);
  const body = `${'Plain prose without identifiers, repeated to fill a large paste. '.repeat(Math.ceil((31 * 1024 * 1024) / 66)).slice(0, 31 * 1024 * 1024)}`;
  await Promise.all(
    Array.from({ length: 32 }, () => post(big.port, big.token, '/mask', { text: body }).catch(() => null)),
  );
  const peak = rssMb(big.child.pid);
  const settled = await settle(big);
  console.log(
    `\n32 concurrent 31 MiB masks: RSS ${idle.toFixed(1)} MB idle, ${peak.toFixed(1)} MB right after, ${settled.toFixed(1)} MB after 15 s quiet`,
  );
  big.child.kill('SIGTERM');
} finally {
  rmSync(dir, { recursive: true, force: true });
}
