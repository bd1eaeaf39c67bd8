// @ts-check
// The shapes in which a token comes back. AI tools rewrite ⟦EMAIL_1⟧ as [EMAIL_1], [[EMAIL_1]],
// ⟦ email_1 ⟧ or a bare EMAIL_1; every such shape is read as the token it names, so that a
// mapping can restore the ones it issued and recognise the ones it never will.

export const TOKEN_OPEN = '\u27E6';
export const TOKEN_CLOSE = '\u27E7';

// Alternatives, in the order they are tried at one place:
//  1. the exact form, whatever its body;
//  2. any of the brackets below around a body with a counter, in any letter case, with a few
//     blanks inside the brackets;
//  3. a bare upper-case body with a counter, standing on its own (lower-case words with a
//     number, such as variable names, stay text).
// Each alternative is linear in the text: no quantified group contains another quantifier.
const FORMS = new RegExp(
  [
    '\u27E6([A-Z0-9_]+)\u27E7',
    '(?:[\u27E6\u301A\u3010\uFF3B<]|\\[\\[?|\\{\\{?)[ \\t\\u00A0]{0,3}([A-Za-z0-9][A-Za-z0-9_]*_[0-9]+)[ \\t\\u00A0]{0,3}(?:[\u27E7\u301B\u3011\uFF3D>]|\\]\\]?|\\}\\}?)',
    '(?<![A-Za-z0-9_])([A-Z][A-Z0-9_]*_[0-9]+)(?![A-Za-z0-9_])',
  ].join('|'),
  'g',
);
// Every shape but the exact one needs an underscore before a digit; most texts have neither.
const MAYBE = /\u27E6|_[0-9]/;

const UNDERSCORE = 0x5f;
const DIGIT_0 = 0x30;
const DIGIT_9 = 0x39;

// Where the next token shape may stand in characters [from, to) of a text in shared memory (a
// `SharedText`): the first ⟦, or underscore before a digit, at or after `from`; -1 for none.
// The bytes are searched where they lie by the buffer's own search, several times quicker there
// than a typed array's, and a one-byte text cannot hold a ⟦ at all.
export function tokenFormHint({ view, wide, units }, from, to) {
  if (from >= to) return -1;
  const part = wide ? view.subarray(from * 2, to * 2) : view.subarray(from, to);
  let hint = -1;
  for (let at = nextUnderscore(part, wide, 0); at >= 0; at = nextUnderscore(part, wide, at + 1)) {
    const i = from + at;
    const c = i + 1 < to ? units[i + 1] : 0;
    if (c >= DIGIT_0 && c <= DIGIT_9) {
      hint = i;
      break;
    }
  }
  if (!wide) return hint;
  const before = hint < 0 ? part : part.subarray(0, (hint - from) * 2);
  const open = before.indexOf(TOKEN_OPEN, 0, 'utf16le');
  return open < 0 ? hint : from + open / 2;
}

// The character index of the next underscore in `part` at or after character `at`.
function nextUnderscore(part, wide, at) {
  if (!wide) return part.indexOf(UNDERSCORE, at);
  const found = part.indexOf('_', at * 2, 'utf16le');
  return found < 0 ? -1 : found / 2;
}

// Calls `visit(start, end, token, exact)` for each token shape in `text`, left to right, with
// the exact token it names (⟦BODY⟧, the body in upper case) and whether it stands in that form.
export function forEachTokenForm(text, visit) {
  if (!MAYBE.test(text)) return;
  FORMS.lastIndex = 0;
  let m;
  while ((m = FORMS.exec(text)) !== null) {
    const exact = m[1] !== undefined;
    const token = exact ? m[0] : `${TOKEN_OPEN}${(m[2] ?? m[3]).toUpperCase()}${TOKEN_CLOSE}`;
    visit(m.index, m.index + m[0].length, token, exact);
  }
}

// The entity part of a token: ⟦DNI_NIF_12⟧ → DNI_NIF.
export function tokenName(token) {
  return token.slice(1, -1).replace(/_[0-9]+$/, '');
}

// The number of a token: ⟦DNI_NIF_12⟧ → 12; 0 for a token without one.
export function tokenNumber(token) {
  const m = /_([0-9]+)\u27E7$/.exec(token);
  return m ? Number(m[1]) : 0;
}
