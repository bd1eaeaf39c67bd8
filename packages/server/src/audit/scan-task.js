// @ts-check
// One piece of one file, scanned in a pool thread. The piece's own bytes run from `start` to
// `end`, moved to line boundaries the same way by both neighbours, and a margin on each side is
// read too, so that a finding across the seam is seen whole by the piece it starts in.
//
// Only fingerprints and previews come back: values never leave the thread.

import { createHmac } from 'node:crypto';
import { closeSync, openSync, readSync } from 'node:fs';
import { collectNow } from '../memory/idle-gc.js';
import { scanBytes, scanText } from './detect/scan.js';

export const MARGIN = 64 * 1024;

// One read buffer per thread, kept between pieces: a fresh megabyte for every piece leaves the
// C heap of each thread holding more than it gives back.
let scratch = null;
function readBuffer(size) {
  if (!scratch || scratch.length < size) scratch = Buffer.allocUnsafeSlow(size);
  return scratch.subarray(0, size);
}

export function scanPiece({ path, start, end, size, format, tier, pii, countries, key }, { cancelled }) {
  const from = Math.max(0, start - MARGIN);
  const to = Math.min(size, end + MARGIN);
  const buf = readBuffer(to - from);
  const fd = openSync(path, 'r');
  let got = 0;
  try {
    while (got < buf.length) {
      const n = readSync(fd, buf, got, buf.length - got, from + got);
      if (n === 0) break;
      got += n;
    }
  } finally {
    closeSync(fd);
  }
  const bytes = buf.subarray(0, got);
  if (cancelled()) return null;

  const own0 = seam(bytes, start - from, start === 0);
  const own1 = end >= size ? bytes.length : seam(bytes, Math.min(end - from, bytes.length), false);
  const json = format === 'json' || format === 'jsonl';
  const options = { tier, pii, countries, json };
  // A binary store's text runs are read whole, as one text; anything else as bytes, offsets in
  // bytes.
  const strings = format === 'strings';
  const found = strings ? scanText(printableRuns(bytes), options) : scanBytes(bytes, options);
  const lines = strings ? null : lineCounter(bytes, own0);
  const hmac = Buffer.from(key, 'hex');
  // One entry per value, at its first line, with how often the piece holds it: the same address
  // in every commit of a log comes back once.
  const byValue = new Map();
  for (const f of found) {
    if (!strings && (f.start < own0 || f.start >= own1)) continue;
    const fingerprint = createHmac('sha256', hmac).update(`${f.type}\0${f.value}`).digest('hex').slice(0, 32);
    const known = byValue.get(`${f.type}\0${fingerprint}`);
    if (known) {
      known.count++;
      continue;
    }
    byValue.set(`${f.type}\0${fingerprint}`, {
      type: f.type,
      kind: f.kind,
      high: f.high,
      preview: f.preview,
      fingerprint,
      line: lines ? lines(f.start) : null,
      count: 1,
    });
  }
  const out = [...byValue.values()];
  const newlines = strings ? 0 : countNewlines(bytes, own0, own1);
  // The piece's text is one large string, which only a full collection frees: with every thread
  // of the pool scanning, waiting for V8 to feel the need kept the service 100 MB above what
  // the scan holds. A collection of a thread's small heap costs a few per cent of a piece.
  collectNow();
  return { findings: out, newlines };
}

// The first line start at or after `at` (a piece starts after a newline); with no newline
// close by, the next character boundary.
function seam(bytes, at, atFileStart) {
  if (atFileStart || at <= 0) return 0;
  const nl = bytes.indexOf(10, at - 1);
  if (nl >= 0 && nl - at < MARGIN / 2) return nl + 1;
  let i = at;
  while (i < bytes.length && (bytes[i] & 0xc0) === 0x80) i++;
  return i;
}

function countNewlines(bytes, from, to) {
  let n = 0;
  for (let i = bytes.indexOf(10, from); i >= 0 && i < to; i = bytes.indexOf(10, i + 1)) n++;
  return n;
}

// Lines counted from the piece's own start (1-based there); findings come in text order.
function lineCounter(bytes, origin) {
  let at = origin;
  let line = 1;
  return (pos) => {
    for (let i = bytes.indexOf(10, at); i >= 0 && i < pos; i = bytes.indexOf(10, i + 1)) {
      line++;
      at = i + 1;
    }
    return line;
  };
}

// Text kept inside a binary store (a clipboard manager's database): runs of printable UTF-8
// and of UTF-16 in either byte order, one run per line.
function printableRuns(bytes) {
  const runs = [];
  const utf8 = bytes.toString('latin1').match(/[\t\x20-\x7e\x80-\xff]{6,}/g) ?? [];
  for (const r of utf8) runs.push(Buffer.from(r, 'latin1').toString('utf8'));
  const wide = bytes.toString('latin1').match(/(?:[\x20-\x7e]\x00){6,}|(?:\x00[\x20-\x7e]){6,}/g) ?? [];
  for (const r of wide) runs.push(r.replace(/\x00/g, ''));
  return runs.join('\n');
}
