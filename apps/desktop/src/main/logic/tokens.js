// The token form ⟦TYPE_N⟧ and the one pattern every view uses to find it.

export const TOKEN_RE = /⟦[A-Z0-9_]+⟧/g;

/** Splits a text into plain stretches and tokens, in order. */
export function splitTokens(text) {
  const parts = [];
  let prev = 0;
  for (const m of String(text).matchAll(TOKEN_RE)) {
    if (m.index > prev) parts.push({ kind: "text", value: text.slice(prev, m.index) });
    parts.push({ kind: "token", value: m[0] });
    prev = m.index + m[0].length;
  }
  if (prev < text.length) parts.push({ kind: "text", value: text.slice(prev) });
  return parts;
}

/** The distinct tokens of a text, in order of first appearance. */
export function distinctTokens(text) {
  const seen = new Set();
  for (const m of String(text).matchAll(TOKEN_RE)) seen.add(m[0]);
  return [...seen];
}

/** Per-type counts as "type:n" pairs separated by two spaces. */
export function formatCounts(counts) {
  if (!counts || typeof counts !== "object" || Array.isArray(counts)) return "no entities found";
  const pairs = Object.entries(counts).map(([k, v]) => `${k}:${v}`);
  return pairs.length ? pairs.join("  ") : "no entities found";
}

/** How many token-like strings a restore reply says it left as written (0 when it says nothing). */
export function unrestoredCount(reply) {
  const n = reply?.unrestored;
  return Number.isInteger(n) && n > 0 ? n : 0;
}

/** "1 token-like string was" or "N token-like strings were", for the partial-restore messages. */
export function unrestoredPhrase(n) {
  return n === 1 ? "1 token-like string was" : `${n} token-like strings were`;
}

/**
 * What a restore reply says happened: "nothing" when it put nothing back (the text holds nothing
 * of this mapping: masked under another one, or not at all), "partial" when it left token-like
 * strings as written, else "done". A reply that does not say what it put back counts by what it
 * left.
 */
export function restoreOutcome(reply) {
  if (reply?.restored === 0) return "nothing";
  return unrestoredCount(reply) > 0 ? "partial" : "done";
}

/** The sentence after "Nothing restored…": why, and what was left. */
export function nothingRestoredReason(reply) {
  const left = unrestoredCount(reply);
  const why = "holds nothing from this session's mapping (it was anonymized under another one, or not at all)";
  return left > 0 ? `${why}; ${unrestoredPhrase(left)} left as written` : why;
}
