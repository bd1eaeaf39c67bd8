// @ts-check
import { existsSync } from 'node:fs';
import path from 'node:path';
import { errors } from '../errors.js';
import { withoutRules } from './rules.js';
import { readTables } from './scan-tables.js';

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
  // line; a table as a Markdown table, each cell whole (see scan-tables.js), read without its
  // ruling. Each word carries
  // its place in that text. A grey (PGM) page with enough text is cut
  // across blank rows into bands that the recognizers read side by side: one page takes about
  // as many times less time as there are recognizers. The bands are the same whatever the
  // number of recognizers, and so is the text read.
  // With `ruled`, a page is read without the ruling of its tables (see rules.js): a document's
  // scan is, while a painted copy is read back as it stands, its bars and all.
  async recognize(image, { ruled = false } = {}) {
    // Bands are cut where the page has no ink, rules included, so that no table is cut; the
    // rules go only then.
    const clean = ruled && image instanceof Uint8Array ? withoutRules(image) : image;
    const bands = cutBands(image, BANDS, clean);
    if (!bands) return readTables(await this.recognizeWhole(clean));
    const read = await Promise.all(bands.map((band) => this.recognizeWhole(band.image)));
    return readTables(joinBands(read, bands));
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

// A grey (PGM) page is read from the box its ink lies in, with a margin: the recognizer spends
// time on every pixel it is given, blank ones too. A page with enough text is also cut into
// bands, each holding about as much text as the others, and only where a row holds no ink, so
// no line of text is split: in the widest blank stretch near the even cut, which is most
// likely the gap between two paragraphs. Ink is whatever is clearly darker than the paper (the
// page's most common grey), faint text included, so no text is left outside the box. A
// photograph, with ink in every row, is read whole.
const BANDS = 4;
const MARGIN = 32;
const MIN_BAND_ROWS = 300;
const PAPER_TO_INK = 48;

// `pixels`: the image the bands are copied from (the same page with its rules taken out).
function cutBands(image, count, pixels = image) {
  if (!(image instanceof Uint8Array)) return null;
  const start = Buffer.from(image.buffer, image.byteOffset, Math.min(32, image.length)).toString('latin1');
  const head = /^P5\n(\d+) (\d+)\n255\n/.exec(start);
  if (!head) return null;
  const width = Number(head[1]);
  const height = Number(head[2]);
  const top = head[0].length;
  if (image.length < top + width * height) return null;
  const levels = new Uint32Array(256);
  for (let o = top, end = top + width * height; o < end; o++) levels[image[o]]++;
  let paper = 255;
  for (let v = 0; v < 256; v++) if (levels[v] > levels[paper]) paper = v;
  const inkBelow = paper - PAPER_TO_INK;
  // How wide each row's ink is, 0 for a blank row: a row with at most a speck or two of ink is
  // blank. The ink spans stand for how much a band has to read.
  const span = new Uint32Array(height);
  let x0 = width;
  let x1 = -1;
  let y0 = -1;
  let y1 = -1;
  let total = 0;
  for (let y = 0; y < height; y++) {
    const row = top + y * width;
    let ink = 0;
    let first = -1;
    let last = -1;
    for (let x = 0; x < width; x++) {
      if (image[row + x] < inkBelow) {
        ink++;
        if (first < 0) first = x;
        last = x;
      }
    }
    if (ink <= 2) continue;
    span[y] = last - first + 1;
    total += span[y];
    x0 = Math.min(x0, first);
    x1 = Math.max(x1, last);
    if (y0 < 0) y0 = y;
    y1 = y;
  }
  if (y0 < 0) return null;
  const box = {
    left: Math.max(0, x0 - MARGIN),
    right: Math.min(width, x1 + 1 + MARGIN),
    top: Math.max(0, y0 - MARGIN),
    bottom: Math.min(height, y1 + 1 + MARGIN),
  };
  const n = Math.min(count, Math.floor((y1 - y0 + 1) / MIN_BAND_ROWS));
  const cuts = [box.top];
  let done = 0;
  let y = y0;
  for (let k = 1; k < n; k++) {
    // The row where the k-th share of the text is reached, then a blank stretch near it, far
    // enough below the last cut.
    const share = (total * k) / n;
    while (y < y1 && done + span[y] < share) done += span[y++];
    const cut = widestGap(span, y, Math.floor((y1 - y0) / (4 * n)), cuts.at(-1) + MIN_BAND_ROWS / 2, y1);
    if (cut < 0) break;
    cuts.push(cut);
  }
  const whole = cuts.length === 1 && box.left === 0 && box.top === 0 && box.right === width && box.bottom === height;
  return whole ? null : bandsOf(pixels, top, width, box, cuts);
}

// The middle of the widest run of blank rows (three at least) that starts within `reach` rows
// of row `y`, the nearest such run if none does; strictly between rows `low` and `high`; -1 if
// there is none.
function widestGap(span, y, reach, low, high) {
  let best = null;
  for (let d = 0; y - d > low || y + d < high; d++) {
    if (best && d > reach) break;
    for (const r of [y + d, y - d]) {
      if (r <= low || r >= high - 1 || span[r - 1] !== 0 || span[r] !== 0 || span[r + 1] !== 0) continue;
      let a = r;
      let b = r;
      while (a - 1 > low && span[a - 1] === 0) a--;
      while (b + 1 < high && span[b + 1] === 0) b++;
      if (!best || b - a > best.b - best.a) best = { a, b };
    }
  }
  return best ? (best.a + best.b) >> 1 : -1;
}

function bandsOf(image, top, width, box, cuts) {
  const w = box.right - box.left;
  return cuts.map((y0, k) => {
    const y1 = k + 1 < cuts.length ? cuts[k + 1] : box.bottom;
    const head = Buffer.from(`P5\n${w} ${y1 - y0}\n255\n`, 'latin1');
    const band = new Uint8Array(head.length + w * (y1 - y0));
    band.set(head);
    for (let y = y0, o = head.length; y < y1; y++, o += w) {
      const row = top + y * width + box.left;
      band.set(image.subarray(row, row + w), o);
    }
    return { x0: box.left, y0, image: band };
  });
}

// The bands' words as one page: boxes moved to where each band stands, each band's text a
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
    const dx = bands[k].x0;
    const dy = bands[k].y0;
    for (const w of bandWords) {
      const { x0, y0, x1, y1 } = w.bbox;
      words.push({
        start: w.start + length,
        end: w.end + length,
        bbox: { x0: x0 + dx, y0: y0 + dy, x1: x1 + dx, y1: y1 + dy },
      });
    }
    parts.push(text);
    length += text.length;
  });
  return { text: parts.join(''), words };
}
