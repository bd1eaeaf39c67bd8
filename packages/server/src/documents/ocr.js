// @ts-check
import { existsSync } from 'node:fs';
import path from 'node:path';
import { errors } from '../errors.js';

const IDLE_MS = 30_000;

// OCR through tesseract.js, with language data read only from the assets folder on disk (the
// application downloads it there); nothing is ever fetched. Up to `parallel` recognizers read
// pages side by side; they are kept while they are used and let go after a quiet spell, since
// each holds a few hundred megabytes.
export class Ocr {
  constructor({ assetsDir, langs, parallel = 1 }) {
    this.assetsDir = assetsDir || null;
    this.requested = langs?.length ? langs : ['eng'];
    this.parallel = Math.max(1, parallel);
    this.workers = []; // { ready: promise of a recognizer }
    this.idle = []; // of those, the ones with nothing to do
    this.waiting = []; // resolvers of recognitions waiting for one
    this.timer = null;
  }

  // The languages whose data is on disk, and whether the files are gzipped (one form for all:
  // the recognizer takes one).
  languages() {
    if (!this.assetsDir) return null;
    const dir = path.join(this.assetsDir, 'lang');
    const gz = this.requested.filter((l) => existsSync(path.join(dir, `${l}.traineddata.gz`)));
    const plain = this.requested.filter((l) => existsSync(path.join(dir, `${l}.traineddata`)));
    if (gz.length === 0 && plain.length === 0) return null;
    return gz.length >= plain.length ? { dir, langs: gz, gzip: true } : { dir, langs: plain, gzip: false };
  }

  available() {
    return this.languages() !== null;
  }

  // Starts the recognizers now, without waiting for them: loading the language data takes a
  // second or more, which then passes while the first page is decoded or rendered. A page is
  // read by all of them at once, so all are started.
  warm() {
    while (this.workers.length < this.parallel) this.idle.push(this.start());
    this.idleLater();
  }

  // Words of an encoded image (PGM, PNG or JPEG), with their boxes in its pixels, and the text
  // they make: words of a line joined by a blank, lines by a line break, paragraphs by an empty
  // line. Each word carries its place in that text. A tall grey (PGM) page is cut across blank
  // rows into as many bands as there are recognizers, read side by side: one page takes about
  // that many times less time.
  async recognize(image) {
    const bands = this.parallel > 1 ? cutBands(image, this.parallel) : null;
    if (!bands) return this.recognizeWhole(image);
    const read = await Promise.all(bands.map((band) => this.recognizeWhole(band.image)));
    return joinBands(read, bands);
  }

  async recognizeWhole(image) {
    clearTimeout(this.timer);
    const entry = await this.take();
    let worker;
    try {
      worker = await entry.ready;
    } catch (err) {
      this.drop(entry);
      throw err;
    }
    let data;
    try {
      ({ data } = await worker.recognize(image, {}, { text: false, blocks: true }));
    } catch {
      this.drop(entry);
      throw errors.ocrFailed();
    }
    this.give(entry);
    return wordsToText(data.blocks ?? []);
  }

  // A recognizer for one recognition: an idle one, a new one while fewer than `parallel` run,
  // or the next one to come free.
  take() {
    if (this.idle.length > 0) return this.idle.pop();
    if (this.workers.length < this.parallel) return this.start();
    return new Promise((resolve) => this.waiting.push(resolve));
  }

  give(entry) {
    const next = this.waiting.shift();
    if (next) return next(entry);
    this.idle.push(entry);
    this.idleLater();
  }

  // Recognizers all without work are let go after a quiet spell, unless one is asked for first.
  idleLater() {
    clearTimeout(this.timer);
    if (this.idle.length < this.workers.length) return;
    this.timer = setTimeout(() => this.close(), IDLE_MS);
    this.timer.unref?.();
  }

  // A recognizer that failed, or never started, is ended; whoever waits gets a new one.
  drop(entry) {
    this.workers = this.workers.filter((w) => w !== entry);
    this.idle = this.idle.filter((w) => w !== entry);
    entry.ready.then((w) => w.terminate()).catch(() => {});
    const next = this.waiting.shift();
    if (next) next(this.start());
  }

  start() {
    const entry = { ready: this.create() };
    entry.ready.catch(() => {});
    this.workers.push(entry);
    return entry;
  }

