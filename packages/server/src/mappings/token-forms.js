// @ts-check
// The shapes in which a token comes back. AI tools rewrite ⟦EMAIL_1⟧ as [EMAIL_1], [[EMAIL_1]],
// ⟦ email_1 ⟧ or a bare EMAIL_1, Markdown escapes its underscores (⟦EMAIL\_1⟧), a blank takes an
// underscore's place (⟦EMAIL 1⟧), or a bracket goes missing (⟦EMAIL_1); every such shape is read
// as the token it names, so that a mapping can restore the ones it issued and recognise the ones
// it never will. What is left of a token's brackets around anything else is token-like text too.

export const TOKEN_OPEN = '\u27E6';
export const TOKEN_CLOSE = '\u27E7';

// How a shape stands in the text, from the surest to the loosest:
const EXACT = 0; // ⟦BODY⟧ exactly, whatever its body
const MARKED = 1; // another shape with a token's own bracket on at least one side
export const SHAPE = 2; // other brackets, or none: a token only if the mapping issues that name
export const STRAY = 3; // a token's bracket around something that names no token, or alone

const BLANKS = '[ \\t\\u00A0]{0,3}';
// A body with a counter: letters, digits and underscores (an underscore may be escaped).
const BODY = '[A-Za-z0-9](?:[A-Za-z0-9_]|\\\\_)*(?:_|\\\\_)[0-9]+';
// The same where a blank may also stand for an underscore: only between a token's own brackets.
const SPACED = '[A-Za-z0-9](?:[A-Za-z0-9_]|\\\\_| (?=[A-Za-z0-9]))*(?:_|\\\\_| )[0-9]+';
// The same with only the last underscore given as a blank: where a bracket is missing, a blank
// further on may as well be the text's own.
const LAST_SPACED = '[A-Za-z0-9](?:[A-Za-z0-9_]|\\\\_)*(?:_|\\\\_| )[0-9]+';
const OPEN = '(?:[\u301A\u3010\uFF3B<]|\\\\?\\[\\[?|\\{\\{?)';
const CLOSE = '(?:[\u301B\u3011\uFF3D>]|\\\\?\\]\\]?|\\}\\}?)';
const GLYPH_OPEN = '\u27E6\u27E6?';
const GLYPH_CLOSE = '\u27E7\u27E7?';
// A bare name, upper case only, so that lower-case words with a number, such as variable names,
// stay text; it starts where a word does.
const BARE = '([A-Z](?<![A-Za-z0-9_\\\\][A-Z])(?:[A-Z0-9_]|\\\\_)*(?:_|\\\\_)[0-9]+)';

// Alternatives, in the order they are tried at one place, with the kind each stands for (a bare
// name is MARKED when a token's closing bracket follows it, SHAPE when nothing does). Each is
// linear in the text: no quantified group contains another quantifier, and the one without an
// opening bracket only starts where a word does.
const ALTERNATIVES = [
  [EXACT, '\u27E6([A-Z0-9_]+)\u27E7'],
  [MARKED, `${GLYPH_OPEN}${BLANKS}(${SPACED})${BLANKS}(?:${GLYPH_CLOSE}|${CLOSE})`],
  [MARKED, `${OPEN}${BLANKS}(${SPACED})${BLANKS}${GLYPH_CLOSE}`],
  [SHAPE, `${OPEN}${BLANKS}(${BODY})${BLANKS}${CLOSE}`],
  [MARKED, `${GLYPH_OPEN}${BLANKS}(${LAST_SPACED})`],
  [null, `${BARE}(?:${BLANKS}(${GLYPH_CLOSE})|(?![A-Za-z0-9_]))`],
  [STRAY, '(\u27E6[^\u27E6\u27E7\\n]{0,64}\u27E7|[\u27E6\u27E7])'],
];
const FORMS = new RegExp(ALTERNATIVES.map(([, pattern]) => pattern).join('|'), 'g');
// The kind of the alternative whose first group is each group number (1-based).
const KINDS = [];
for (const [kind, pattern] of ALTERNATIVES) {
  KINDS.push(kind);
  for (let more = new RegExp(`${pattern}|`).exec('').length - 2; more > 0; more--) KINDS.push(undefined);
}
// Every shape needs a token's bracket or an underscore before a digit; most texts have neither.
const MAYBE = /[\u27E6\u27E7]|_[0-9]/;

const UNDERSCORE = 0x5f;
const DIGIT_0 = 0x30;
const DIGIT_9 = 0x39;

// Where the next token shape may stand in characters [from, to) of a text in shared memory (a
// `SharedText`): the first ⟦ or ⟧, or underscore before a digit, at or after `from`; -1 for none.
// The bytes are searched where they lie by the buffer's own search, several times quicker there
// than a typed array's, and a one-byte text cannot hold a bracket of a token at all.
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
  for (const glyph of [TOKEN_OPEN, TOKEN_CLOSE]) {
    const before = hint < 0 ? part : part.subarray(0, (hint - from) * 2);
    const at = before.indexOf(glyph, 0, 'utf16le');
    if (at >= 0) hint = from + at / 2;
  }
  return hint;
}

// The character index of the next underscore in `part` at or after character `at`.
function nextUnderscore(part, wide, at) {
  if (!wide) return part.indexOf(UNDERSCORE, at);
  const found = part.indexOf('_', at * 2, 'utf16le');
  return found < 0 ? -1 : found / 2;
}

// Calls `visit(start, end, token, kind)` for each token shape in `text`, left to right, with
// the exact token it names (⟦BODY⟧, the body in upper case with underscores; for a stray bracket,
// the text as it stands) and its kind (EXACT, MARKED, SHAPE or STRAY).
export function forEachTokenForm(text, visit) {
  if (!MAYBE.test(text)) return;
  FORMS.lastIndex = 0;
  let m;
  while ((m = FORMS.exec(text)) !== null) {
    let g = 1;
    while (m[g] === undefined) g++;
    const kind = KINDS[g - 1] ?? (m[g + 1] === undefined ? SHAPE : MARKED);
    const token =
      kind === EXACT || kind === STRAY
        ? m[0]
        : `${TOKEN_OPEN}${m[g].replace(/\\_| /g, '_').toUpperCase()}${TOKEN_CLOSE}`;
    visit(m.index, m.index + m[0].length, token, kind);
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
