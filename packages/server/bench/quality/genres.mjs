// Scores persons and addresses on the genre corpora (genres-dev.mjs, genres-heldout.mjs), per
// language and in total, by coverage rather than by any overlap: a labelled value counts as found
// when findings of its type cover at least half of its characters, and a finding as right when
// labelled values of its type cover at least half of its own; an address is thus found from its
// street through its town whether one finding or one a line holds it. A person is found exactly
// when the findings over it start and end where it does (no title or verb taken in, nothing
// left out). Lookalikes count as masked when any finding touches them.
import { parse } from './names.mjs';

export const TYPES = ['person', 'address'];

function covered(span, spans) {
  let n = 0;
  for (const s of spans) {
    const a = Math.max(span.start, s.start);
    const b = Math.min(span.end, s.end);
    if (a < b) n += b - a;
  }
  return n;
}

const blank = () => ({ gold: 0, found: 0, pred: 0, right: 0, exact: 0 });

// `docs`: parsed documents ({ lang, text, spans, lookalikes }); `predict`: text -> findings.
export function scoreGenres(docs, predict, { notes = null } = {}) {
  const byLang = new Map();
  const total = { person: blank(), address: blank(), looks: 0, masked: 0 };
  for (const doc of docs) {
    if (!byLang.has(doc.lang)) byLang.set(doc.lang, { person: blank(), address: blank(), looks: 0, masked: 0 });
    const lang = byLang.get(doc.lang);
    const pred = predict(doc.text);
    for (const type of TYPES) {
      const gold = doc.spans.filter((s) => s.type === type);
      const mine = pred.filter((p) => p.type === type);
      for (const s of [lang[type], total[type]]) {
        s.gold += gold.length;
        s.pred += mine.length;
      }
      for (const g of gold) {
        const hit = 2 * covered(g, mine) >= g.end - g.start;
        const over = mine.filter((p) => p.start < g.end && g.start < p.end);
        const exact =
          over.length > 0 &&
          Math.min(...over.map((p) => p.start)) === g.start &&
          Math.max(...over.map((p) => p.end)) === g.end;
        for (const s of [lang[type], total[type]]) {
          if (hit) s.found++;
          if (exact) s.exact++;
        }
        if (!hit) notes?.push(`miss ${type} [${doc.text.slice(g.start, g.end)}] in ${around(doc.text, g)}`);
        else if (!exact && type === 'person')
          notes?.push(
            `inexact person [${doc.text.slice(g.start, g.end)}] as ${over.map((p) => `[${doc.text.slice(p.start, p.end)}]`).join(' ')}`,
          );
      }
      for (const p of mine) {
        const right = 2 * covered(p, gold) >= p.end - p.start;
        for (const s of [lang[type], total[type]]) if (right) s.right++;
        if (!right) notes?.push(`false ${type} [${doc.text.slice(p.start, p.end)}] in ${around(doc.text, p)}`);
      }
    }
    for (const l of doc.lookalikes) {
      const hit = pred.some((p) => TYPES.includes(p.type) && p.start < l.end && l.start < p.end);
      for (const s of [lang, total]) {
        s.looks++;
        if (hit) s.masked++;
      }
      if (hit) notes?.push(`lookalike masked [${doc.text.slice(l.start, l.end)}] in ${around(doc.text, l)}`);
    }
  }
  return { byLang, total };
}

function around(text, s) {
  return JSON.stringify(text.slice(Math.max(0, s.start - 30), s.end + 20));
}

// Precision, recall and F1 of one type's counts; `exact`: F1 of exact persons.
export function rates(s) {
  const p = s.pred ? s.right / s.pred : 1;
  const r = s.gold ? s.found / s.gold : 1;
  const f = p + r ? (2 * p * r) / (p + r) : 0;
  const exact = s.gold + s.pred ? (2 * s.exact) / (s.gold + s.pred) : 1;
  return { p, r, f, exact };
}

export const parseAll = (docs) => docs.map(parse);

const pct = (x) => (100 * x).toFixed(1).padStart(5);

// One table: a row per language and the total.
export function printGenres(label, result) {
  console.log(`\n${label}`);
  console.log(
    `${'lang'.padEnd(6)} ${'persons'.padEnd(4)}    P     R    F1 exact  ${'addresses'.padEnd(4)}   P     R    F1   lookalikes masked`,
  );
  const rows = [...result.byLang].sort(([a], [b]) => a.localeCompare(b));
  rows.push(['all', result.total]);
  for (const [lang, s] of rows) {
    const p = rates(s.person);
    const a = rates(s.address);
    console.log(
      `${lang.padEnd(6)} ${String(s.person.gold).padStart(7)} ${pct(p.p)} ${pct(p.r)} ${pct(p.f)} ${pct(p.exact)}  ${String(s.address.gold).padStart(9)} ${pct(a.p)} ${pct(a.r)} ${pct(a.f)}   ${s.masked}/${s.looks} (${pct(s.looks ? s.masked / s.looks : 0).trim()} %)`,
    );
  }
}
