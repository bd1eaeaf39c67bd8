// @ts-check
import { readText, sharedUnits } from '../workers/shared-text.js';
import { jsonInner, spanRecord } from './output.js';

// What JSON writes other than as itself: quotes, backslashes, control characters and lone
// surrogates (a pair stays as it is).
const ESCAPED = /["\\\u0000-\u001f\ud800-\udfff]/;

// The worker's part of a large reply: one piece of the masked text as the inside of a JSON
// string, and the records of its spans as the inside of a JSON array. `starts`, `ends` and
// `surfaces` are the values the reply changes; `records`, when asked, describe every value.
export function renderPiece({ text: sent, offset, starts, ends, surfaces, records }) {
  // A text in shared memory is written from its character codes as they lie: no string of the
  // whole piece is built, only of the values the records name.
  const units = sharedUnits(sent);
  const text = units ? null : readText(sent);
  const out = {
    text: units ? maskedJsonOfUnits(units, starts, ends, surfaces) : maskedJson(text, starts, ends, surfaces),
    spans: null,
  };
  if (records) {
    const { typeNames, sourceNames } = records;
    const list = new Array(records.starts.length);
    for (let i = 0; i < list.length; i++) {
      const start = records.starts[i];
      const end = records.ends[i];
      const span = {
        type: typeNames[records.types[i]],
        score: records.scores[i],
        source: sourceNames[records.sources[i]],
      };
      const value = units
        ? readText({ ...sent, from: sent.from + start, to: sent.from + end })
        : text.slice(start, end);
      list[i] = spanRecord(span, value, offset + start, offset + end);
    }
    out.spans = jsonInner(list);
  }
  return out;
}

// The masked text as UTF-8 JSON string content, the same bytes JSON.stringify and an encoder
// give, written straight into bytes: a masked text holds tokens outside Latin-1, and building
// it as one string first would widen every character of it, then encode it all the slow way.
function maskedJson(text, starts, ends, surfaces) {
  const writer = new Utf8Writer(text.length, surfaces);
  let copied = 0;
  for (let i = 0; i < starts.length; i++) {
    writer.json(text.slice(copied, starts[i]));
    writer.json(surfaces[i]);
    copied = ends[i];
  }
  writer.json(text.slice(copied));
  return writer.done();
}

// The same from character codes: one byte a character (Latin-1) or two (UTF-16).
function maskedJsonOfUnits(units, starts, ends, surfaces) {
  const writer = new Utf8Writer(units.length, surfaces);
  let copied = 0;
  for (let i = 0; i < starts.length; i++) {
    writer.units(units, copied, starts[i]);
    writer.json(surfaces[i]);
    copied = ends[i];
  }
  writer.units(units, copied, units.length);
  return writer.done();
}

// Characters written at a time between two checks of the room left.
const UNITS_STEP = 4096;
// The short escapes JSON has for control characters; the others are written \u00xx.
const SHORT_ESCAPE = { 8: 0x62, 9: 0x74, 10: 0x6e, 12: 0x66, 13: 0x72 };
const HEX = Buffer.from('0123456789abcdef');

class Utf8Writer {
  // Room for `chars` characters of text, a few of them escaped, and the surfaces: a reply
  // outgrowing its buffer is copied whole into a larger one.
  constructor(chars, surfaces) {
    let size = chars + (chars >> 4) + 64;
    for (const s of surfaces) size += s.length * 3;
    this.buf = Buffer.allocUnsafeSlow(size);
    this.at = 0;
  }

  room(need) {
    if (this.at + need <= this.buf.length) return;
    const bigger = Buffer.allocUnsafeSlow(Math.max(this.buf.length * 2, this.at + need));
    this.buf.copy(bigger, 0, 0, this.at);
    this.buf = bigger;
  }

  json(s) {
    if (s.length === 0) return;
    if (ESCAPED.test(s)) s = JSON.stringify(s).slice(1, -1);
    this.room(s.length * 3);
    this.at += this.buf.write(s, this.at, 'utf8');
  }

  // Characters units[from .. to), as JSON.stringify escapes them and UTF-8 encodes them: a
  // surrogate pair as one character, a lone surrogate escaped. Only a pair that lies whole in
  // the range is read as one, as JSON.stringify reads the range as a string of its own.
  units(units, from, to) {
    for (let i = from; i < to;) {
      const stop = Math.min(to, i + UNITS_STEP);
      // Six bytes at most a unit (an escape), and a pair's second unit may lie past `stop`.
      this.room((stop - i) * 6);
      const out = this.buf;
      let at = this.at;
      for (; i < stop; i++) {
        const c = units[i];
        if (c >= 0x20 && c < 0x80) {
          if (c === 0x22 || c === 0x5c) out[at++] = 0x5c;
          out[at++] = c;
        } else if (c >= 0x80 && c < 0x800) {
          out[at++] = 0xc0 | (c >> 6);
          out[at++] = 0x80 | (c & 0x3f);
        } else if (c < 0x20) {
          out[at++] = 0x5c;
          const short = SHORT_ESCAPE[c];
          if (short !== undefined) out[at++] = short;
          else {
            out[at++] = 0x75;
            out[at++] = 0x30;
            out[at++] = 0x30;
            out[at++] = HEX[c >> 4];
            out[at++] = HEX[c & 15];
          }
        } else if (c < 0xd800 || c > 0xdfff) {
          out[at++] = 0xe0 | (c >> 12);
          out[at++] = 0x80 | ((c >> 6) & 0x3f);
          out[at++] = 0x80 | (c & 0x3f);
        } else {
          const low = c < 0xdc00 && i + 1 < to ? units[i + 1] : 0;
          if (low >= 0xdc00 && low <= 0xdfff) {
            const point = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            out[at++] = 0xf0 | (point >> 18);
            out[at++] = 0x80 | ((point >> 12) & 0x3f);
            out[at++] = 0x80 | ((point >> 6) & 0x3f);
            out[at++] = 0x80 | (point & 0x3f);
            i++;
          } else {
            out[at++] = 0x5c;
            out[at++] = 0x75;
            out[at++] = HEX[c >> 12];
            out[at++] = HEX[(c >> 8) & 15];
            out[at++] = HEX[(c >> 4) & 15];
            out[at++] = HEX[c & 15];
          }
        }
      }
      this.at = at;
    }
  }

  done() {
    return new Uint8Array(this.buf.buffer, this.buf.byteOffset, this.at);
  }
}
