// @ts-check
import { Buffer } from 'node:buffer';

// A large request's text, left in shared memory by the thread that parsed its body: one byte a
// character when it holds nothing beyond Latin-1, else two. The request's thread never builds
// the whole text as one string (an allocation and a copy of megabytes that would hold every
// other request up); it reads the parts it needs, and hands the worker threads their pieces
// where they lie.
export class SharedText {
  // `bytes`: a Uint8Array over a SharedArrayBuffer; `wide`: two bytes a character (UTF-16).
  constructor(bytes, wide) {
    this.bytes = bytes;
    this.wide = wide;
    this.units = wide ? new Uint16Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 2) : bytes;
    this.length = this.units.length;
    // One view for every slice: a large text's values are read one by one, tens of thousands of
    // them, and a view made for each costs several times the decoding itself.
    this.view = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  // As a string's: characters [from, to).
  slice(from = 0, to = this.length) {
    const a = clamp(from, this.length);
    const b = clamp(to, this.length);
    return b <= a ? '' : decodeView(this.view, this.wide, a, b);
  }

  // As a string's, for a search of one character.
  indexOf(char, from = 0) {
    return this.units.indexOf(code(char), Math.max(0, from));
  }

  lastIndexOf(char, from = this.length) {
    return this.units.lastIndexOf(code(char), Math.max(0, from));
  }

  // The whole text as one string: for the few uses that need it (a receipt, the models).
  toString() {
    return this.slice();
  }
}

// Writes `text` into shared memory, in the thread that parsed it: into `room` (shared memory)
// when it is given and large enough.
export function shareText(text, room = null) {
  const wide = /[^\u0000-\u00ff]/.test(text);
  const size = wide ? text.length * 2 : text.length;
  const bytes = room && room.byteLength >= size ? room.subarray(0, size) : new Uint8Array(new SharedArrayBuffer(size));
  Buffer.from(bytes.buffer, bytes.byteOffset, size).write(text, wide ? 'utf16le' : 'latin1');
  return new SharedText(bytes, wide);
}

// Characters [from, to) of a string or a shared text, in the form a worker thread is sent: the
// string's slice, or where the characters lie in shared memory (nothing is copied).
export function handOver(text, from = 0, to = text.length) {
  if (typeof text === 'string') return text.slice(from, to);
  return { shared: text.bytes, wide: text.wide, from, to };
}

// The worker's side of `handOver`: the characters as a string.
export function readText(sent) {
  return typeof sent === 'string' ? sent : decode(sent.shared, sent.wide, sent.from, sent.to);
}

// The worker's side of `handOver` for a text in shared memory: its character codes where they
// lie, one byte a character (Latin-1) or two (UTF-16); null for a string.
export function sharedUnits(sent) {
  if (typeof sent === 'string') return null;
  const { shared, wide, from, to } = sent;
  return wide ? new Uint16Array(shared.buffer, shared.byteOffset + from * 2, to - from) : shared.subarray(from, to);
}

function decode(bytes, wide, from, to) {
  return decodeView(Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength), wide, from, to);
}

function decodeView(view, wide, from, to) {
  return wide ? view.toString('utf16le', from * 2, to * 2) : view.toString('latin1', from, to);
}

function code(char) {
  if (typeof char !== 'string' || char.length !== 1) throw new TypeError('a shared text searches for one character');
  return char.charCodeAt(0);
}

function clamp(at, length) {
  const n = Math.trunc(Number(at)) || 0;
  return n < 0 ? Math.max(0, length + n) : Math.min(n, length);
}
