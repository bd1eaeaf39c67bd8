// @ts-check
// The parts of a /mask reply that depend only on the text and what each value became, written
// the same way in the request's own thread and, for a large text, in the worker threads.

// `text` with spans[from .. to) replaced by their surfaces (a null surface keeps the span's
// text); span offsets are `offset` past the start of `text`.
export function maskedText(text, spans, surfaces, from, to, offset) {
  if (from === to) return text;
  const parts = [];
  let copied = 0;
  for (let i = from; i < to; i++) {
    if (surfaces[i] === null) continue;
    const start = spans[i].start - offset;
    parts.push(text.slice(copied, start), surfaces[i]);
    copied = spans[i].end - offset;
  }
  parts.push(text.slice(copied));
  return parts.join('');
}

// One record of the reply's `spans`: a value found, where it stands in the input.
export function spanRecord(span, value, start, end) {
  return {
    type: span.type,
    surface: value,
    start,
    end,
    score: typeof span.score === 'number' ? span.score : 1,
    source: span.source ?? 'regex',
  };
}

const encoder = new TextEncoder();

// JSON text, as UTF-8, without the brackets or quotes around it: a piece of a JSON string or
// array to be sent between others.
export function jsonInner(value) {
  const bytes = encoder.encode(JSON.stringify(value));
  return bytes.subarray(1, bytes.length - 1);
}