  async create() {
    const found = this.languages();
    if (!found) throw errors.ocrNotInstalled();
    const { createWorker, OEM } = (await import('tesseract.js')).default;
    try {
      return await createWorker(found.langs.join('+'), OEM.LSTM_ONLY, {
        langPath: found.dir,
        gzip: found.gzip,
        cacheMethod: 'none',
        errorHandler: () => {},
      });
    } catch {
      throw errors.ocrFailed();
    }
  }

  async close() {
    clearTimeout(this.timer);
    const workers = this.workers;
    this.workers = [];
    this.idle = [];
    await Promise.all(workers.map((w) => w.ready.then((x) => x.terminate()).catch(() => {})));
  }
}

function wordsToText(blocks) {
  const parts = [];
  const words = [];
  let length = 0;
  const push = (s) => {
    parts.push(s);
    length += s.length;
  };
  for (const block of blocks) {
    for (const para of block.paragraphs ?? []) {
      if (length > 0) push('\n\n');
      let firstLine = true;
      for (const line of para.lines ?? []) {
        if (!firstLine) push('\n');
        firstLine = false;
        let firstWord = true;
        for (const word of line.words ?? []) {
          const text = String(word.text ?? '').trim();
          if (!text) continue;
          if (!firstWord) push(' ');
          firstWord = false;
          words.push({ start: length, end: length + text.length, bbox: word.bbox });
          push(text);
        }
      }
    }
  }
  return { text: parts.join(''), words };
}

// A page of text in grey is cut only where a row holds no ink, so no line of text is split: in
// the blank stretch nearest to each even cut, within a sixth of the page. A page shorter than
// this, or without such rows (a photograph), is read whole.
const MIN_BAND_ROWS = 600;
const INK = 128;

function cutBands(image, count) {
  if (!(image instanceof Uint8Array)) return null;
  const start = Buffer.from(image.buffer, image.byteOffset, Math.min(32, image.length)).toString('latin1');
  const head = /^P5\n(\d+) (\d+)\n255\n/.exec(start);
  if (!head) return null;
  const width = Number(head[1]);
  const height = Number(head[2]);
  const n = Math.min(count, Math.floor(height / MIN_BAND_ROWS));
  if (n < 2) return null;
  const top = head[0].length;
  // Rows with at most a speck or two of ink count as blank.
  const blank = new Uint8Array(height);
  for (let y = 0; y < height; y++) {
    let ink = 0;
    for (let o = top + y * width, end = o + width; o < end && ink <= 2; o++) if (image[o] < INK) ink++;
    blank[y] = ink <= 2 ? 1 : 0;
  }
  const cuts = [0];
  for (let k = 1; k < n; k++) {
    const ideal = Math.round((height * k) / n);
    const reach = Math.floor(height / 6);
    let cut = -1;
    for (let d = 0; d <= reach && cut < 0; d++) {
      for (const y of [ideal + d, ideal - d]) {
        // The middle of three blank rows, away from the last cut.
        if (y > cuts.at(-1) + MIN_BAND_ROWS / 2 && y < height - 1 && blank[y - 1] && blank[y] && blank[y + 1]) {
          cut = y;
          break;
        }
      }
    }
    if (cut < 0) return cuts.length > 1 ? bandsOf(image, top, width, height, cuts) : null;
    cuts.push(cut);
  }
  return bandsOf(image, top, width, height, cuts);
}

function bandsOf(image, top, width, height, cuts) {
  return cuts.map((y0, k) => {
    const y1 = k + 1 < cuts.length ? cuts[k + 1] : height;
    const head = Buffer.from(`P5\n${width} ${y1 - y0}\n255\n`, 'latin1');
    const band = new Uint8Array(head.length + width * (y1 - y0));
    band.set(head);
    band.set(image.subarray(top + y0 * width, top + y1 * width), head.length);
    return { y0, image: band };
  });
}

// The bands' words as one page: boxes moved down to where each band stands, each band's text a
// paragraph of its own.
function joinBands(read, bands) {
  const parts = [];
  const words = [];
  let length = 0;
  read.forEach(({ text, words: bandWords }, k) => {
    if (text === '') return;
    if (length > 0) {
      parts.push('\n\n');
      length += 2;
    }
    const dy = bands[k].y0;
    for (const w of bandWords) {
      const { x0, y0, x1, y1 } = w.bbox;
      words.push({ start: w.start + length, end: w.end + length, bbox: { x0, y0: y0 + dy, x1, y1: y1 + dy } });
    }
    parts.push(text);
    length += text.length;
  });
  return { text: parts.join(''), words };
}
