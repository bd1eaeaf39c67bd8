// @ts-check
// Redacts one history file, in a pool thread: every credential and piece of personal data found
// becomes a token (see redact.js). The file is read a chunk at a time and written out the same
// way, so its size is bounded by the disk, not by memory; lines with nothing to mask are copied
// byte for byte, and a masked value is replaced inside its line's own bytes: every byte around
// it stays as it was, also one that is not UTF-8.
//
// The result goes to a temporary file beside the target, flushed and renamed over it: "copy"
// writes a new file, "in-place" replaces the history itself, keeping its mode and owner. No
// backup is kept: the rename leaves either the whole original or the whole redacted file. A
// history that changes while it is redacted is left alone. Each temporary file is noted in a
// journal first, so one left by a crash is removed at the next start (see leftovers.js).

import { randomBytes } from 'node:crypto';
import {
  appendFileSync,
  closeSync,
  constants,
  fchmodSync,
  fchownSync,
  fstatSync,
  fsyncSync,
  mkdirSync,
  openSync,
  readSync,
  renameSync,
  statSync,
  unlinkSync,
  writeSync,
} from 'node:fs';
import { isUtf8 } from 'node:buffer';
import path from 'node:path';
import { TEMP_MARK } from './leftovers.js';
import { Redactor } from './redact.js';

const LIMITS = {
  chunk: 4 << 20,
  // Beyond these a piece of text is not redacted at all: the file is said to be too large.
  maxLine: 64 << 20,
  maxDocument: 256 << 20,
  // Plain text is read this much at a time, or up to the most while a key block is open in it.
  textBatch: 1 << 20,
  textBatchMost: 8 << 20,
};
const TOKEN_OPEN = Buffer.from('\u27E6');
const TOKEN_BYTES_MOST = 64;

class TooLarge extends Error {}

export function sanitizeFile(
  { file, output = file, mode, tier, countries, format, journal = null, limits = {} },
  { cancelled },
) {
  const L = { ...LIMITS, ...limits };
  const base = { source: file, output: file, masked: 0 };
  const fd = openSync(file, constants.O_RDONLY | constants.O_NOFOLLOW);
  try {
    const before = fstatSync(fd);
    const redactor = new Redactor({ tier, countries });
    reserveTokens(fd, before.size, redactor, L.chunk);
    const out = new Rewrite(fd, output, L.chunk, {
      like: before,
      keepOwner: mode === 'in-place',
      mode: mode === 'in-place' ? before.mode & 0o7777 : 0o600,
      journal,
    });
    try {
      try {
        if (format === 'jsonl') redactLines(lines(fd, before.size, L), redactor, out, cancelled);
        else redactBatches(lines(fd, before.size, L), before.size, format === 'json', L, redactor, out, cancelled);
      } catch (err) {
        if (!(err instanceof TooLarge)) throw err;
        out.discard();
        return { ...base, skipped: err.message };
      }
      if (cancelled()) {
        out.discard();
        return null;
      }
      if (redactor.masked === 0) {
        out.discard();
        return base;
      }
      const now = statSync(file);
      if (now.size !== before.size || now.mtimeMs !== before.mtimeMs || now.ino !== before.ino) {
        out.discard();
        return { ...base, skipped: 'changed while being redacted' };
      }
      out.commit(before.size);
      return { ...base, output, masked: redactor.masked };
    } catch (err) {
      out.discard();
      throw err;
    }
  } finally {
    closeSync(fd);
  }
}

// Tokens standing anywhere in the file, found before anything is masked.
function reserveTokens(fd, size, redactor, chunk) {
  const buf = Buffer.allocUnsafe(chunk + TOKEN_BYTES_MOST);
  for (let pos = 0; pos < size; pos += chunk) {
    const view = buf.subarray(0, readSync(fd, buf, 0, Math.min(buf.length, size - pos), pos));
    for (let i = view.indexOf(TOKEN_OPEN); i >= 0 && i < chunk; i = view.indexOf(TOKEN_OPEN, i + 1))
      redactor.reserve(view.toString('utf8', i, i + TOKEN_BYTES_MOST));
  }
}

// The file's lines in order: { at, length } in bytes (without the newline) and `text`.
function* lines(fd, size, { chunk, maxLine }) {
  const buf = Buffer.allocUnsafe(chunk);
  let carry = [];
  let carried = 0;
  let carryAt = 0;
  const line = (at, bytes) => {
    if (bytes.length > maxLine) throw new TooLarge(`too large to redact (a line of more than ${mb(maxLine)})`);
    return { at, length: bytes.length, text: decodeLine(bytes) };
  };
  for (let pos = 0; pos < size;) {
    const n = readSync(fd, buf, 0, Math.min(chunk, size - pos), pos);
    if (n === 0) break;
    const got = buf.subarray(0, n);
    let start = 0;
    for (let nl = got.indexOf(10); nl >= 0; nl = got.indexOf(10, start)) {
      if (carried) {
        yield line(carryAt, Buffer.concat([...carry, got.subarray(0, nl)]));
        carry = [];
        carried = 0;
      } else yield line(pos + start, got.subarray(start, nl));
      start = nl + 1;
    }
    if (start < n) {
      if (!carried) carryAt = pos + start;
      carry.push(Buffer.from(got.subarray(start)));
      carried += n - start;
      if (carried > maxLine) throw new TooLarge(`too large to redact (a line of more than ${mb(maxLine)})`);
    }
    pos += n;
  }
  if (carried) yield line(carryAt, Buffer.concat(carry));
}

