// The person pass read two ways on the same texts, which must find the same: the service's way,
// with its speed shortcuts (words judged from a shared record, lone words turned down before
// their context is read, line starts and delimiters remembered between runs, patterns tried
// only where a cheap look says they can match), and the plain way, which reads every candidate
// in full. The texts are every corpus of this folder, each whole, line by line, two lines at a
// time and altered the ways pastes are (capitals, lower case, blanks for punctuation, lines run
// together), with and without later mentions and a table's header above.
//
// Usage: node differential.mjs [--cases N] [--against DIR]
//   --against DIR: compare with the person pass of another checkout's src/ instead of the plain
//   way (a change meant to find the same, before and after).
import { buildCorpus } from './corpus.mjs';
import { buildGenerated } from './generated.mjs';
import { GENRES_DEV } from './genres-dev.mjs';
import { GENRES_HELDOUT } from './genres-heldout.mjs';
import { HELDOUT } from './heldout.mjs';
import { parse } from './names.mjs';
import { TEXTS } from './texts.mjs';
import { makeRng } from './values.mjs';

const ALTER = [
  (t) => t,
  (t) => t.toUpperCase(),
  (t) => t.toLowerCase(),
  (t) => t.replace(/[,:;.]/g, ' '),
  (t) => t.replace(/\n/g, ' '),
  (t) => t.replace(/ /g, '\u00a0'),
  (t) => t.replace(/\n/g, '\n\n'),
];
const ABOVE = [null, { ',': 'name,city', ';': 'Nombre;Ciudad', '\t': 'id\tcustomer', '|': ' city | note ' }];

// The texts, in a fixed order; `most` of them, spread evenly over the whole set.
export function differentialCases(most = Infinity) {
  const docs = [
    ...TEXTS.map((d) => parse(d).text),
    ...HELDOUT.map((d) => parse(d).text),
    ...GENRES_DEV.map((d) => parse(d).text),
    ...GENRES_HELDOUT.map((d) => parse(d).text),
    ...buildGenerated().map((d) => d.text),
    ...[1, 2, 3].flatMap((seed) => buildCorpus(seed).map((d) => d.text)),
  ];
  const rng = makeRng(20240613);
  const cases = [];
  for (const doc of docs) {
    const lines = doc.split('\n');
    const texts = [doc, ...lines.filter((l) => /\p{Lu}/u.test(l))];
    for (let i = 0; i + 1 < lines.length; i += 2) texts.push(`${lines[i]}\n${lines[i + 1]}`);
    for (const text of texts) {
      const alter = ALTER[Math.floor(rng() * ALTER.length)];
      cases.push({ text, mentions: rng() < 0.5, above: null });
      cases.push({ text: alter(text), mentions: rng() < 0.5, above: ABOVE[Math.floor(rng() * ABOVE.length)] });
    }
  }
  if (cases.length <= most) return cases;
  const step = cases.length / most;
  return Array.from({ length: most }, (_, i) => cases[Math.floor(i * step)]);
}

// The cases on which `a` and `b` (each `(text, options) => findings`) disagree.
export function disagreements(cases, a, b) {
  const out = [];
  for (const c of cases) {
    const options = { mentions: c.mentions, above: c.above };
    const x = JSON.stringify(a(c.text, options));
    const y = JSON.stringify(b(c.text, options));
    if (x !== y) out.push({ ...c, a: x, b: y });
  }
  return out;
}

async function main() {
  const { scanPeople } = await import('../../src/detect/names/people.js');
  const arg = (name) => {
    const i = process.argv.indexOf(name);
    return i > 0 ? process.argv[i + 1] : undefined;
  };
  const cases = differentialCases(Number(arg('--cases') ?? Infinity));
  const fast = (text, o) => {
    const out = [];
    scanPeople(text, out, o);
    return out;
  };
  let other;
  const against = arg('--against');
  if (against) {
    const { scanPeople: theirs } = await import(`${against}/src/detect/names/people.js`);
    other = (text, o) => {
      const out = [];
      theirs(text, out, o);
      return out;
    };
  } else
    other = (text, o) => {
      const out = [];
      scanPeople(text, out, { ...o, plain: true });
      return out;
    };
  const t0 = performance.now();
  const diff = disagreements(cases, fast, other);
  console.log(
    `${cases.length} texts, ${diff.length} found differently (${against ? `against ${against}` : 'shortcuts against the plain way'}), ${Math.round(performance.now() - t0)} ms`,
  );
  for (const d of diff.slice(0, 10)) console.log(JSON.stringify(d.text.slice(0, 300)), '\n  ', d.a, '\n  ', d.b);
  process.exitCode = diff.length ? 1 : 0;
}

if (import.meta.url === `file://${process.argv[1]}`) await main();
