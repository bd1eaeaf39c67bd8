// Person and address quality: precision, recall and F1 per type, and the share of marked
// lookalikes masked, on three corpora: the hand-written texts the rules were tuned on, the
// held-out texts they were not, and a generated corpus of forms, CSVs and letters; then, per
// language, on the genre corpora (one tuned on, one held out: see genres.mjs). Detection
// runs as the service runs it on a paste (later mentions of a name found in full included).
// Also checks that the structured identifier types score the same with the name and address
// rules on as off, on the main generated corpus.
//
// Usage: node names.mjs [--show]   (--show lists the misses and false findings, held-out aside)

import { detect } from '../../src/detect/index.js';
import { buildCorpus } from './corpus.mjs';
import { buildGenerated } from './generated.mjs';
import { GENRES_DEV } from './genres-dev.mjs';
import { GENRES_HELDOUT } from './genres-heldout.mjs';
import { parseAll, printGenres, scoreGenres } from './genres.mjs';
import { HELDOUT } from './heldout.mjs';
import { TEXTS } from './texts.mjs';

const TYPES = ['person', 'address'];
const MARK = /\{([PAL]):([^{}]*)\}/g;
const TYPE_OF = { P: 'person', A: 'address' };

// A hand-written text with its markup taken out.
export function parse({ text: marked, lang, kind }) {
  let text = '';
  const spans = [];
  const lookalikes = [];
  let k = 0;
  for (const m of marked.matchAll(MARK)) {
    text += marked.slice(k, m.index);
    k = m.index + m[0].length;
    const at = { start: text.length, end: text.length + m[2].length };
    if (m[1] === 'L') lookalikes.push({ ...at, kind: 'capitalised' });
    else spans.push({ ...at, type: TYPE_OF[m[1]] });
    text += m[2];
  }
  text += marked.slice(k);
  return { lang, kind, text, spans, lookalikes };
}

const overlaps = (a, b) => a.start < b.end && b.start < a.end;

// Overlap scoring: a labelled value counts as found when a finding of its type covers any of
// it; a finding counts as right when it covers any labelled value of its type (a title before
// a name, one finding over two lines of one address). Precision is over findings, recall over
// labelled values.
export function score(docs, predict, show = false) {
  const per = Object.fromEntries(TYPES.map((t) => [t, { tp: 0, fp: 0, fn: 0, right: 0, found: 0 }]));
  let looks = 0;
  let masked = 0;
  const notes = [];
  for (const doc of docs) {
    const pred = predict(doc.text).filter((p) => TYPES.includes(p.type));
    for (const g of doc.spans) {
      if (pred.some((p) => p.type === g.type && overlaps(p, g))) per[g.type].tp++;
      else {
        per[g.type].fn++;
        if (show) notes.push(`miss ${g.type}: [${doc.text.slice(g.start, g.end)}] in ${context(doc.text, g)}`);
      }
    }
    for (const p of pred) {
      per[p.type].found++;
      if (doc.spans.some((g) => g.type === p.type && overlaps(g, p))) per[p.type].right++;
      else {
        per[p.type].fp++;
        if (show) notes.push(`false ${p.type}: [${doc.text.slice(p.start, p.end)}] in ${context(doc.text, p)}`);
      }
    }
    for (const l of doc.lookalikes) {
      looks++;
      if (pred.some((p) => overlaps(p, l))) {
        masked++;
        if (show) notes.push(`lookalike masked: [${doc.text.slice(l.start, l.end)}] in ${context(doc.text, l)}`);
      }
    }
  }
  return { per, looks, masked, notes };
}

function context(text, s) {
  return JSON.stringify(text.slice(Math.max(0, s.start - 30), s.end + 20));
}

export function f1(s) {
  const p = s.found !== undefined ? (s.found ? s.right / s.found : 1) : s.tp + s.fp ? s.tp / (s.tp + s.fp) : 1;
  const r = s.tp + s.fn ? s.tp / (s.tp + s.fn) : 1;
  return { p, r, f: p + r ? (2 * p * r) / (p + r) : 0 };
}

const pct = (x) => (100 * x).toFixed(1).padStart(5);
const paste = (text) => detect(text, { countries: null, mentions: true });

export function report(show = false) {
  const corpora = [
    ['tuned (hand-written)', TEXTS.map(parse)],
    ['held-out (hand-written)', HELDOUT.map(parse)],
    ['generated forms, CSVs, letters', buildGenerated()],
  ];
  console.log('\nnames and addresses (no model)');
  console.log(`${'corpus'.padEnd(32)} ${'type'.padEnd(8)}    n     P     R    F1   lookalikes masked`);
  for (const [label, docs] of corpora) {
    // The held-out texts' misses are never listed: reading them would be tuning on them.
    const r = score(docs, paste, show && !label.startsWith('held-out'));
    for (const t of TYPES) {
      const s = r.per[t];
      const a = f1(s);
      const looks = t === 'person' && r.looks ? `${r.masked}/${r.looks} (${pct(r.masked / r.looks).trim()} %)` : '';
      console.log(
        `${label.padEnd(32)} ${t.padEnd(8)} ${String(s.tp + s.fn).padStart(4)} ${pct(a.p)} ${pct(a.r)} ${pct(a.f)}   ${looks}`,
      );
    }
    if (show && r.notes.length) console.log(r.notes.map((n) => `  ${n}`).join('\n'));
  }
  // The genre corpora, scored by coverage per language; the held-out one's misses never listed.
  const notes = show ? [] : null;
  printGenres('genres, tuned on', scoreGenres(parseAll(GENRES_DEV), paste, { notes }));
  if (notes?.length) console.log(notes.map((n) => `  ${n}`).join('\n'));
  printGenres('genres, held out', scoreGenres(parseAll(GENRES_HELDOUT), paste));
  structuredUnchanged();
}

// The F1 of each structured identifier type with the name and address rules off and on.
function structuredUnchanged() {
  const docs = buildCorpus();
  const types = new Set(docs.flatMap((d) => d.spans.map((s) => s.type)));
  const run = (names) => {
    const per = {};
    for (const t of types) per[t] = { tp: 0, fp: 0, fn: 0 };
    for (const doc of docs) {
      const pred = detect(doc.text, { countries: null, names }).filter((p) => types.has(p.type));
      const used = new Set();
      for (const g of doc.spans) {
        const hit = pred.findIndex((p, i) => !used.has(i) && p.type === g.type && overlaps(p, g));
        if (hit >= 0) {
          used.add(hit);
          per[g.type].tp++;
        } else per[g.type].fn++;
      }
      pred.forEach((p, i) => used.has(i) || per[p.type].fp++);
    }
    return per;
  };
  const off = run(false);
  const on = run(true);
  const changed = [...types].filter((t) => f1(off[t]).f.toFixed(4) !== f1(on[t]).f.toFixed(4));
  console.log(
    `\nstructured identifiers, ${types.size} types: F1 with names and addresses on equals off for ${types.size - changed.length}` +
      (changed.length
        ? `; changed: ${changed.map((t) => `${t} ${pct(f1(off[t]).f).trim()} -> ${pct(f1(on[t]).f).trim()}`).join(', ')}`
        : ' (all)'),
  );
}

if (import.meta.url === `file://${process.argv[1]}`) report(process.argv.includes('--show'));
