// @ts-check
// The string values of JSON text as the audit reads it: a piece of a history that may begin or
// end inside a line, so nothing is assumed valid. Member names are left out.

// [start, end) of what stands between the quotes of each string value, in order. A quote that
// closes only past the end of its line was read from inside a string cut off before the text
// began; reading starts again on the next line.
export function* stringValues(text) {
  let q = text.indexOf('"');
  while (q >= 0) {
    let close = q;
    do close = text.indexOf('"', close + 1);
    while (close >= 0 && escaped(text, close));
    if (close < 0) return;
    const nl = text.indexOf('\n', q);
    if (nl >= 0 && nl < close) {
      q = text.indexOf('"', nl);
      continue;
    }
    let after = close + 1;
    while (after < text.length && (text[after] === ' ' || text[after] === '\t')) after++;
    if (text[after] !== ':') yield [q + 1, close];
    q = text.indexOf('"', close + 1);
  }
}

function escaped(text, quote) {
  let backslashes = 0;
  for (let i = quote - 1; text.charCodeAt(i) === 0x5c; i--) backslashes++;
  return backslashes % 2 === 1;
}

// What a string literal's content decodes to, with where each of its characters begins in the
// literal (and, last, the literal's length); `at` is null when it holds no escape. Throws on an
// escape that is not JSON's.
export function decodeString(raw) {
  if (!raw.includes('\\')) return { value: raw, at: null };
  const value = JSON.parse(`"${raw}"`);
  const at = new Int32Array(value.length + 1);
  let r = 0;
  for (let v = 0; v < value.length; v++) {
    at[v] = r;
    r += raw.charCodeAt(r) !== 0x5c ? 1 : raw[r + 1] === 'u' ? 6 : 2;
  }
  at[value.length] = raw.length;
  return { value, at };
}
