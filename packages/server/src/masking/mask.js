import { KEEP, PSEUDO, decideActions } from './policy.js';

const SURROGATE_ATTEMPTS = 8;

// Masks one text into `mapping`. Returns the masked text, the number of values replaced per
// type, the spans (the values found, with their offsets in `text`) when asked, and whether the
// mapping changed.
//
// `found` is the detector's list of { start, end, type, source, score? } over `text`.
export function maskText({ text, found, mapping, policy, surrogates, rules, includeSpans }) {
  const spans = wellFormed(found, text.length);
  const actions = decideActions(policy, spans, rules);
  const values = spans.map((s) => text.slice(s.start, s.end));
  let textValues = null; // built on the first surrogate only
  let changed = mapping.reserveTokensIn(text);

  const parts = [];
  const counts = {};
  const outSpans = includeSpans ? [] : null;
  let copied = 0;

  for (let i = 0; i < spans.length; i++) {
    const span = spans[i];
    const value = values[i];
    let surface = value;
    // A value equal to one of this mapping's surrogates is masked like any other: it may be a
    // surrogate pasted back from an AI reply, but it may as well be someone's real value, which
    // must neither leave as it is nor be restored into the value behind that surrogate.
    if (actions[i] !== KEEP) {
      let entry = mapping.find(span.type, value);
      if (!entry) {
        let surrogate = null;
        if (actions[i] === PSEUDO) {
          textValues ??= new Set(values);
          surrogate = pickSurrogate(span.type, value, mapping, textValues, surrogates);
        }
        entry = surrogate === null ? mapping.addToken(span.type, value) : mapping.addSurrogate(span.type, value, surrogate);
        changed = true;
      }
      surface = entry.replacement;
      counts[span.type] = (counts[span.type] ?? 0) + 1;
    }
    parts.push(text.slice(copied, span.start), surface);
    if (outSpans) {
      outSpans.push({
        type: span.type,
        surface: value,
        start: span.start,
        end: span.end,
        score: typeof span.score === 'number' ? span.score : 1,
        source: span.source ?? 'regex',
      });
    }
    copied = span.end;
  }
  parts.push(text.slice(copied));
  const result = { text: spans.length ? parts.join('') : text, counts, changed };
  if (outSpans) result.spans = outSpans;
  return result;
}

function pickSurrogate(type, value, mapping, textValues, { makeSurrogate, rng }) {
  for (let attempt = 0; attempt < SURROGATE_ATTEMPTS; attempt++) {
    let candidate;
    try {
      candidate = makeSurrogate(type, value, rng);
    } catch {
      return null;
    }
    if (typeof candidate !== 'string') return null; // no generator for this type: a token
    if (candidate !== value && mapping.surrogateIsFree(candidate, textValues)) return candidate;
  }
  return null;
}

// The detector promises sorted, non-overlapping spans inside the text; a span that breaks the
// promise is skipped rather than allowed to corrupt the output.
function wellFormed(found, length) {
  const spans = [];
  let end = 0;
  for (const s of found) {
    if (!s || typeof s.type !== 'string' || !s.type) continue;
    if (!Number.isInteger(s.start) || !Number.isInteger(s.end)) continue;
    if (s.start < end || s.end <= s.start || s.end > length) continue;
    spans.push(s);
    end = s.end;
  }
  return spans;
}
