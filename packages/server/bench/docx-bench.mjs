// Figures for Word documents through /mask-file of the built service (build it first: npm run
// build).
//
//   node bench/docx-bench.mjs [runs]
//
// Two documents of about 1 MB: the plain one of documents-bench.mjs (one run a paragraph) and
// one written the way word processors write them (runs with properties and revision ids,
// proofing marks, lists, tables, styles; see word-docx.mjs). For each: the first request (a
// thread that has read no document yet) and the median of `runs` more, as wall time, the
// service's CPU time, and its peak resident memory over the request. The machine's load is
// printed before and after: on a busy machine the CPU time shows the work better than the clock.
import { cpuMs, loadLine, median, peakMb, post, resetPeak, rssMb, start } from './service.mjs';
import { largeDocx, wordLikeDocx } from './word-docx.mjs';

const RUNS = Number(process.argv[2] ?? 5);

const documents = [
  ['plain docx', largeDocx(1 << 20), 'under 0.5 s'],
  ['Word-like docx', wordLikeDocx(1.1 * (1 << 20)), 'under 1 s, peak under 200 MB'],
];

const svc = await start({});
try {
  console.log(await loadLine());
  console.log(`service idle: ${rssMb(svc.child.pid).toFixed(0)} MB resident`);
  for (const [name, bytes, goal] of documents) {
    const body = { filename: 'statement.docx', dataBase64: Buffer.from(bytes).toString('base64') };
    const runs = [];
    let reply;
    for (let r = 0; r <= RUNS; r++) {
      resetPeak(svc.child.pid);
      const cpu0 = cpuMs(svc.child.pid);
      const t = process.hrtime.bigint();
      reply = await post(svc.port, svc.token, '/mask-file', body);
      runs.push({
        wall: Number(process.hrtime.bigint() - t) / 1e6,
        cpu: cpuMs(svc.child.pid) - cpu0,
        peak: peakMb(svc.child.pid),
      });
    }
    const [first, ...rest] = runs;
    const values = Object.values(reply.counts).reduce((a, b) => a + b, 0);
    console.log(
      `${name}, ${(bytes.length / 1048576).toFixed(2)} MB, ${(reply.text.length / 1048576).toFixed(2)} M chars of Markdown, ${values} values masked (goal ${goal})`,
    );
    console.log(
      `  first request: ${first.wall.toFixed(0)} ms wall, ${first.cpu.toFixed(0)} ms CPU, peak ${first.peak.toFixed(0)} MB`,
    );
    console.log(
      `  median of ${rest.length}: ${median(rest.map((x) => x.wall)).toFixed(0)} ms wall, ${median(rest.map((x) => x.cpu)).toFixed(0)} ms CPU, peak ${median(rest.map((x) => x.peak)).toFixed(0)} MB`,
    );
  }
  console.log(await loadLine());
} finally {
  svc.child.kill();
}
