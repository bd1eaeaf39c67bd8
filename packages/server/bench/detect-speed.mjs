// Detection throughput on 1 MB documents and latency on a 2 KB paste; then what the name and
// address pass adds, on the 1 MiB mixed document of the HTTP benchmark and on a 2 KB paste of
// it (the identifier rules alone against the whole detection as a paste gets it); last, the CPU
// per character on the HTTP benchmark's two texts as a large text's pieces are detected (later
// mentions handed back rather than settled).
// Usage: node bench/detect-speed.mjs
//
// "dense" is the quality corpus joined into one document: a value to find every
// ~55 characters (mail, tickets, configs, logs, CSV). "mixed" interleaves the same
// documents with ordinary prose (one value every ~400 characters). "prose" has
// no identifiers at all, the common case for long documents.
import { detect } from '../src/detect/index.js';
import { lexicon } from '../src/detect/names/lexicon.js';
import { Mentions } from '../src/detect/names/people.js';
import { document, log } from './http-texts.mjs';
import { buildCorpus } from './quality/corpus.mjs';

const PROSE = [
  'The committee met on Tuesday to review the quarterly figures and agreed to postpone the decision until more data is available.',
  'Al final de la reunión se acordó revisar el presupuesto y enviar un resumen a todos los departamentos antes del viernes.',
  'Die Ergebnisse der Umfrage zeigen, dass die meisten Kunden mit dem Service zufrieden sind, aber längere Öffnungszeiten wünschen.',
  "Le rapport souligne l'importance de la formation continue et propose un calendrier de mise en œuvre sur deux ans.",
  'Toplantıda yeni ürün lansmanı için pazarlama stratejisi ve bütçe dağılımı ayrıntılı olarak tartışıldı.',
  'Il progetto prevede la ristrutturazione completa dell’edificio entro la fine del prossimo anno, salvo imprevisti.',
  'Please find attached the draft agreement; section 4.2 still needs legal review, and version 3 of the annex replaces version 2.',
];

const docs = buildCorpus(7, 12).map((d) => d.text);

function build(size, proseEvery) {
  let s = '';
  let i = 0;
  let p = 0;
  while (s.length < size) {
    for (let k = 0; k < proseEvery && s.length < size; k++)
      s += PROSE[p++ % PROSE.length] + (k % 3 === 2 ? '\n\n' : ' ');
    s += docs[i++ % docs.length] + '\n\n';
  }
  // The service receives its text from JSON: a flat string, not the rope that
  // concatenation leaves.
  return JSON.parse(JSON.stringify(s.slice(0, size)));
}

// The best of several rounds is reported: on a shared machine the slower
// rounds measure the neighbours.
let lastCpu = 0;
function time(fn, rounds) {
  fn();
  let wall = Infinity;
  let cpu = Infinity;
  for (let r = 0; r < rounds; r++) {
    const c0 = process.cpuUsage();
    const t0 = process.hrtime.bigint();
    fn();
    wall = Math.min(wall, Number(process.hrtime.bigint() - t0) / 1e6);
    const c = process.cpuUsage(c0);
    cpu = Math.min(cpu, (c.user + c.system) / 1000);
  }
  lastCpu = cpu;
  return wall;
}

const MB = 1 << 20;
const cases = [
  ['dense 1 MB', build(MB, 0)],
  ['mixed 1 MB', build(MB, 6)],
  ['prose 1 MB', build(MB, 1e9)],
];
for (const [name, text] of cases) {
  const ms = time(() => detect(text, { countries: null }), 12);
  const n = detect(text).length;
  const mbs = (t) => (text.length / 1e6 / (t / 1000)).toFixed(1).padStart(6);
  console.log(
    `${name}: ${ms.toFixed(1).padStart(6)} ms  ${mbs(ms)} MB/s   (cpu ${lastCpu.toFixed(1)} ms, ${mbs(lastCpu)} MB/s)  ${n} findings`,
  );
}
const paste = build(2048, 1).slice(0, 2048);
console.log(`paste 2 KB : ${(time(() => detect(paste, { countries: null }), 3000) * 1000).toFixed(0)} µs`);

// The name and address pass, as CPU time: the whole detection less the identifier rules alone.
lexicon();
const mixed = JSON.parse(JSON.stringify(document(1 << 20)));
const rulesMs = time(() => detect(mixed, { countries: null, names: false }), 15);
const rulesCpu = lastCpu;
const allMs = time(() => detect(mixed, { countries: null, mentions: true }), 15);
const allCpu = lastCpu;
console.log(
  `\nHTTP benchmark's 1 MiB mixed document: identifier rules ${rulesMs.toFixed(1)} ms (cpu ${rulesCpu.toFixed(1)}), ` +
    `with names and addresses ${allMs.toFixed(1)} ms (cpu ${allCpu.toFixed(1)}): the pass costs ${(allCpu - rulesCpu).toFixed(1)} ms of cpu`,
);
const mixedPaste = mixed.slice(0, 2048);
const pasteRules = time(() => detect(mixedPaste, { countries: null, names: false }), 3000);
const pasteAll = time(() => detect(mixedPaste, { countries: null, mentions: true }), 3000);
console.log(
  `its 2 KB paste: identifier rules ${(pasteRules * 1000).toFixed(0)} µs, with names and addresses ${(pasteAll * 1000).toFixed(0)} µs`,
);

// The HTTP benchmark's texts, as the service detects a large text's pieces.
console.log('');
for (const [name, text] of [
  ["HTTP benchmark's 1 MiB mixed document", mixed],
  ["HTTP benchmark's 10 MiB log", JSON.parse(JSON.stringify(log(10 << 20)))],
]) {
  const ms = time(() => detect(text, { countries: null, mentions: new Mentions() }), 8);
  console.log(
    `${name}: ${ms.toFixed(1)} ms (cpu ${lastCpu.toFixed(1)} ms, ${((lastCpu * 1e6) / text.length).toFixed(1)} ns a character)`,
  );
}
