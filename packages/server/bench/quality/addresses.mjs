// Postal address quality on the address corpora (addresses-dev.mjs, tuned on; addresses-heldout.mjs,
// held out), per language, scored by coverage as genres.mjs scores (an address counts as found
// when findings of its type cover at least half of it), detected as a paste is; then the same
// addresses found alone and with a neighbour (a phone number, an e-mail address, a name, a
// sentence) written right after them on their line, which must be the same.
//
// Usage: node addresses.mjs [--show]   (--show lists the tuned corpus's misses and false findings)
import { detect } from '../../src/detect/index.js';
import { ADDRESSES_DEV } from './addresses-dev.mjs';
import { ADDRESSES_HELDOUT } from './addresses-heldout.mjs';
import { parseAll, rates, scoreGenres } from './genres.mjs';

const paste = (text) => detect(text, { countries: null, mentions: true });
const pct = (x) => (100 * x).toFixed(1).padStart(5);

function table(label, result) {
  console.log(`\n${label}`);
  console.log(`${'lang'.padEnd(6)} addresses    P     R    F1   persons F1   lookalikes masked`);
  const rows = [...result.byLang].sort(([a], [b]) => a.localeCompare(b));
  rows.push(['all', result.total]);
  for (const [lang, s] of rows) {
    const a = rates(s.address);
    console.log(
      `${lang.padEnd(6)} ${String(s.address.gold).padStart(9)} ${pct(a.p)} ${pct(a.r)} ${pct(a.f)}   ${pct(rates(s.person).f)}        ${s.masked}/${s.looks}`,
    );
  }
}

const NEIGHBOURS = [
  ' Telefon 0176 23948571.',
  ' — mail anna.berg@example.org',
  ' (ask for Mr Tom Hardy)',
  ' We open at nine.',
];

// Addresses of the tuned corpus found alone on a line that a neighbour after them loses.
function neighbours(docs) {
  const lost = [];
  for (const doc of docs)
    for (const g of doc.spans) {
      if (g.type !== 'address') continue;
      const value = doc.text.slice(g.start, g.end);
      const alone = paste(value).filter((f) => f.type === 'address');
      if (alone.length === 0) continue;
      for (const n of NEIGHBOURS) {
        const with_ = paste(value + n).filter((f) => f.type === 'address');
        const covered = with_.reduce((k, f) => k + Math.max(0, Math.min(f.end, value.length) - f.start), 0);
        const before = alone.reduce((k, f) => k + f.end - f.start, 0);
        if (covered < before) lost.push(`${JSON.stringify(value)} + ${JSON.stringify(n)}`);
      }
    }
  return lost;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const show = process.argv.includes('--show');
  const dev = parseAll(ADDRESSES_DEV);
  const notes = show ? [] : null;
  table('addresses, tuned on', scoreGenres(dev, paste, { notes }));
  if (notes?.length)
    console.log(
      notes
        .filter((n) => !n.includes(' person '))
        .map((n) => `  ${n}`)
        .join('\n'),
    );
  // The held-out corpus's misses are never listed: reading them would be tuning on them.
  table('addresses, held out', scoreGenres(parseAll(ADDRESSES_HELDOUT), paste));
  const lost = neighbours(dev);
  console.log(`\naddresses that a neighbour after them cuts short: ${lost.length}`);
  if (show) for (const l of lost) console.log(`  ${l}`);
}
