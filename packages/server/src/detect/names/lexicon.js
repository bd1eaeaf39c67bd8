// @ts-check
// The word lists behind the name and address rules, made at build time from data packages and
// the runtime's locale data (scripts/make-lexicon.mjs, which writes lexicon.bin; the build puts
// a copy beside the bundle). Eighty thousand words held as strings in sets cost a thread some
// 11 MB, and every pool thread that detects would hold its own; held as one sorted table of
// bytes read in place, they cost 1 MB, in shared memory that the service's threads are handed
// when they start (see workers/pool.js), so the process holds them once.

import { closeSync, fstatSync, openSync, readSync } from 'node:fs';
import { workerData } from 'node:worker_threads';

// The lists a word is in, as the bits of its entry in the table.
export const GIVEN = 1;
export const FAMILY = 2;
export const PLACE = 4;
export const JOB = 8;
export const COMMON = 16;
export const CALENDAR = 32;

const MAGIC = 0x31584c4f; // 'OLX1'
const FILE = new URL('./lexicon.bin', import.meta.url);

// Lower case, accents off, one kind of apostrophe: how every word is looked up.
export function fold(word) {
  let ascii = true;
  for (let i = 0; i < word.length; i++) {
    const c = word.charCodeAt(i);
    if (c > 127 || c === 96 || c === 0x2019) {
      ascii = false;
      break;
    }
  }
  if (ascii) return word.toLowerCase();
  // Latin-1 and the typographic apostrophe fold character by character (no character there
  // combines with another), from a table of what each one folds to.
  latin1 ??= Array.from({ length: 256 }, (_, c) => foldWhole(String.fromCharCode(c)));
  let out = '';
  for (let i = 0; i < word.length; i++) {
    const c = word.charCodeAt(i);
    if (c < 256) out += latin1[c];
    else if (c === 0x2019) out += "'";
    else return foldWhole(word);
  }
  return out;
}

let latin1 = null;

// The same folding without the shortcuts above, for the differential check.
export function foldPlain(word) {
  return foldWhole(word);
}

function foldWhole(word) {
  return word
    .normalize('NFD')
    .replace(/\p{M}+/gu, '')
    .toLowerCase()
    .replace(/[’`]/g, "'")
    .replace(/ß/g, 'ss');
}

class Lexicon {
  constructor(buffer) {
    const head = new Uint32Array(buffer, 0, 2);
    if (head[0] !== MAGIC) throw new Error('the word lists of the name rules are not in the expected form');
    const n = head[1];
    this.buffer = buffer;
    this.count = n;
    this.offsets = new Uint32Array(buffer, 8, n + 1);
    this.kinds = new Uint8Array(buffer, 8 + 4 * (n + 1), n);
    this.bytes = new Uint8Array(buffer, 8 + 5 * n + 4);
    let longest = 0;
    for (let i = 0; i < n; i++) longest = Math.max(longest, this.offsets[i + 1] - this.offsets[i]);
    this.query = new Uint8Array(longest);
  }

  // The lists a folded word is in, as bits (0: none).
  of(word) {
    const q = this.query;
    const n = utf8(word, q);
    if (n < 0) return 0;
    const { offsets, bytes } = this;
    let lo = 0;
    let hi = this.count - 1;
    while (lo <= hi) {
      const mid = (lo + hi) >>> 1;
      const a = offsets[mid];
      const len = offsets[mid + 1] - a;
      const m = len < n ? len : n;
      let c = 0;
      for (let i = 0; i < m; i++) {
        c = bytes[a + i] - q[i];
        if (c !== 0) break;
      }
      if (c === 0) c = len - n;
      if (c === 0) return this.kinds[mid];
      if (c < 0) lo = mid + 1;
      else hi = mid - 1;
    }
    return 0;
  }
}

// `word` as UTF-8 in `out`; its length, or -1 when it cannot be in the table (longer than any
// word of it, or outside the Basic Multilingual Plane, where no Latin letter lies).
function utf8(word, out) {
  let n = 0;
  const max = out.length;
  for (let i = 0; i < word.length; i++) {
    const c = word.charCodeAt(i);
    if (c < 0x80) {
      if (n >= max) return -1;
      out[n++] = c;
    } else if (c < 0x800) {
      if (n + 2 > max) return -1;
      out[n++] = 0xc0 | (c >> 6);
      out[n++] = 0x80 | (c & 63);
    } else if (c >= 0xd800 && c <= 0xdfff) return -1;
    else {
      if (n + 3 > max) return -1;
      out[n++] = 0xe0 | (c >> 12);
      out[n++] = 0x80 | ((c >> 6) & 63);
      out[n++] = 0x80 | (c & 63);
    }
  }
  return n;
}

// The table's bytes in shared memory, read from the file in one go.
function readShared() {
  let fd;
  try {
    fd = openSync(FILE, 'r');
  } catch (err) {
    if (err.code === 'ENOENT') throw new Error('the word lists of the name rules are missing: run npm run build');
    throw err;
  }
  try {
    const size = fstatSync(fd).size;
    const buffer = new SharedArrayBuffer(size);
    const view = new Uint8Array(buffer);
    for (let at = 0; at < size;) {
      const got = readSync(fd, view, at, size - at, at);
      if (got === 0) throw new Error('the word lists of the name rules were cut short');
      at += got;
    }
    return buffer;
  } finally {
    closeSync(fd);
  }
}

let table = null;

// The word lists, read on first use; in a thread started with the table's shared memory, that.
export function lexicon() {
  table ??= new Lexicon(workerData?.lexicon instanceof SharedArrayBuffer ? workerData.lexicon : readShared());
  return table;
}

// The table's shared memory once this thread has read it, for the threads it starts; else null.
export function sharedLexicon() {
  return table?.buffer ?? null;
}
