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

// The same test over characters [from, to) of a text held as its character codes (a typed array
// of one or two bytes a character), without making a string of them.
export function mayHoldTokenForms(units, from, to) {
  const part = units.subarray(from, to);
  if (part.indexOf(TOKEN_OPEN.charCodeAt(0)) >= 0) return true;
  for (let at = part.indexOf(UNDERSCORE); at >= 0 && at + 1 < part.length; at = part.indexOf(UNDERSCORE, at + 1)) {
    if (part[at + 1] >= DIGIT_0 && part[at + 1] <= DIGIT_9) return true;
  }
  return false;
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
