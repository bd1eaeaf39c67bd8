import { readText } from '../workers/shared-text.js';
import { jsonInner, spanRecord } from './output.js';

// What JSON writes other than as itself: quotes, backslashes, control characters and lone
// surrogates (a pair stays as it is).
const ESCAPED = /["\\\u0000-\u001f\ud800-\udfff]/;

// The worker's part of a large reply: one piece of the masked text as the inside of a JSON
// string, and the records of its spans as the inside of a JSON array. `starts`, `ends` and
// `surfaces` are the values the reply changes; `records`, when asked, describe every value.
export function renderPiece({ text: sent, offset, starts, ends, surfaces, records }) {
  const text = readText(sent);
  const out = { text: maskedJson(text, starts, ends, surfaces), spans: null };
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
      list[i] = spanRecord(span, text.slice(start, end), offset + start, offset + end);
    }
    out.spans = jsonInner(list);
  }
  return out;
}

// The masked text as UTF-8 JSON string content, the same bytes JSON.stringify and an encoder
// give, written straight into bytes: a masked text holds tokens outside Latin-1, and building
// it as one string first would widen every character of it, then encode it all the slow way.
function maskedJson(text, starts, ends, surfaces) {
  const writer = new Utf8Writer(text.length + 64);
  let copied = 0;
  for (let i = 0; i < starts.length; i++) {
    writer.json(text.slice(copied, starts[i]));
    writer.json(surfaces[i]);
    copied = ends[i];
  }
  writer.json(text.slice(copied));
  return writer.done();
}

class Utf8Writer {
  constructor(size) {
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

  done() {
    return new Uint8Array(this.buf.buffer, this.buf.byteOffset, this.at);
  }
}
