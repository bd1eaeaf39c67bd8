// Linkage of person names within one mapping: "Marta Vidal Roca", "Marta Vidal" and "Ms Vidal"
// are one person and get one token. A shorter mention links to a fuller name it is part of (or
// a fuller one to a shorter name already held) when they share a family name, never on a given
// name alone, and only when exactly one person of the mapping fits.

import { ALIAS } from '../mappings/mapping.js';

const LINKED_TYPES = new Set(['person']);
const HONORIFICS = new Set([
  'mr',
  'mrs',
  'ms',
  'miss',
  'mx',
  'dr',
  'prof',
  'sir',
  'dame',
  'sr',
  'sra',
  'srta',
  'don',
  'dona',
  'doña',
  'dña',
  'd',
  'm',
  'mme',
  'mlle',
  'herr',
  'frau',
  'hr',
  'fr',
  'sig',
  'sigra',
  'signor',
  'signora',
  'bay',
  'bayan',
]);

// The words of a name, case-folded, without honorifics or punctuation.
export function nameWords(value) {
  const words = value
    .toLowerCase()
    .split(/[^\p{L}\p{M}'’-]+/u)
    .filter(Boolean);
  return words.filter((w) => !HONORIFICS.has(w.replace(/\.$/, '')));
}

// Per mapping: word -> the person entries whose name holds it. Built from the mapping on first
// use, then told of each new entry as it is made.
const indexes = new WeakMap();

function addToIndex(index, entry) {
  const words = nameWords(entry.value);
  index.words.set(entry, words);
  for (const w of words) {
    let list = index.byWord.get(w);
    if (!list) index.byWord.set(w, (list = new Set()));
    list.add(entry);
  }
}

function indexOf(mapping) {
  let index = indexes.get(mapping);
  // A mapping taken back to what its store holds (a mask refused) may have lost indexed entries.
  if (index?.generation === mapping.generation) return index;
  index = { byWord: new Map(), words: new Map(), generation: mapping.generation };
  for (const type of LINKED_TYPES) {
    for (const entry of mapping.byType.get(type)?.values() ?? []) if (entry.kind !== ALIAS) addToIndex(index, entry);
  }
  indexes.set(mapping, index);
  return index;
}

export function noteLinkable(mapping, entry) {
  const index = indexes.get(mapping);
  if (index?.generation === mapping.generation && LINKED_TYPES.has(entry.type)) addToIndex(index, entry);
}

const within = (small, large) => small.every((w) => large.includes(w));

// The one entry of the mapping that `value` names too, or null.
export function linkedEntry(mapping, type, value) {
  if (!LINKED_TYPES.has(type)) return null;
  const words = nameWords(value);
  if (words.length === 0) return null;
  const index = indexOf(mapping);
  const candidates = new Set();
  for (const w of words) for (const e of index.byWord.get(w) ?? []) if (e.type === type) candidates.add(e);
  let found = null;
  for (const entry of candidates) {
    const other = index.words.get(entry);
    const [small, large] = words.length <= other.length ? [words, other] : [other, words];
    if (!within(small, large)) continue;
    // A given name alone is no link: it must hold a word past the fuller name's first.
    if (!small.some((w) => large.indexOf(w) > 0)) continue;
    if (found && found.replacement !== entry.replacement) return null;
    found = entry;
  }
  return found;
}
