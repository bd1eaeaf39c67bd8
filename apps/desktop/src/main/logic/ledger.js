// Derives the token → original ledger from the source and the masked text
// alone: masking only substitutes spans, so the literal stretches between
// tokens appear unchanged in both, and what lies between them in the source
// is an original. When that does not hold, every original is unknown rather
// than guessed.
import { TOKEN_RE } from "./tokens.js";

const COUNTER_RE = /_(\d+)⟧$/;

function typeKey(token) {
  return token.replace(COUNTER_RE, "⟧");
}

function counter(token) {
  const m = COUNTER_RE.exec(token);
  return m ? Number(m[1]) : 0;
}

// One collator for every comparison: building one per call is slow.
const collator = new Intl.Collator();

// Sorts rows by token with each token's type key and counter read once, not
// once per comparison, and the locale-aware comparison made only between the
// few distinct types: a long text's ledger holds thousands of rows.
function sortRows(rows) {
  const keyed = rows.map((row) => ({ row, type: typeKey(row.token), n: counter(row.token) }));
  const types = [...new Set(keyed.map((k) => k.type))].sort(collator.compare);
  const rank = new Map(types.map((type, i) => [type, i]));
  return keyed.sort((a, b) => rank.get(a.type) - rank.get(b.type) || a.n - b.n).map((k) => k.row);
}

// Tokens handled between two checks of the clock in a sliced alignment.
const STEP = 1024;

/**
 * The alignment as steps: yields now and then so that a caller can spread a
 * long text's alignment over several tasks; returns the rows.
 */
export function* alignSteps(src, out) {
  src = String(src);
  out = String(out);
  const literals = [];
  const tokens = [];
  let prev = 0;
  for (const m of out.matchAll(TOKEN_RE)) {
    literals.push(out.slice(prev, m.index));
    tokens.push(m[0]);
    prev = m.index + m[0].length;
    if (tokens.length % STEP === 0) yield;
  }
  if (tokens.length === 0) return [];
  literals.push(out.slice(prev));

  const originals = new Array(tokens.length).fill(null);
  let holds = src.startsWith(literals[0]);
  let cursor = literals[0].length;
  for (let i = 0; i < tokens.length && holds; i++) {
    if (i % STEP === STEP - 1) yield;
    const next = literals[i + 1];
    if (i === tokens.length - 1 && next === "") {
      originals[i] = src.slice(cursor);
      break;
    }
    // Two adjacent tokens: nothing says where one original ends.
    if (next === "") {
      holds = false;
      break;
    }
    const at = src.indexOf(next, cursor);
    if (at < 0) {
      holds = false;
      break;
    }
    originals[i] = src.slice(cursor, at);
    cursor = at + next.length;
  }
  yield;

  const rows = new Map();
  tokens.forEach((token, i) => {
    const original = holds && originals[i] ? originals[i] : null;
    const row = rows.get(token);
    if (!row) rows.set(token, { token, original, n: 1 });
    else {
      row.n += 1;
      if (row.original === null && original) row.original = original;
    }
  });
  yield;
  return sortRows([...rows.values()]);
}

export function alignMapping(src, out) {
  const steps = alignSteps(src, out);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

export function ledgerCountLabel(rows) {
  const n = rows.length;
  if (n === 0) return "";
  return n === 1 ? "1 value" : `${n} values`;
}