// JSON Lines: each line on its own; one that is not JSON (cut short) is read as text.
function redactLines(lines, redactor, out, cancelled) {
  let n = 0;
  for (const line of lines) {
    if ((++n & 1023) === 0 && cancelled()) return;
    if (line.text.trim() === '') continue;
    let json = true;
    try {
      JSON.parse(line.text);
    } catch {
      json = false;
    }
    const edits = json ? redactor.jsonEdits(line.text) : redactor.textEdits(line.text);
    if (edits.length) out.edit(line.at, line.length, edits);
  }
}

// Plain text a batch of lines at a time, never cut inside a key block; a JSON document whole.
function redactBatches(lines, size, whole, { maxDocument, textBatch, textBatchMost }, redactor, out, cancelled) {
  if (whole && size > maxDocument)
    throw new TooLarge(`too large to redact (a JSON document of more than ${mb(maxDocument)})`);
  let batch = [];
  let bytes = 0;
  const flush = () => {
    if (batch.length === 0) return;
    const text = batch.map((l) => l.text).join('\n');
    let json = false;
    if (whole) {
      try {
        JSON.parse(text);
        json = true;
      } catch {
        // not JSON after all: read as text
      }
    }
    applyToLines(batch, text, json ? redactor.jsonEdits(text) : redactor.textEdits(text), out);
    batch = [];
    bytes = 0;
  };
  for (const line of lines) {
    batch.push(line);
    bytes += line.length + 1;
    if (whole || bytes < textBatch) continue;
    if (bytes < textBatchMost && keyBlockOpen(batch)) continue;
    if (cancelled()) return;
    flush();
  }
  flush();
}

function keyBlockOpen(batch) {
  for (let i = batch.length - 1; i >= 0; i--) {
    const { text } = batch[i];
    if (text.includes('-----END ')) return false;
    if (text.includes('-----BEGIN ')) return true;
  }
  return false;
}

// Writes the edits of a batch's text line by line: each run of lines an edit reaches is
// rewritten, the others stay as they are.
function applyToLines(batch, text, edits, out) {
  if (edits.length === 0) return;
  const starts = [];
  let at = 0;
  for (const line of batch) {
    starts.push(at);
    at += line.text.length + 1;
  }
  let i = 0; // line of the group under way
  for (let e = 0; e < edits.length;) {
    while (starts[i] + batch[i].text.length < edits[e][0]) i++;
    const first = i;
    const group = [];
    do {
      while (starts[i] + batch[i].text.length < edits[e][1]) i++;
      group.push(edits[e++]);
    } while (e < edits.length && edits[e][0] <= starts[i] + batch[i].text.length);
    const last = batch[i];
    out.edit(batch[first].at, last.at + last.length - batch[first].at, group, starts[first]);
    i++;
  }
}

// A line's text: its UTF-8, except that a byte that is not part of a valid sequence reads as
// U+FFFD on its own, so that each character of the text maps back to the bytes it came from.
function decodeLine(bytes) {
  return isUtf8(bytes) ? bytes.toString('utf8') : decodeBytes(bytes).text;
}

// `bytes` decoded as `decodeLine` does, the text of several lines as well (a newline is never
// part of a sequence), with the byte offset of each UTF-16 unit and, last, the length.
function decodeBytes(bytes) {
  const units = [];
  const at = [];
  for (let i = 0; i < bytes.length;) {
    const n = sequenceLength(bytes, i);
    let cp = 0xfffd;
    if (n === 1) cp = bytes[i];
    else if (n === 2) cp = ((bytes[i] & 0x1f) << 6) | (bytes[i + 1] & 0x3f);
    else if (n === 3) cp = ((bytes[i] & 0x0f) << 12) | ((bytes[i + 1] & 0x3f) << 6) | (bytes[i + 2] & 0x3f);
    else if (n === 4)
      cp =
        ((bytes[i] & 0x07) << 18) |
        ((bytes[i + 1] & 0x3f) << 12) |
        ((bytes[i + 2] & 0x3f) << 6) |
        (bytes[i + 3] & 0x3f);
    if (cp > 0xffff) {
      units.push(0xd800 + ((cp - 0x10000) >> 10), 0xdc00 + ((cp - 0x10000) & 0x3ff));
      at.push(i, i);
    } else {
      units.push(cp);
      at.push(i);
    }
    i += Math.max(n, 1);
  }
  at.push(bytes.length);
  let text = '';
  for (let k = 0; k < units.length; k += 8192) text += String.fromCharCode(...units.slice(k, k + 8192));
  return { text, at };
}

