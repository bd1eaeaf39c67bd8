// @ts-check
// The reader of the person pass: where a capitalised word may begin, the run of capitalised
// words (with the particles between them) that may hold a name, what one word tells on its own,
// and where the line around a place starts and ends. What stands around a run is read by
// evidence.js; what makes a person, by decide.js.

import { GREETINGS, JOB_TITLES, NEVER, ORG_WORDS, STREET_WORDS, TITLES } from './cues.js';
import { CALENDAR, COMMON, FAMILY, GIVEN, JOB, PLACE, fold } from './lexicon.js';

// Where a capitalised word may begin: the capitals of the Latin script (with lower-case letters
// of its extended blocks, which WORD then turns down), found without a Unicode class, several
// times cheaper over a long text. The rest of the word is read by WORD.
export const CAP = /[A-ZÀ-ÖØ-Þ\u0100-\u024F\u1E00-\u1EFF]/g;
// A word: a capital, then letters, inner apostrophes and hyphens ("O'Brien", "Jean-Luc",
// "Sig.ra"); the dot of an initial or an abbreviation is taken only where it belongs to it.
const WORD = /\p{Lu}(?:[\p{Ll}\p{Lu}\p{M}]|['’](?=\p{L})|-(?=\p{L}))*(?:\.(?:ra|na|ssa|ª)(?![\p{L}]))?/uy;

// The word WORD reads at `pos`, or null. The fast way reads a word of ASCII letters that ends
// before an ASCII character that cannot go on it (an apostrophe, a hyphen or a dot can) without
// the pattern.
function wordAt(text, pos, fast) {
  const first = text.charCodeAt(pos);
  if (fast && first >= 65 && first <= 90) {
    let k = pos + 1;
    let c = text.charCodeAt(k);
    while ((c >= 97 && c <= 122) || (c >= 65 && c <= 90)) c = text.charCodeAt(++k);
    if (!(c >= 128) && c !== 39 && c !== 45 && c !== 46) return text.slice(pos, k);
  }
  WORD.lastIndex = pos;
  const w = WORD.exec(text);
  return w === null ? null : w[0];
}

// Particles between the words of a name ("de la", "van der", "d'", "dell'").
const PARTICLE =
  /(?:(?:de|del|della|delle|dei|degli|di|da|das|do|dos|du|des|la|las|le|los|lo|y|i|e|van|von|der|den|ter|ten|te|zu|zum|zur|bin|ibn|bint|al|el|abu|ben)\s|(?:d|dell|l)['’])+(?=\p{Lu})/uy;
const NICKNAME = / (["“'‘](\p{Lu}[\p{Ll}\p{M}'’-]+)["”'’])(?: (?=\p{Lu})|(?=[ \t]*(?:\n|$)))/uy;
const LOWER = /\p{Ll}/u;
export const UPPER = /\p{Lu}/u;

export function isWordChar(c) {
  return (
    (c >= 48 && c <= 57) ||
    (c >= 65 && c <= 90) ||
    (c >= 97 && c <= 122) ||
    c === 95 ||
    (c > 127 && /[\p{L}\p{N}\p{M}]/u.test(String.fromCharCode(c)))
  );
}

// A capital glued to these is inside something else: a path, an address, a code identifier.
export function gluedBefore(c) {
  return isWordChar(c) || c === 64 || c === 47 || c === 92 || c === 46 || c === 35 || c === 36 || c === 61;
}
function gluedAfter(c) {
  return (c >= 48 && c <= 57) || c === 95 || c === 64 || c === 47 || c === 92 || c === 40 || c === 61;
}

/**
 * @typedef {{ start: number, end: number, raw: string, particleAfter?: string, nickname?: boolean, info?: WordInfo }} Token
 * @typedef {ReturnType<typeof wordInfo>} WordInfo
 * @typedef {{ start: number, end: number, tokens: Token[] }} Run
 */

// The run of capitalised words (and particles between them) from `start`: no words where one of
// them is glued to what follows it (a path, a domain, a file name).
/** @returns {Run} */
export function readRun(text, start, fast) {
  /** @type {Token[]} */
  const tokens = [];
  let pos = start;
  let end = start;
  let bad = false;
  for (;;) {
    let raw = wordAt(text, pos, fast);
    if (raw === null) break;
    let wEnd = pos + raw.length;
    // The dot after a single letter or a title belongs to it ("K.", "Dr.", "Sra."); a letter and a
    // dot glued to what follows are part of an abbreviation ("S.p.A.", "e.g."), which ends the run
    // before them: no value is cut inside a word.
    if (text[wEnd] === '.' && raw.length === 1 && /\p{Ll}/u.test(text[wEnd + 1] ?? '')) break;
    if (text[wEnd] === '.' && (raw.length === 1 || TITLES.has(fold(raw)))) {
      raw += '.';
      wEnd++;
      // "J.R.R." and "A.B."
      while (/\p{Lu}/u.test(text[wEnd] ?? '') && text[wEnd + 1] === '.') {
        raw += text.slice(wEnd, wEnd + 2);
        wEnd += 2;
      }
    }
    // A word cut at the end of a line by a hyphen goes on on the next ("Feld-⏎mann").
    if (text[wEnd] === '-' && text[wEnd + 1] === '\n' && /\p{Ll}/u.test(text[wEnd + 2] ?? '')) {
      let k = wEnd + 2;
      while (k < text.length && /[\p{Ll}\p{M}]/u.test(text[k])) k++;
      raw += text.slice(wEnd + 2, k);
      wEnd = k;
    }
    const after = text.charCodeAt(wEnd);
    if (wEnd < text.length && gluedAfter(after)) bad = true;
    if (text[wEnd] === '.' && /[\p{L}\d]/u.test(text[wEnd + 1] ?? '')) bad = true; // a domain, a file name
    tokens.push({ start: pos, end: wEnd, raw });
    end = wEnd;
    // What joins the next word: one blank (or a non-breaking one), perhaps with particles, or a
    // nickname in quotes between two words of the name ("Bartholomew "Bart" Quigley").
    const sp = text[wEnd];
    if (sp !== ' ' && sp !== '\u00a0') break;
    NICKNAME.lastIndex = wEnd;
    const nick = NICKNAME.exec(text);
    if (nick !== null) {
      const at = wEnd + 1;
      tokens.push({ start: at, end: at + nick[1].length, raw: nick[2], nickname: true });
      end = at + nick[1].length;
      if (text[end] !== ' ') break;
      pos = end + 1;
      continue;
    }
    const next = wEnd + 1;
    if (next < text.length && UPPER.test(text[next])) {
      pos = next;
      continue;
    }
    PARTICLE.lastIndex = next;
    const p = PARTICLE.exec(text);
    if (p) {
      pos = next + p[0].length;
      tokens[tokens.length - 1].particleAfter = text.slice(next, pos);
      continue;
    }
    break;
  }
  return { start, end, tokens: bad ? [] : tokens };
}

// What one word tells on its own, from its shape and the lists it is in.
export function wordInfo(raw, lex) {
  let w = raw;
  if (w.endsWith("'s") || w.endsWith('’s')) w = w.slice(0, -2);
  const dot = w.endsWith('.');
  const bare = dot ? w.slice(0, -1) : w;
  const f = fold(bare);
  const initial = bare.length === 1 || /^\p{Lu}\.(?:\p{Lu}\.?)*$/u.test(w);
  const upper = bare.length > 1 && !LOWER.test(bare);
  // Capitals inside a word that is not all capitals: a code identifier or a brand
  // ("MartaVidal", "iPhone", "McDonald" aside).
  let camel = false;
  if (!upper && bare.length > 2) {
    for (let i = 1; i < bare.length; i++) {
      const ch = bare[i];
      if (
        UPPER.test(ch) &&
        LOWER.test(bare[i - 1]) &&
        bare[i - 1] !== "'" &&
        !/^(?:mc|mac|o'|d'|di|de|la|le|van|von)$/i.test(bare.slice(0, i))
      )
        camel = true;
    }
  }
  const kinds = lex.of(f);
  const given = (kinds & GIVEN) !== 0;
  const family = (kinds & FAMILY) !== 0;
  const common = (kinds & COMMON) !== 0 || NEVER.has(f);
  const place = (kinds & PLACE) !== 0;
  const calendar = (kinds & CALENDAR) !== 0;
  const job = (kinds & JOB) !== 0 || JOB_TITLES.has(f);
  const named = given || family;
  return {
    f,
    raw,
    length: w.length,
    initial,
    upper,
    camel,
    given,
    family,
    named,
    common,
    place,
    calendar,
    title: TITLES.has(f) || TITLES.has(fold(w)),
    greeting: GREETINGS.has(f),
    org: ORG_WORDS.has(f),
    street: STREET_WORDS.has(f),
    job,
    never: NEVER.has(f) && !(dot && bare.length === 1),
    particle: false,
    // Reads as a name on its own words: not an ordinary word (unless it is a name too), not a
    // place, month or weekday.
    nameLike:
      !initial && !camel && (named ? !NEVER.has(f) && !(place && !given) : !common && !place && !calendar && !job),
    // A name on its own, even alone: in a list of names and in no list of ordinary words.
    strong: named && !common && !place && !calendar,
  };
}

// What one word tells, kept for the words met most: a text repeats its words. The record is
// shared; a judgement that changes it works on a copy.
const seenWords = new Map();
const SEEN_MOST = 20000;

export function sharedInfo(raw, lex) {
  let info = seenWords.get(raw);
  if (info === undefined) {
    info = wordInfo(raw, lex);
    if (seenWords.size >= SEEN_MOST) seenWords.clear();
    seenWords.set(raw, info);
  }
  return info;
}

// The start and end of the line around `i`, looked for no further than LINE_REACH away: a text
// of one endless line must not be searched from end to end for every word of it.
export const LINE_REACH = 400;
export function lineStartOf(text, i) {
  const stop = Math.max(0, i - LINE_REACH);
  for (let k = i - 1; k >= stop; k--) if (text.charCodeAt(k) === 10) return k + 1;
  return stop;
}
export function lineEndOf(text, i, reach = LINE_REACH) {
  const stop = Math.min(text.length, i + reach);
  for (let k = i; k < stop; k++) if (text.charCodeAt(k) === 10) return k;
  return stop;
}

// Whether a word at `i` begins a sentence: nothing but quotes, bullets and blanks between it and
// the start of its line or the end of the sentence before.
export function sentenceStart(text, i, lineStart) {
  const stop = Math.max(lineStart, i - 64);
  for (let k = i - 1; k >= stop; k--) {
    const c = text[k];
    if (c === ' ' || c === '\t' || c === '"' || c === '“' || c === '«' || c === '(' || c === '¿' || c === '¡') continue;
    if (c === '-' || c === '*' || c === '•' || c === '>' || c === '–' || c === '—') continue;
    return c === '.' || c === '!' || c === '?' || c === ':' || c === ';' || c === '…' || /\d/.test(c);
  }
  return true;
}

// Whether `text` holds nothing but blanks from `from` to `to`, as trimming it would find.
export function blankBetween(text, from, to) {
  for (let k = from; k < to; k++) {
    const c = text.charCodeAt(k);
    if (c === 32 || (c >= 9 && c <= 13)) continue;
    if (c < 128 || !/\s/.test(text[k])) return false;
  }
  return true;
}
