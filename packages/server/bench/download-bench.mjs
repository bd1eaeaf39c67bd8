// The model download against a loopback stand-in of the model host: a made 1 GiB document model
// (one large file and its two small ones) fetched by the real fetch script, against a plain curl
// of the same files from the same host in the same run, in turns (the ratio is the median of each
// run's own, which a changing load moves less); how long of the script's time is node starting;
// and the time the digest check adds after the last byte has arrived.
//
//   node bench/download-bench.mjs [runs]      (default 5; needs curl and 2.2 GB free in the
//                                              temporary folder)
import { spawn } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { closeSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { download } from '../scripts/fetch-lib.mjs';
import { startModelHost } from '../test/model-host.js';
import { makeSpanModel } from '../test/models/make.js';

const REPO = 'onnx-community/gliner_multi_pii-v1';
const SIZE = 1 << 30;
const runs = Number(process.argv[2] ?? 5);
const script = fileURLToPath(new URL('../scripts/fetch-full-model.mjs', import.meta.url));
const work = mkdtempSync(join(tmpdir(), 'oskra-download-bench-'));

function makeLarge(path) {
  const block = randomBytes(1 << 20);
  const hash = createHash('sha256');
  const fd = openSync(path, 'w');
  for (let i = 0; i < SIZE / block.length; i++) {
    block.writeUInt32LE(i, 0); // no two blocks alike
    hash.update(block);
    writeSync(fd, block);
  }
  closeSync(fd);
  return hash.digest('hex');
}

const seconds = (t0) => Number(process.hrtime.bigint() - t0) / 1e9;
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

function timed(cmd, args, env = {}) {
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const child = spawn(cmd, args, { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, ...env } });
    let err = '';
    child.stderr.on('data', (d) => (err += d));
    child.on('exit', (code) => (code === 0 ? resolve(seconds(t0)) : reject(new Error(`${cmd} failed: ${err}`))));
  });
}

const made = join(work, 'made');
makeSpanModel(made);
mkdirSync(join(work, 'large'));
const largePath = join(work, 'large/model.onnx');
const largeSha = makeLarge(largePath);
const small = {
  'tokenizer.json': readFileSync(join(made, 'tokenizer.json')),
  'gliner_config.json': readFileSync(join(made, 'gliner_config.json')),
};
const host = await startModelHost({
  repos: { [REPO]: { 'onnx/model.onnx': { file: largePath, sha256: largeSha }, ...small } },
});
const commit = host.commit(REPO);
const paths = ['onnx/model.onnx', ...Object.keys(small)];
const out = join(work, 'out');

const curlTimes = [];
const fetchTimes = [];
const nodeTimes = [];
const loadBefore = loadavg();
const curl = async () => {
  const args = ['-sSfL'];
  for (const p of paths) args.push('-o', join(out, p.replace('/', '_')), `${host.base}/${REPO}/resolve/${commit}/${p}`);
  curlTimes.push(await timed('curl', args));
};
const ours = async () =>
  fetchTimes.push(
    await timed(process.execPath, [script], { OSKRA_MODEL_OUT_DIR: out, OSKRA_MODEL_BASE_URL: host.base }),
  );
try {
  // Each run times both, in turns (curl first in even runs), into an empty output folder.
  for (let i = 0; i < runs; i++) {
    for (const tool of i % 2 ? [ours, curl] : [curl, ours]) {
      rmSync(out, { recursive: true, force: true });
      mkdirSync(out, { recursive: true });
      await tool();
    }
    // What of the script's time is node starting and ending, which a loaded machine stretches.
    nodeTimes.push(await timed(process.execPath, ['-e', '']));
  }
  rmSync(out, { recursive: true, force: true });

  // The check after the last byte: from the line that reports 100% (written as the last chunk
  // arrives) to the file being in place.
  const afterLast = [];
  for (let i = 0; i < runs; i++) {
    rmSync(out, { recursive: true, force: true });
    let last = 0n;
    await download({
      url: `${host.base}/${REPO}/resolve/${commit}/onnx/model.onnx`,
      dest: join(out, 'model.onnx'),
      digest: { algorithm: 'sha256', value: largeSha, encoding: 'hex', blob: false, source: 'published' },
      size: SIZE,
      label: 'model.onnx',
      host: 'the stand-in',
      out: (line) => {
        if (line.includes(': 100%')) last = process.hrtime.bigint();
      },
    });
    afterLast.push(seconds(last));
  }

  const c = median(curlTimes);
  const f = median(fetchTimes);
  const ratios = fetchTimes.map((t, i) => t / curlTimes[i]);
  const list = (xs, digits = 2) => xs.map((t) => t.toFixed(digits)).join(', ');
  console.log(`download of a made ${SIZE / 2 ** 30} GiB model (+2 small files) from a loopback stand-in, ${runs} runs`);
  console.log(`  curl -L, same files:        ${c.toFixed(2)} s median (${list(curlTimes)})`);
  console.log(`  fetch-full-model.mjs:       ${f.toFixed(2)} s median (${list(fetchTimes)})`);
  console.log(`    of which node starting:   ${median(nodeTimes).toFixed(2)} s median (${list(nodeTimes)})`);
  console.log(
    `  ratio fetch / curl:         ${median(ratios).toFixed(2)}x median of the runs' (${list(ratios)}; goal: within 1.2x)`,
  );
  console.log(
    `  check after the last byte:  ${(median(afterLast) * 1000).toFixed(0)} ms median (${list(
      afterLast.map((t) => t * 1000),
      0,
    )} ms; goal: under 1 s)`,
  );
  console.log(
    `  load average (1, 5, 15 min): ${list(loadBefore)} before, ${list(loadavg())} after, on ${cpus().length} cores`,
  );
} finally {
  await host.close();
  rmSync(work, { recursive: true, force: true });
}
