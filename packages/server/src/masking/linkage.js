// @ts-check
// Linkage of person names within one mapping: "Marta Vidal Roca", "Marta Vidal", "Ms Vidal" and
// "Marta" name one person. Each form keeps a replacement of its own, which restores to exactly
// that form: one token or surrogate stands for one value, so a shared token would bring a
// mention back as the full name ("Mr Ingrid Halvorsen"), or two people of one family back as one.
// What linkage keeps is the likeness: where the full name became a surrogate, a shorter mention
// becomes the matching words of that surrogate ("Ms Vidal" → "Ms Navarro"). A mention links to a
// fuller name it is part of (or a fuller one to a shorter name already held) only when exactly
// one person of the mapping fits: "Marta" stays a person of its own where the mapping holds two
// Martas.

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
    for (const entry of mapping.byType.get(type)?.values() ?? []) addToIndex(index, entry);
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
    if (found && found.replacement !== entry.replacement) return null;
    found = entry;
  }
  return found;
}

// The surrogate of a shorter mention of a person whose full name became a surrogate: each word
// of the mention takes the surrogate's word in the same place ("Ms Vidal" of "Marta Vidal Roca"
// → "Lucía Navarro Ortega" gives "Ms Navarro"), titles and letter case kept. Null when the words
// do not line up.
export function mentionSurrogate(entry, value) {
  const real = entry.value.trim().split(/\s+/);
  const fake = entry.replacement.trim().split(/\s+/);
  if (real.length !== fake.length) return null;
  const byWord = new Map();
  for (let i = 0; i < real.length; i++) {
    const key = bare(real[i]);
    if (!key || HONORIFICS.has(key)) continue;
    byWord.set(key, fake[i]);
  }
  let mapped = 0;
  const out = value.replace(/[\p{L}\p{M}'’-]+/gu, (word) => {
    const key = bare(word);
    if (HONORIFICS.has(key)) return word;
    const f = byWord.get(key);
    if (f === undefined) return word;
    mapped++;
    return caseOf(word, f);
  });
  return mapped > 0 && nameWords(out).every((w) => !nameWords(value).includes(w)) ? out : null;
}

const bare = (w) => w.toLowerCase().replace(/\.$/, '');

function caseOf(model, word) {
  if (model === model.toUpperCase() && model !== model.toLowerCase()) return word.toUpperCase();
  return word;
}
