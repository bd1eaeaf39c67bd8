// Figures for the model tiers and the OCR downloads.
//
//   node bench/models-bench.mjs            overhead of the tiers outside inference on 1 MB
//   node bench/models-bench.mjs --ocr      also: download the ten OCR packs from the registry
//                                          (network) and read one 300-dpi page with eng + spa
//
// The real models cannot be downloaded here, so inference is left out: the figures are the work
// the service does around it (tokenizing, windowing, building the inputs, decoding), measured with
// the tokenizers of the made models and logits of the real shapes.
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  chooseSpans,
  chunkInputs,
  chunkWords,
  ChunkBuffers,
  promptIds,
  readSpans,
  splitWords,
  wordPieces,
} from '../src/models/gliner.js';
import { SPAN_LABELS, readClasses } from '../src/models/labels.js';
import { batchInputs, decode, readLogits, windows, BATCH } from '../src/models/token-classifier.js';
import { loadTokenizer } from '../src/models/tokenizer.js';
import { makeAll } from '../test/models/make.js';

const here = fileURLToPath(new URL('.', import.meta.url));
const RUNS = 9;
const WARM_UP = 2; // runs left out while the code is still being optimised
const median = (xs) => [...xs.slice(WARM_UP)].sort((a, b) => a - b)[(xs.length - WARM_UP) >> 1];
// Wall-clock and CPU milliseconds of one step. On a machine shared with other work the wall
// clock also counts the time spent waiting for a core; the CPU time (of the whole process, so
// the collector's helper threads are in it) does not.
const time = (fn) => {
  const cpu = process.cpuUsage();
  const t = process.hrtime.bigint();
  fn();
  const wall = Number(process.hrtime.bigint() - t) / 1e6;
  const used = process.cpuUsage(cpu);
  return { wall, cpu: (used.user + used.system) / 1000 };
};
const medians = (parts) =>
  Object.fromEntries(
    Object.entries(parts).map(([k, v]) => [
      k,
      { wall: median(v.map((x) => x.wall)), cpu: median(v.map((x) => x.cpu)) },
    ]),
  );

function sampleText(bytes) {
  const lines = [
    'Marta Vidal Roca signed the contract with Jordi Puig Serra in Barcelona on 12 March 2024.',
    'The invoice for Acme Corp was sent to the accounts team, who forwarded it to Ms Vidal.',
    'Meeting notes: budget review, hiring plan, and the office move to Madrid next spring.',
  ];
  let out = '';
  for (let i = 0; out.length < bytes; i++) out += `${lines[i % lines.length]}\n`;
  // Flat, as a text parsed from a request body is: a string built by concatenation is a rope,
  // whose characters cost far more to read.
  return Buffer.from(out.slice(0, bytes)).toString();
}

function liteOverhead(dir, text) {
  const tokenizer = loadTokenizer(JSON.parse(readFileSync(join(dir, 'tokenizer.json'), 'utf8')));
  const classes = readClasses(JSON.parse(readFileSync(join(dir, 'config.json'), 'utf8')));
  const parts = { tokenize: [], windows: [], decode: [] };
  let pieces = 0;
  for (let r = 0; r < RUNS; r++) {
    tokenizer.cache.clear();
    let enc;
    parts.tokenize.push(time(() => (enc = tokenizer.encode(text))));
    pieces = enc.length;
    const label = new Int32Array(enc.length);
    const prob = new Float32Array(enc.length);
    const list = windows(enc.length, 510, 127);
    let groups = [];
    parts.windows.push(
      time(() => {
        groups = [];
        for (let i = 0; i < list.length; i += BATCH)
          groups.push({
            group: list.slice(i, i + BATCH),
            inputs: batchInputs(enc, list.slice(i, i + BATCH), tokenizer),
          });
      }),
    );
    // What the runtime would hand back, made before the clock starts.
    const logits = groups.map(({ inputs }) => {
      const dims = [...inputs.dims, classes.length];
      return { dims, data: new Float32Array(dims[0] * dims[1] * dims[2]) };
    });
    parts.decode.push(
      time(() => {
        groups.forEach(({ group }, i) => readLogits(logits[i].data, logits[i].dims, group, label, prob));
        decode(text, enc, label, prob, classes);
      }),
    );
  }
  return { pieces, ...medians(parts) };
}

function fullOverhead(dir, text) {
  const tokenizer = loadTokenizer(JSON.parse(readFileSync(join(dir, 'tokenizer.json'), 'utf8')));
  const config = { maxWidth: 12, maxWords: 384, maxTokens: 512, entToken: '<<ENT>>', sepToken: '<<SEP>>' };
  const types = SPAN_LABELS.map(([, t]) => t);
  const parts = { tokenize: [], windows: [], decode: [] };
  let words = 0;
  for (let r = 0; r < RUNS; r++) {
    tokenizer.cache.clear();
    let w;
    let pieces;
    parts.tokenize.push(
      time(() => {
        w = splitWords(text);
        pieces = wordPieces(text, w, tokenizer);
      }),
    );
    words = w.count;
    const prompt = promptIds(
      tokenizer,
      SPAN_LABELS.map(([l]) => l),
      config,
    );
    let chunks = [];
    parts.windows.push(
      time(() => {
        // One set of buffers for the chunks of one text, as the service runs them.
        const buffers = new ChunkBuffers();
        chunks = chunkWords(pieces, { ...config, promptLength: prompt.length }).map((c) => ({
          c,
          inputs: chunkInputs(c, pieces, prompt, tokenizer, config, buffers),
        }));
      }),
    );
    const logits = chunks.map(({ c }) => {
      const dims = [1, c.to - c.from, config.maxWidth, types.length];
      return { dims, data: new Float32Array(dims[1] * dims[2] * dims[3]).fill(-5) };
    });
    parts.decode.push(
      time(() => {
        const out = [];
        chunks.forEach(({ c }, i) => readSpans(logits[i].data, logits[i].dims, c, w, types, 0.55, out));
        chooseSpans(out);
      }),
    );
  }
  return { words, ...medians(parts) };
}

