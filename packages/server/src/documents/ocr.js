import { existsSync } from 'node:fs';
import path from 'node:path';
import { errors } from '../errors.js';

const IDLE_MS = 30_000;

// OCR through tesseract.js, with language data read only from the assets folder on disk (the
// application downloads it there); nothing is ever fetched. One recognizer is kept while it is
// used and let go after a quiet spell, since it holds a few hundred megabytes.
export class Ocr {
  constructor({ assetsDir, langs }) {
    this.assetsDir = assetsDir || null;
    this.requested = langs?.length ? langs : ['eng'];
    this.worker = null;
    this.timer = null;
    this.chain = Promise.resolve();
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

  // Words of an encoded image (PNG), with their boxes in its pixels, and the text they make:
  // words of a line joined by a blank, lines by a line break, paragraphs by an empty line.
  // Each word carries its place in that text.
  recognize(png) {
    const run = this.chain.then(() => this.recognizeNow(png));
    this.chain = run.catch(() => {});
    return run;
  }

  async recognizeNow(png) {
    clearTimeout(this.timer);
    const worker = await this.ensureWorker();
    let data;
    try {
      ({ data } = await worker.recognize(png, {}, { text: false, blocks: true }));
    } catch {
      await this.close();
      throw errors.ocrFailed();
    } finally {
      this.timer = setTimeout(() => this.close(), IDLE_MS);
      this.timer.unref?.();
    }
    return wordsToText(data.blocks ?? []);
  }

  async ensureWorker() {
    if (this.worker) return this.worker;
    const found = this.languages();
    if (!found) throw errors.ocrNotInstalled();
    const { createWorker, OEM } = (await import('tesseract.js')).default;
    try {
      this.worker = await createWorker(found.langs.join('+'), OEM.LSTM_ONLY, {
        langPath: found.dir,
        gzip: found.gzip,
        cacheMethod: 'none',
        errorHandler: () => {},
      });
    } catch {
      throw errors.ocrFailed();
    }
    return this.worker;
  }

  async close() {
    clearTimeout(this.timer);
    const w = this.worker;
    this.worker = null;
    await w?.terminate().catch(() => {});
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
