// @ts-check
import { isAscii, isUtf8 } from 'node:buffer';

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const COLON = 0x3a;
const OPEN = 0x7b;
const CLOSE = 0x7d;
const OPEN_LIST = 0x5b;
const CLOSE_LIST = 0x5d;

// What each one-letter escape stands for; 0 for none.
const ESCAPED = new Uint8Array(128);
for (const [c, v] of Object.entries({ '"': 0x22, '\\': 0x5c, '/': 0x2f, b: 8, f: 12, n: 10, r: 13, t: 9 }))
  ESCAPED[c.charCodeAt(0)] = v;

// A JSON object from `buf` (UTF-8, possibly in shared memory) whose `text` field, once it is at
// least `sharedTextFrom` characters long, is written straight into shared memory: the whole body
// and the whole text are never built as strings, which for a large text were two copies of it on
// the parsing thread's heap, kept there until its next full collection. Every other field is
// parsed on its own with JSON.parse. With `inPlace` (the buffer is this body's alone) a text of
// one byte a character is decoded over its own JSON form, which it never outgrows: body and text
// then share one buffer.
//
// Gives { body, text } (text: { bytes, wide } or null, the body's `text` then left null), or
// null for any body it is not sure of (not an object, bytes that are not UTF-8, anything
// malformed): the caller parses that one as a whole, so results and errors stay JSON.parse's.
// Nothing is written before the whole body has been read, so a body given up on is intact.
export function parseSharingText(buf, { sharedTextFrom, inPlace = false, room = null }) {
  const ascii = isAscii(buf);
  if (!ascii && !isUtf8(buf)) return null;
  try {
    return scanObject(buf, sharedTextFrom, inPlace, room, ascii);
  } catch {
    return null; // a field JSON.parse refused: the whole body's parse reports it
  }
}

function scanObject(buf, sharedTextFrom, inPlace, room, ascii) {
  const body = {};
  let text = null; // the last `text` field, when it is a string: { at, end, units, wide }
  let i = space(buf, 0);
  if (buf[i] !== OPEN) return null;
  i = space(buf, i + 1);
  if (buf[i] === CLOSE) i++;
  else
    for (;;) {
      if (buf[i] !== QUOTE) return null;
      const keyEnd = stringEnd(buf, i);
      if (keyEnd < 0) return null;
      const key = isTextKey(buf, i, keyEnd) ? 'text' : JSON.parse(slice(buf, i, keyEnd));
      i = space(buf, keyEnd);
      if (buf[i] !== COLON) return null;
      const at = space(buf, i + 1);
      if (key === 'text' && buf[at] === QUOTE) {
        text = scanString(buf, at);
        if (!text) return null;
        i = text.end;
        define(body, key, null);
      } else {
        i = valueEnd(buf, at);
        if (i < 0) return null;
        define(body, key, JSON.parse(slice(buf, at, i)));
        if (key === 'text') text = null;
      }
      i = space(buf, i);
      if (buf[i] === CLOSE) {
        i++;
        break;
      }
      if (buf[i] !== COMMA) return null;
      i = space(buf, i + 1);
    }
  if (space(buf, i) !== buf.length) return null;
  if (!text) return { body, text: null };
  if (text.units < sharedTextFrom) {
    body.text = JSON.parse(slice(buf, text.at, text.end));
    return { body, text: null };
  }
  return { body, text: { bytes: decodeText(buf, text, inPlace, room, ascii), wide: text.wide } };
}

// JSON.parse makes `__proto__` an own field like any other; an assignment would set the prototype.
function define(body, key, value) {
  if (key === '__proto__')
    Object.defineProperty(body, key, { value, writable: true, enumerable: true, configurable: true });
  else body[key] = value;
}

function space(buf, i) {
  while (i < buf.length) {
    const c = buf[i];
    if (c !== 0x20 && c !== 0x0a && c !== 0x0d && c !== 0x09) break;
    i++;
  }
  return i;
}

function isTextKey(buf, at, end) {
  return end - at === 6 && buf[at + 1] === 0x74 && buf[at + 2] === 0x65 && buf[at + 3] === 0x78 && buf[at + 4] === 0x74;
}

// Where the string opening at `at` ends (past its closing quote), or -1; what lies between is
// left to JSON.parse to judge.
function stringEnd(buf, at) {
  for (let i = at + 1; i < buf.length; i++) {
    const c = buf[i];
    if (c === QUOTE) return i + 1;
    if (c === BACKSLASH) i++;
  }
  return -1;
}

