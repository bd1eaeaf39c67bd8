// What the name and address rules reach on this folder's corpora, per corpus and language, scored
// by coverage (genres.mjs): the figures the suite holds them to (FLOORS in test/names.test.js), so
// a change that finds less, or masks more that must stay, fails there. `node floors.mjs` prints
// today's figures in that table's form: each row [persons P, persons R, addresses P, addresses R,
// lookalikes masked], in per cent, the first four rounded down and the last up.
import { detect } from '../../src/detect/index.js';
import { ADDRESSES_DEV } from './addresses-dev.mjs';
import { ADDRESSES_HELDOUT } from './addresses-heldout.mjs';
import { buildGenerated } from './generated.mjs';
import { GENRES_DEV } from './genres-dev.mjs';
import { GENRES_HELDOUT } from './genres-heldout.mjs';
import { parseAll, rates, scoreGenres } from './genres.mjs';
import { HELDOUT } from './heldout.mjs';
import { TEXTS } from './texts.mjs';

const paste = (text) => detect(text, { countries: null, mentions: true });

export function measureFloors() {
  const corpora = {
    tuned: parseAll(TEXTS),
    'held-out': parseAll(HELDOUT),
    generated: buildGenerated(),
    'genres-dev': parseAll(GENRES_DEV),
    'genres-held-out': parseAll(GENRES_HELDOUT),
    'addresses-dev': parseAll(ADDRESSES_DEV),
    'addresses-held-out': parseAll(ADDRESSES_HELDOUT),
  };
  const down = (x) => Math.floor(1000 * x + 1e-9) / 10;
  const up = (x) => Math.ceil(1000 * x - 1e-9) / 10;
  const out = {};
  for (const [name, docs] of Object.entries(corpora)) {
    const { byLang } = scoreGenres(docs, paste);
    out[name] = {};
    for (const [lang, s] of [...byLang].sort(([a], [b]) => a.localeCompare(b))) {
      const p = rates(s.person);
      const a = rates(s.address);
      out[name][lang] = [down(p.p), down(p.r), down(a.p), down(a.r), up(s.looks ? s.masked / s.looks : 0)];
    }
  }
  return out;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const floors = measureFloors();
  console.log('const FLOORS = {');
  for (const [name, langs] of Object.entries(floors)) {
    console.log(`  '${name}': {`);
    for (const [lang, row] of Object.entries(langs)) console.log(`    ${lang}: [${row.join(', ')}],`);
    console.log('  },');
  }
  console.log('};');
}
