// @ts-check
// What redacting a history changes in one piece of its text: the places of the values to mask,
// each with the token it becomes. Nothing else of the text is touched, so a file rewritten
// from these edits differs from the original only where a value was masked.
//
// Values are found by the audit's detectors and by the text detector that /mask runs on the
// pattern tier, so a redacted history holds nothing that either reports (a token shaped like a
// provider's but with a bad checksum, say), persons and postal addresses included: those are
// read from each string value on its own, as the Text panel reads that text pasted into it. The
// history's own tokens (from an earlier redaction) are never found again, and no token standing
// in the file is issued for another value.

import { detect, detectNames } from '../detect/index.js';
import { Mapping, ownCopy } from '../mappings/mapping.js';
import { scanText } from './detect/scan.js';
import { decodeString } from './detect/strings.js';

const TOKEN = /\u27E6[A-Z0-9_]+\u27E7/g;
const MIN_VALUE = 4; // a shorter text holds nothing either detector reports

export class Redactor {
  constructor({ tier = 'fast', countries = null } = {}) {
    this.tier = tier;
    this.countries = countries;
    this.mapping = new Mapping('redaction', Date.now());
    this.masked = 0;
  }

  // Tokens already in the file (a redacted history redacted again) are never issued anew.
  reserve(text) {
    this.mapping.reserveTokensIn(text);
  }

  // Edits [start, end, token] for a JSON text (one JSONL line, or a whole document), in its
  // offsets, in order. Only string values are read, as the texts they decode to, one per line
  // of what the detectors see; member names,
  // numbers and the layout stay. An edit covers whole escape sequences, so the JSON stays
  // valid; a value found across two strings is masked in each.
  jsonEdits(text) {
    const values = [];
    const parts = [];
    let at = 0;
    for (const [start, end] of stringValues(text)) {
      const raw = text.slice(start, end);
      const value = decodeString(raw);
      values.push({ start, from: at, ...value });
      parts.push(value.value);
      at += value.value.length + 1;
    }
    const joined = parts.join('\n');
    if (joined.length < MIN_VALUE) return [];
    // The identifiers of the values read together (a value's label may stand in the value
    // before it); persons and addresses from each value's own words and sentences.
    /** @type {{ start: number, end: number, type: string, source?: string }[]} */
    const detected = detect(joined, { countries: this.countries, names: false });
    for (const v of values) {
      if (v.value.length < MIN_VALUE) continue;
      for (const s of detectNames(v.value, { mentions: true }))
        detected.push({ start: s.start + v.from, end: s.end + v.from, type: s.type });
    }
    const edits = [];
    let k = 0;
    for (const { start, end, token } of this.#found(joined, detected)) {
      while (values[k].from + values[k].value.length <= start) k++;
      for (let j = k; j < values.length && values[j].from < end; j++) {
        const v = values[j];
        const a = Math.max(start, v.from) - v.from;
        const b = Math.min(end, v.from + v.value.length) - v.from;
        if (b > a) edits.push([v.start + (v.at ? v.at[a] : a), v.start + (v.at ? v.at[b] : b), token]);
      }
    }
    return edits;
  }

  // Edits [start, end, token] for a plain text, in its offsets, in order.
  textEdits(text) {
    if (text.length < MIN_VALUE) return [];
    const detected = detect(text, { countries: this.countries, mentions: true });
    return this.#found(text, detected).map(({ start, end, token }) => [start, end, token]);
  }

  // The spans to mask in `text`, each with its token; `detected`: the text detector's findings.
  #found(text, detected) {
    return found(text, detected, this.tier, this.countries).map((span) => {
      const value = text.slice(span.start, span.end);
      const entry = this.mapping.find(span.type, value) ?? this.mapping.addToken(span.type, ownCopy(value));
      this.masked++;
      return { ...span, token: entry.replacement };
    });
  }
}

// Spans of `text` to mask, sorted and apart: every finding of either detector, overlapping
// ones joined (the type of the longest), and none that touches a token.
function found(text, detected, tier, countries) {
  const all = [...scanText(text, { tier, pii: true, countries, spans: detected }), ...detected];
  if (all.length === 0) return all;
  all.sort((a, b) => a.start - b.start || b.end - a.end);
  const tokens = [...text.matchAll(TOKEN)];
  let t = 0;
  const spans = all.filter((s) => {
    while (t < tokens.length && tokens[t].index + tokens[t][0].length <= s.start) t++;
    // The first token that does not end before the span touches it if it starts inside it.
    return !(t < tokens.length && tokens[t].index < s.end);
  });
  const out = [];
  for (const s of spans) {
    const last = out[out.length - 1];
    if (last && s.start < last.end) {
      if (s.end - s.start > last.longest) {
        last.type = s.type;
        last.longest = s.end - s.start;
      }
      last.end = Math.max(last.end, s.end);
    } else out.push({ start: s.start, end: s.end, type: s.type, longest: s.end - s.start });
  }
  return out;
}

// The string values of a JSON text (member names left out), as [start, end) of what stands
// between their quotes. The text is known to be valid JSON.
function stringValues(text) {
  const out = [];
  const n = text.length;
  for (let q = text.indexOf('"'); q >= 0; q = text.indexOf('"', q + 1)) {
    let close = q;
    do close = text.indexOf('"', close + 1);
    while (escaped(text, close));
    let after = close + 1;
    while (after < n && isBlank(text.charCodeAt(after))) after++;
    if (text.charCodeAt(after) !== 0x3a) out.push([q + 1, close]);
    q = close;
  }
  return out;
}

function escaped(text, quote) {
  let backslashes = 0;
  for (let i = quote - 1; text.charCodeAt(i) === 0x5c; i--) backslashes++;
  return backslashes % 2 === 1;
}

const isBlank = (c) => c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d;
