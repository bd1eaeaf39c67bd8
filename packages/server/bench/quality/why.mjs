// Why the person pass finds what it finds in a text: every candidate it judges, with the words
// taken for the name, the tier of its cues, the facts read and the rows that hold, and the verdict.
// Usage: node why.mjs 'text'   (\n for a line break)
import { NAME_RULES } from '../../src/detect/names/decide.js';
import { scanPeople } from '../../src/detect/names/people.js';

const text = (process.argv[2] ?? '').replace(/\\n/g, '\n');
const out = [];
scanPeople(text, out, {
  mentions: true,
  plain: true,
  trace: (e, verdict) => {
    const rows = NAME_RULES.filter((r) => r.when(e)).map((r) => `${r.kind}: ${r.why}`);
    const facts = Object.entries(e)
      .filter(([k, v]) => k.startsWith('_') && v !== undefined && v !== false && typeof v !== 'string')
      .map(([k, v]) => (v === true ? k.slice(1) : `${k.slice(1)}=${v}`));
    console.log(
      `[${text.slice(e.start, e.end)}] ${verdict}  tier ${e.tier}  wn ${e.wn} lex ${e.lex} nameLike ${e.nameLike}`,
    );
    console.log(
      `   words: ${e.words.map((t) => `${t.raw}${t.info.given ? ' G' : ''}${t.info.family ? ' F' : ''}${t.info.common ? ' C' : ''}${t.info.place ? ' P' : ''}${t.info.nameLike ? '' : ' !like'}`).join(' | ')}`,
    );
    console.log(`   facts: ${facts.join(', ')}`);
    for (const r of rows) console.log(`   row ${r}`);
  },
});
console.log(
  'found:',
  out.map((f) => text.slice(f.start, f.end)),
);
