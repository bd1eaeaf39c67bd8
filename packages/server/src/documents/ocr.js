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

  // Starts a recognizer now, without waiting for it: loading the language data takes a second or
  // more, which then passes while the first page is decoded or rendered.
  warm() {
    clearTimeout(this.timer);
    if (this.workers.length === 0) this.idle.push(this.start());
  }

  // Words of an encoded image (PGM, PNG or JPEG), with their boxes in its pixels, and the text
  // they make: words of a line joined by a blank, lines by a line break, paragraphs by an empty
  // line. Each word carries its place in that text.
  async recognize(image) {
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
    if (this.idle.length === this.workers.length) {
      this.timer = setTimeout(() => this.close(), IDLE_MS);
      this.timer.unref?.();
    }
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

export function wordsToText(blocks) {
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