// The length of the valid UTF-8 sequence at `i`, or 0 when the byte there begins none.
function sequenceLength(bytes, i) {
  const b = bytes[i];
  if (b < 0x80) return 1;
  const cont = (k, lo = 0x80, hi = 0xbf) => i + k < bytes.length && bytes[i + k] >= lo && bytes[i + k] <= hi;
  if (b >= 0xc2 && b <= 0xdf) return cont(1) ? 2 : 0;
  if (b >= 0xe0 && b <= 0xef) {
    const lo = b === 0xe0 ? 0xa0 : 0x80;
    const hi = b === 0xed ? 0x9f : 0xbf;
    return cont(1, lo, hi) && cont(2) ? 3 : 0;
  }
  if (b >= 0xf0 && b <= 0xf4) {
    const lo = b === 0xf0 ? 0x90 : 0x80;
    const hi = b === 0xf4 ? 0x8f : 0xbf;
    return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
  }
  return 0;
}

// `bytes` with `edits` ([start, end, token], in the offsets of their text less `shift`, sorted,
// apart) applied: each value's bytes give way to its token's, and nothing else changes.
function editBytes(bytes, edits, shift) {
  const { at } = decodeBytes(bytes);
  const parts = [];
  let copied = 0;
  for (const [start, end, token] of edits) {
    parts.push(bytes.subarray(copied, at[start - shift]), Buffer.from(token, 'utf8'));
    copied = at[end - shift];
  }
  parts.push(bytes.subarray(copied));
  return Buffer.concat(parts);
}

const mb = (bytes) => (bytes >= 1 << 20 ? `${bytes / (1 << 20)} MB` : `${bytes} bytes`);

// The target rewritten from the source: what was not edited is copied from the source as it
// stands. Nothing is created until the first edit.
class Rewrite {
  constructor(source, target, chunk, { like, keepOwner, mode, journal }) {
    this.source = source;
    this.chunk = chunk;
    this.target = target;
    this.like = like;
    this.keepOwner = keepOwner;
    this.mode = mode;
    this.journal = journal;
    this.fd = null;
    this.tmp = null;
    this.copied = 0; // source bytes written out so far
    this.buf = null;
  }

  // Writes the source's bytes [at, at + length) with `edits` applied (see editBytes), after
  // what lies before them.
  edit(at, length, edits, shift = 0) {
    const original = Buffer.allocUnsafe(length);
    for (let got = 0; got < length;) {
      const n = readSync(this.source, original, got, length - got, at + got);
      if (n === 0) throw Object.assign(new Error('the history got shorter'), { code: 'EAGAIN' });
      got += n;
    }
    this.#open();
    this.#copyTo(at);
    writeAll(this.fd, editBytes(original, edits, shift));
    this.copied = at + length;
  }

  commit(size) {
    this.#copyTo(size);
    fsyncSync(this.fd);
    if (this.keepOwner) {
      const mine = fstatSync(this.fd);
      if (mine.uid !== this.like.uid || mine.gid !== this.like.gid) fchownSync(this.fd, this.like.uid, this.like.gid);
    }
    fchmodSync(this.fd, this.mode);
    closeSync(this.fd);
    this.fd = null;
    renameSync(this.tmp, this.target);
    this.tmp = null;
    const dirFd = openSync(path.dirname(this.target), 'r');
    try {
      fsyncSync(dirFd);
    } finally {
      closeSync(dirFd);
    }
  }

  discard() {
    if (this.fd !== null) {
      try {
        closeSync(this.fd);
      } catch {}
      this.fd = null;
    }
    if (this.tmp !== null) {
      try {
        unlinkSync(this.tmp);
      } catch {}
      this.tmp = null;
    }
  }

  #open() {
    if (this.fd !== null) return;
    const dir = path.dirname(this.target);
    mkdirSync(dir, { recursive: true, mode: 0o700 });
    this.tmp = path.join(dir, `.${path.basename(this.target)}${TEMP_MARK}${randomBytes(4).toString('hex')}`);
    if (this.journal) appendFileSync(this.journal, `${this.tmp}\n`, { mode: 0o600 });
    this.fd = openSync(this.tmp, constants.O_WRONLY | constants.O_CREAT | constants.O_EXCL, 0o600);
  }

  #copyTo(until) {
    this.buf ??= Buffer.allocUnsafe(this.chunk);
    while (this.copied < until) {
      const n = readSync(this.source, this.buf, 0, Math.min(this.chunk, until - this.copied), this.copied);
      if (n === 0) throw Object.assign(new Error('the history got shorter'), { code: 'EAGAIN' });
      writeAll(this.fd, this.buf.subarray(0, n));
      this.copied += n;
    }
  }
}

function writeAll(fd, bytes) {
  for (let at = 0; at < bytes.length;) at += writeSync(fd, bytes, at, bytes.length - at);
}
