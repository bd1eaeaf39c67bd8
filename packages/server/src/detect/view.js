// @ts-check
// The text as the rules read it. Editors and web pages write the blanks and dashes between the
// groups of a value as no-break spaces, narrow and thin spaces, no-break hyphens and minus signs,
// and slip invisible characters into it (a soft hyphen, a zero-width space or joiner, a word
// joiner, a direction mark, a byte-order mark). The rules read every such blank as a space and
// every such dash as a hyphen-minus, one character for one, and read past the invisible ones;
// findings are mapped back onto the characters as written, so a value's span covers them all.
// A text without any of them (most texts, all of plain ASCII) is read as it stands.

// Space separators, the hyphen and dash family (not the em dash, which parts sentences), and
// characters that show nothing.
const SPACES = '\\u00a0\\u1680\\u2000-\\u200a\\u202f\\u205f\\u3000';
const DASHES = '\\u2010-\\u2013\\u2212\\ufe63\\uff0d';
const INVISIBLE = '\\u00ad\\u180e\\u200b-\\u200f\\u2060\\ufeff';
const WRITTEN = new RegExp(`[${SPACES}${DASHES}${INVISIBLE}]`);
const SPACE = new RegExp(`[${SPACES}]`);
const SPACE_ALL = new RegExp(SPACE.source, 'g');
const DASH = new RegExp(`[${DASHES}]`);
const DASH_ALL = new RegExp(DASH.source, 'g');
const HIDDEN = new RegExp(`[${INVISIBLE}]`);
const HIDDEN_ALL = new RegExp(HIDDEN.source, 'g');

// `text` as the rules read it and, where characters were left out, where: `removed` holds, for
// each character left out, the position in the read text it stood before (ascending). Null when
// the text reads as it stands. Blanks and dashes are read one character for one, so the
// characters left out are found where they stand in `text`.
export function readView(text) {
  if (!mayHold(text)) return null;
  let read = text;
  if (SPACE.test(read)) read = read.replace(SPACE_ALL, ' ');
  if (DASH.test(read)) read = read.replace(DASH_ALL, '-');
  /** @type {number[]} */
  const removed = [];
  if (HIDDEN.test(read))
    read = read.replace(HIDDEN_ALL, (c, at) => {
      removed.push(at - removed.length);
      return '';
    });
  return { text: read, removed };
}

// Whether `text` may hold any of them. A text of Latin-1 alone, which V8 holds in one byte a
// character and tells from the rest without reading it, can hold only two: those are looked for
// as single characters, many times faster than a pattern reads.
function mayHold(text) {
  if (!BEYOND_LATIN1.test(text)) return text.indexOf('\u00a0') >= 0 || text.indexOf('\u00ad') >= 0;
  return WRITTEN.test(text);
}
const BEYOND_LATIN1 = /[^\u0000-\u00ff]/;

// A short string (a table header) as the rules read it.
export function readString(s) {
  return WRITTEN.test(s) ? s.replace(SPACE_ALL, ' ').replace(DASH_ALL, '-').replace(HIDDEN_ALL, '') : s;
}

// Maps positions in the read text back to the text as written: a finding's start moves past the
// characters left out before it, its end takes those inside it but none after it.
export class ViewMap {
  constructor(removed) {
    this.removed = removed;
  }

  // The written position of the character at read position `at`.
  start(at) {
    return at + this.#before(at + 1);
  }

  // The written end of a finding that ends at read position `at`.
  end(at) {
    return at + this.#before(at);
  }

  // How many characters were left out before read position `at` (those standing before it).
  #before(at) {
    const r = this.removed;
    let lo = 0;
    let hi = r.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (r[mid] < at) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
}
