import { jsonInner as inner, maskedText, spanRecord } from './output.js';

// The worker's part of a large reply: one piece of the masked text as the inside of a JSON
// string, and the records of its spans as the inside of a JSON array.
export function renderPiece({ text, offset, starts, ends, surfaces, records }) {
  const spans = Array.from(starts, (start, i) => ({ start, end: ends[i] }));
  const out = { text: inner(maskedText(text, spans, surfaces, 0, spans.length, 0)), spans: null };
  if (records) {
    out.spans = inner(records.map((r, i) => spanRecord(r, text.slice(spans[i].start, spans[i].end), offset + spans[i].start, offset + spans[i].end)));
  }
  return out;
}
