// The user's first paste: a fresh service, waited for until /health answers, then the time of
// its very first /mask of a 2 KB text (one of Latin-1 letters only, one with "€"), against the
// second and the tenth of the same text. The first is sent at once, and again on other fresh
// services one second later, as a person's first paste comes once the window says the service is
// ready, with /health asked every 5 ms meanwhile (the longest answer shows whether what the
// service prepares once it listens holds its HTTP loop). Prints the median of RUNS fresh services
// for each, the time to the first /health answer, and the service's memory once it has settled.
//   node bench/first-paste.mjs [runs=5]
import { bodyBytes, healthMs, loadLine, median, rssMb, sleep, start, timedPost } from './service.mjs';

const RUNS = Number(process.argv[2] ?? 5);
const POLICY = { default: 'PSEUDO' };

const LINES = [
  'Dear Mr. Johan Lindqvist, thank you for your note of 3 March.',
  'Please send the signed copy to Maria Fernandez Ortega, Calle de Alcala 42, 28014 Madrid.',
  'You can reach her at maria.fernandez@example.org or on +34 612 345 678.',
  'The deposit goes to IBAN DE89 3704 0044 0532 0130 00 before the end of the month.',
  'Our office at 221 Baker Street, London NW1 6XE, keeps the originals for ten years.',
  'Best regards, Claire Dubois, account manager at Northwind Trading.',
];

function paste(bytes, extra) {
  const out = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const line = LINES[i % LINES.length] + (extra && i % 3 === 0 ? ` ${extra}` : '') + '\n';
    out.push(line);
    size += Buffer.byteLength(line);
  }
  return out.join('');
}

const TEXTS = {
  'latin-1': paste(2048, ''),
  euro: paste(2048, 'The fee is 1.250,00 € per year.'),
};

async function waitForHealth(port) {
  for (;;) {
    try {
      return await healthMs(port);
    } catch {
      await sleep(5);
    }
  }
}

async function once(text, pause) {
  const t0 = performance.now();
  const svc = await start({});
  const health = await waitForHealth(svc.port);
  const healthAt = performance.now() - t0;
  let healthMax = 0;
  for (const until = performance.now() + pause; performance.now() < until; await sleep(5))
    healthMax = Math.max(healthMax, await healthMs(svc.port));
  const body = bodyBytes({ text, policy: POLICY });
  const times = [];
  for (let i = 0; i < 10; i++) times.push((await timedPost(svc.port, svc.token, '/mask', body)).ms);
  // Memory once any work after start has had time to end.
  await sleep(1500);
  const rss = rssMb(svc.child.pid);
  svc.child.kill();
  await new Promise((r) => svc.child.once('exit', r));
  return { health, healthAt, healthMax, first: times[0], again: times[1], tenth: times[9], rss };
}

console.log(await loadLine());
for (const pause of [0, 1000]) {
  for (const [name, text] of Object.entries(TEXTS)) {
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await once(text, pause));
    const m = (k) => median(runs.map((r) => r[k])).toFixed(1);
    console.log(
      `${name} (${Buffer.byteLength(text)} B, ${RUNS} fresh services, median), first /mask ${pause ? `${pause} ms after` : 'as soon as'} /health answers: ` +
        `first ${m('first')} ms, second ${m('again')} ms, tenth ${m('tenth')} ms (first/tenth ${(median(runs.map((r) => r.first)) / median(runs.map((r) => r.tenth))).toFixed(1)}x); ` +
        `first /health ${m('health')} ms, answered ${m('healthAt')} ms after spawn` +
        (pause ? `, /health at most ${m('healthMax')} ms meanwhile` : '') +
        `; RSS ${m('rss')} MB`,
    );
  }
}
console.log(await loadLine());