function run(cmd, args, env) {
  return new Promise((resolve, reject) => {
    execFile(cmd, args, { env: { ...process.env, ...env }, maxBuffer: 64 << 20 }, (err, stdout, stderr) =>
      err ? reject(new Error(stderr || err.message)) : resolve(stdout),
    );
  });
}

async function ocrFigures() {
  const out = mkdtempSync(join(tmpdir(), 'oskra-ocr-bench-'));
  try {
    const t0 = performance.now();
    const stdout = await run(process.execPath, [join(here, '..', 'scripts', 'fetch-ocr-models.mjs')], {
      OSKRA_OCR_OUT_DIR: out,
    });
    const seconds = (performance.now() - t0) / 1000;
    let mb = 0;
    for (const m of stdout.matchAll(/language pack: 100% \([\d.]+ of ([\d.]+) MB\)/g)) mb += Number(m[1]);
    console.log(`OCR download, ten packs from the registry: ${seconds.toFixed(1)} s, ${mb.toFixed(1)} MB`);

    const { createCanvas } = await import('@napi-rs/canvas');
    const { createWorker } = await import('tesseract.js');
    const page = createCanvas(2550, 3300); // A letter page at 300 dpi
    const g = page.getContext('2d');
    g.fillStyle = '#fff';
    g.fillRect(0, 0, 2550, 3300);
    g.fillStyle = '#000';
    g.font = '42px sans-serif';
    const lines = sampleText(6000).split('\n').slice(0, 50);
    lines.forEach((line, i) => g.fillText(i % 2 ? line : `La reunión con ${line.toLowerCase()}`, 150, 200 + i * 60));
    const png = page.toBuffer('image/png');
    const t1 = performance.now();
    const worker = await createWorker(['eng', 'spa'], 1, { langPath: join(out, 'lang'), cachePath: out, gzip: true });
    const loaded = performance.now();
    const { data } = await worker.recognize(png);
    const done = performance.now();
    await worker.terminate();
    const want = lines.join(' ').split(/\s+/);
    const got = new Set(data.text.split(/\s+/));
    const hit = want.filter((w) => got.has(w)).length;
    console.log(
      `OCR of one 300-dpi page (eng+spa): load ${(loaded - t1).toFixed(0)} ms, read ${(done - loaded).toFixed(0)} ms, ${data.text.length} characters, ${((hit / want.length) * 100).toFixed(1)}% of words exact`,
    );
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

const made = mkdtempSync(join(tmpdir(), 'oskra-models-bench-'));
try {
  makeAll(made);
  const text = sampleText(1 << 20);
  const lite = liteOverhead(join(made, 'lite'), text);
  const full = fullOverhead(join(made, 'models/onnx-community/gliner_multi_pii-v1'), text);
  // What the machine gives right now: one pass over the text's characters that does nothing
  // else. On a busy machine every figure below grows with it.
  const scans = [];
  for (let r = 0; r < RUNS; r++) {
    scans.push(
      time(() => {
        let spaces = 0;
        for (let i = 0; i < text.length; i++) if (text.charCodeAt(i) === 32) spaces++;
        if (spaces < 0) console.log(spaces);
      }),
    );
  }
  const ms = (o, k) => `${o[k].toFixed(1)} ms`;
  const line = (o) =>
    `tokenize ${ms(o, 'tokenize')}, windows and inputs ${ms(o, 'windows')}, decode ${ms(o, 'decode')}, total ${(o.tokenize + o.windows + o.decode).toFixed(1)} ms`;
  const pick = (o, field) => ({ tokenize: o.tokenize[field], windows: o.windows[field], decode: o.decode[field] });
  const fmt = (o) => `${line(pick(o, 'wall'))}\n      CPU: ${line(pick(o, 'cpu'))}`;
  console.log(`1 MB text, median of ${RUNS - WARM_UP} runs after ${WARM_UP} warm-up runs, outside inference:`);
  console.log(`  lite (${lite.pieces} pieces): ${fmt(lite)}`);
  console.log(`  full (${full.words} words): ${fmt(full)}`);
  console.log(
    `  for scale: one bare pass over the text's characters took ${median(scans.map((x) => x.wall)).toFixed(1)} ms`,
  );
} finally {
  rmSync(made, { recursive: true, force: true });
}
if (process.argv.includes('--ocr')) await ocrFigures();
