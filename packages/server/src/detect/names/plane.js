// @ts-check
// The patterns of names and addresses read letters, marks and digits by their Unicode classes,
// which take in the planes beyond the first (historic scripts, mathematical letters): for a text
// held in two bytes a character, V8 compiles such a class into code for every surrogate pair its
// ranges hold, and at the first text with a character beyond Latin-1 ("€", "’", "東") the pattern
// of every street took seconds and some 40 MB that stayed with the thread, the cue words before a
// name a tenth of a second each. Such a text, with no letter beyond the first plane, is read by
// the same patterns with the classes as ranges of that plane, which find the same there. So is a
// text of Latin-1 alone: V8 builds the classes whole before it leaves out what a text held in one
// byte a character cannot hold, and the street patterns as written took a third of a second to
// make, in the middle of a user's first paste. Only a text with such a letter is read by the
// patterns as written.
let planeChars = null;
const planeZeroClasses = {};

// The ranges of a class within the first plane, written out wherever the class stands; each
// class is read from the plane when first asked for.
export function planeZeroClass(name) {
  let out = planeZeroClasses[name];
  if (out !== undefined) return out;
  // Every character of the plane but the surrogates, in one flat string.
  const code = (i) => (i < 0xd800 ? i : i + 0x800);
  if (planeChars === null) {
    const units = new Uint16Array(0x10000 - 0x800);
    for (let i = 0; i < units.length; i++) units[i] = code(i);
    planeChars = new TextDecoder('utf-16le').decode(units);
  }
  const char = (c) =>
    c < 0x20 || c > 0x7e || c === 0x2d || c === 0x5b || c === 0x5c || c === 0x5d || c === 0x5e
      ? `\\u${c.toString(16).padStart(4, '0')}`
      : String.fromCharCode(c);
  out = '';
  for (const m of planeChars.matchAll(new RegExp(`\\p{${name}}+`, 'gu'))) {
    const a = code(m.index);
    const b = code(m.index + m[0].length - 1);
    out += a === b ? char(a) : `${char(a)}-${char(b)}`;
  }
  return (planeZeroClasses[name] = out);
}

// Astral code points are always surrogate pairs; one that is a letter, a mark or a digit.
const ASTRAL_RE = /[\u{10000}-\u{10FFFF}]/gu;
const ASTRAL_WORD_RE = /^[\p{L}\p{M}\p{N}]$/u;

// Whether `text` is read by the patterns as written rather than with the first plane's ranges.
export function asWritten(text) {
  if (!/[\ud800-\udbff]/.test(text)) return false;
  for (const m of text.matchAll(ASTRAL_RE)) if (ASTRAL_WORD_RE.test(m[0])) return true;
  return false;
}

// Every pattern in two forms, for making them before a text needs them (detect/warm.js), and
// the classes their first-plane forms are written with.
export const PLANE_CLASSES = ['L', 'Lu', 'Ll', 'M', 'N'];
const made = [];

export function twoFormPatterns() {
  return made;
}

// A pattern in two forms, each made on first use: as written, and with its classes as ranges of
// the first plane.
export class TwoForms {
  constructor(source, flags) {
    this.source = source;
    this.flags = flags;
    this.plane = null;
    this.whole = null;
    made.push(this);
  }

  for(written) {
    if (written) return (this.whole ??= new RegExp(this.source, this.flags));
    return (this.plane ??= new RegExp(planeZero(this.source), this.flags));
  }
}

// `source` with each of its classes of letters, marks and digits as the ranges of the first
// plane; the same string for the same source, held once by the patterns made from it.
const planeZeroSources = new Map();

function planeZero(source) {
  let out = planeZeroSources.get(source);
  if (out !== undefined) return out;
  out = '';
  let inClass = false;
  for (let i = 0; i < source.length; i++) {
    const c = source[i];
    if (c === '\\') {
      const m = /^\\p\{(L|Lu|Ll|M|N)\}/.exec(source.slice(i, i + 6));
      if (m) {
        out += inClass ? planeZeroClass(m[1]) : `[${planeZeroClass(m[1])}]`;
        i += m[0].length - 1;
      } else {
        out += source.slice(i, i + 2);
        i++;
      }
      continue;
    }
    if (c === '[') inClass = true;
    else if (c === ']') inClass = false;
    out += c;
  }
  planeZeroSources.set(source, out);
  return out;
}