// Where the value starting at `at` ends, or -1. Lists and objects end at their matching bracket
// (strings inside skipped); anything else at the next delimiter: a well-formed body's value ends
// exactly there, so a slice JSON.parse refuses is a body it would refuse.
function valueEnd(buf, at) {
  const first = buf[at];
  if (first === QUOTE) return stringEnd(buf, at);
  if (first === OPEN || first === OPEN_LIST) {
    let depth = 0;
    for (let i = at; i < buf.length; i++) {
      const c = buf[i];
      if (c === QUOTE) {
        i = stringEnd(buf, i) - 1;
        if (i < 0) return -1;
      } else if (c === OPEN || c === OPEN_LIST) depth++;
      else if ((c === CLOSE || c === CLOSE_LIST) && --depth === 0) return i + 1;
    }
    return -1;
  }
  let i = at;
  while (i < buf.length) {
    const c = buf[i];
    if (c === COMMA || c === CLOSE || c === CLOSE_LIST || c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09) break;
    i++;
  }
  return i > at ? i : -1;
}

// Reads the string opening at `at` as JSON.parse would, without building it: where it ends, how
// many UTF-16 units it holds and whether one lies beyond Latin-1; null when JSON.parse would
// refuse it (a raw control character, a bad escape, no end). The bytes are valid UTF-8, so a
// lead byte tells its sequence's length and what range its character lies in.
function scanString(buf, at) {
  let units = 0;
  let wide = false;
  let i = at + 1;
  const n = buf.length;
  const words = wordsOf(buf);
  while (i < n) {
    // Most of a text is printable ASCII other than a quote or a backslash: one unit a byte,
    // passed over in a loop of its own.
    const run = i;
    i = plainFrom(buf, words, i);
    units += i - run;
    if (i >= n) break;
    const c = buf[i];
    if (c === QUOTE) return { at, end: i + 1, units, wide };
    units++;
    if (c < 0x80) {
      if (c === BACKSLASH) {
        const e = buf[i + 1];
        if (e === 0x75) {
          const v = hex4(buf, i + 2);
          if (v < 0) return null;
          if (v > 0xff) wide = true;
          i += 6;
        } else if (e < 128 && ESCAPED[e]) i += 2;
        else return null;
      } else if (c < 0x20) return null;
      else i++;
    } else if (c < 0xe0) {
      if (c >= 0xc4) wide = true; // U+0100 and up
      i += 2;
    } else if (c < 0xf0) {
      wide = true;
      i += 3;
    } else {
      wide = true;
      units++; // a surrogate pair
      i += 4;
    }
  }
  return null;
}

// `buf` four bytes at a time, from its first byte at a multiple of four in its memory: { head,
// words }, word k holding bytes [head + 4k, head + 4k + 4).
function wordsOf(buf) {
  const head = (4 - (buf.byteOffset & 3)) & 3;
  const count = Math.max(0, (buf.length - head) >> 2);
  return { head, words: new Int32Array(buf.buffer, buf.byteOffset + head, count) };
}

// Where the printable ASCII from `i` on ends (a quote and a backslash aside), looked at four
// bytes at a time wherever a word starts: three times faster over a long text than a byte at a
// time. A byte below 0x20, a quote or a backslash shows as a high bit in one of the tests below
// (each byte less what it is tested for; a borrow only follows a byte already found), a byte
// from 0x80 up as its own.
function plainFrom(buf, { head, words }, i) {
  const n = buf.length;
  for (; i < n && (i < head || ((i - head) & 3) !== 0); i++) if (!isPlain(buf[i])) return i;
  if (i >= n) return i;
  let k = (i - head) >> 2;
  for (const count = words.length; k < count; k++) {
    const w = words[k];
    const q = w ^ 0x22222222;
    const b = w ^ 0x5c5c5c5c;
    if ((w | ((w - 0x20202020) & ~w) | ((q - 0x01010101) & ~q) | ((b - 0x01010101) & ~b)) & 0x80808080) break;
  }
  for (i = head + 4 * k; i < n && isPlain(buf[i]); i++);
  return i;
}

function isPlain(c) {
  return c >= 0x20 && c < 0x80 && c !== QUOTE && c !== BACKSLASH;
}

// The four hex digits at `at` as a number, or -1.
function hex4(buf, at) {
  if (at + 4 > buf.length) return -1;
  let v = 0;
  for (let i = at; i < at + 4; i++) {
    const c = buf[i] | 0x20; // folds A-F onto a-f; digits are unchanged
    if (c >= 0x30 && c <= 0x39) v = (v << 4) | (c - 0x30);
    else if (c >= 0x61 && c <= 0x66) v = (v << 4) | (c - 0x57);
    else return -1;
  }
  return v;
}

// Writes the scanned string's characters into shared memory: one byte each (Latin-1) or two
// (UTF-16), as SharedText reads them; into `room` when it is given and large enough.
function decodeText(buf, { at, end, units, wide }, inPlace, room, ascii) {
  if (wide) {
    const bytes = sharedBytes(units * 2, room);
    decodeWide(buf, at + 1, end - 1, new Uint16Array(bytes.buffer));
    return bytes;
  }
  // In place the output starts at the opening quote, one byte before the first it reads, and
  // never takes more bytes than it read: it stays behind the input.
  const bytes = inPlace ? new Uint8Array(buf.buffer, buf.byteOffset + at, units) : sharedBytes(units, room);
  if (ascii) decodeAscii(buf, at + 1, end - 1, bytes, inPlace);
  else decodeOneByte(buf, at + 1, end - 1, bytes);
  return bytes;
}

function sharedBytes(size, room) {
  return room && room.byteLength >= size ? room.subarray(0, size) : new Uint8Array(new SharedArrayBuffer(size));
}

// The code unit a scanned escape at `i` stands for, and the bytes it takes.
const escapedUnit = (buf, i) => (buf[i + 1] === 0x75 ? hex4(buf, i + 2) : ESCAPED[buf[i + 1]]);
const escapeLength = (buf, i) => (buf[i + 1] === 0x75 ? 6 : 2);

// In an ASCII body a character is its byte but for the escapes: the runs between them are
// copied whole (moved, in place), which is several times faster than byte by byte.
function decodeAscii(buf, from, to, out, inPlace) {
  let w = 0;
  let i = from;
  for (;;) {
    let next = buf.indexOf(BACKSLASH, i);
    if (next < 0 || next > to) next = to;
    if (next > i) {
      if (inPlace) buf.copyWithin(out.byteOffset - buf.byteOffset + w, i, next);
      else out.set(buf.subarray(i, next), w);
      w += next - i;
      i = next;
    }
    if (i >= to) return;
    out[w++] = escapedUnit(buf, i);
    i += escapeLength(buf, i);
  }
}

// Every character here is below U+0100: ASCII, two-byte UTF-8 led by C2 or C3, or an escape.
function decodeOneByte(buf, from, to, out) {
  let w = 0;
  let i = from;
  while (i < to) {
    const c = buf[i];
    if (c === BACKSLASH) {
      out[w++] = escapedUnit(buf, i);
      i += escapeLength(buf, i);
    } else if (c < 0x80) {
      out[w++] = c;
      i++;
    } else {
      out[w++] = ((c & 0x1f) << 6) | (buf[i + 1] & 0x3f);
      i += 2;
    }
  }
}

function decodeWide(buf, from, to, out) {
  let w = 0;
  let i = from;
  while (i < to) {
    const c = buf[i];
    if (c < 0x80) {
      if (c === BACKSLASH) {
        out[w++] = escapedUnit(buf, i); // a lone surrogate stays one, as in JSON.parse
        i += escapeLength(buf, i);
      } else {
        out[w++] = c;
        i++;
      }
    } else if (c < 0xe0) {
      out[w++] = ((c & 0x1f) << 6) | (buf[i + 1] & 0x3f);
      i += 2;
    } else if (c < 0xf0) {
      out[w++] = ((c & 0x0f) << 12) | ((buf[i + 1] & 0x3f) << 6) | (buf[i + 2] & 0x3f);
      i += 3;
    } else {
      const point =
        (((c & 0x07) << 18) | ((buf[i + 1] & 0x3f) << 12) | ((buf[i + 2] & 0x3f) << 6) | (buf[i + 3] & 0x3f)) - 0x10000;
      out[w++] = 0xd800 | (point >> 10);
      out[w++] = 0xdc00 | (point & 0x3ff);
      i += 4;
    }
  }
}

function slice(buf, from, to) {
  return decodeJson(buf.subarray(from, to));
}

// Most bodies are plain ASCII (JSON escapes the rest when the sender chooses to); those are read
// as Latin-1, which is the same text and many times faster to decode than UTF-8.
export function decodeJson(buf) {
  return isAscii(buf) ? buf.toString('latin1') : buf.toString('utf8');
}
