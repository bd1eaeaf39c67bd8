// Speed and memory of the built service over HTTP, as the application calls it (a fresh
// connection per request), next to a plain JSON echo server measured in the same run: /mask on
// a 1 MiB mixed document and a 10 MiB log, 2 KB pastes, the answers /health and a 2 KB paste get
// from another client (a process of its own) while the 10 MiB log is masked, the service's own
// share of those times, and resident memory around a 10 MiB request on fresh processes (theirs
// the minute's wait, side by side).
//
// A request's time runs from its start to the last byte of its reply, with its body encoded
// beforehand and the reply joined, parsed and checked only afterwards, for the echo and the
// service alike: the client's own JSON work is no part of either. The echo runs beside each
// service process and is timed in turn with it, request for request: the same warm-up for both,
// then each timed request to the service next to one to the echo (which goes first alternates),
// so that both see the same load, minute for minute. The ratios of /mask to it close the run.
//
// Every figure is the median over several fresh service processes (BENCH_RUNS, 3 by default)
// of each process's own median; the range across processes follows in brackets.
// Run: npm run build && node bench/http-speed.mjs   (BENCH_QUICK=1 skips the one-minute wait;
// BENCH_MEMORY=0 skips the memory processes altogether)
// BENCH_ROUND_TRIPS=N then masks N pairs of 1 MiB documents, each pair on a fresh mapping with
// surrogates on, and counts the pairs that do not restore exactly (a surrogate that collided
// with a real value).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { POLICY, document, log } from './http-texts.mjs';
import {
  bodyBytes,
  cpuMs,
  exchange,
  freePort,
  loadLine,
  loopHeld,
  median,
  peakMb,
  percentile,
  requestTimes,
  resetPeak,
  rssMb,
  sleep,
  start,
  startProber,
  threadCount,
  timedPost,
} from './service.mjs';

const ECHO = join(dirname(fileURLToPath(import.meta.url)), 'echo-server.mjs');
const RUNS = Number(process.env.BENCH_RUNS) || 3;
const QUICK = process.env.BENCH_QUICK === '1';
const MEMORY = process.env.BENCH_MEMORY !== '0';
const GOAL_RATIO = 1.6;
const ROUND_TRIPS = Number(process.env.BENCH_ROUND_TRIPS) || 0;
const MiB = 1024 * 1024;
const MAPPING_TTL_MS = 20_000;

const post = (svc, path, body) => exchange(svc.port, svc.token, 'POST', path, JSON.stringify(body));

// Milliseconds for one exchange of a body encoded beforehand, and the parsed reply: the window
// holds the exchange alone, never the client's JSON work (see timedPost).
const timed = (svc, path, bytes) => timedPost(svc.port, svc.token, path, bytes);

async function startEcho() {
  const port = await freePort();
  const child = spawn(process.execPath, [ECHO, String(port)], { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve) => child.stdout.once('data', resolve));
  return { child, port, token: null };
}

function stop(svc) {
  return new Promise((resolve) => {
    svc.child.once('exit', resolve);
    svc.child.kill('SIGTERM');
  });
}

// Requests sent untimed to the echo and the service alike before either is timed: a process's
// first requests of a size run colder code than the rest.
const WARM_UP = 2;
const DOC_ROUNDS = 15;
const LOG_ROUNDS = 9;

// One timed exchange with `target`, and the CPU time its process spent over it.
async function side(target, path, bytes) {
  const cpu0 = cpuMs(target.child.pid);
  const main0 = cpuMs(target.child.pid, true);
  const { ms, reply } = await timed(target, path, bytes);
  return { ms, reply, cpu: cpuMs(target.child.pid) - cpu0, mainCpu: cpuMs(target.child.pid, true) - main0 };
}

// One timed exchange with the service and one with the echo, which of them goes first
// alternating with `i`.
async function inTurn(i, svc, svcBytes, echo, echoBytes) {
  if (i % 2) {
    const s = await side(svc, '/mask', svcBytes);
    return { s, e: await side(echo, '/', echoBytes) };
  }
  const e = await side(echo, '/', echoBytes);
  return { s: await side(svc, '/mask', svcBytes), e };
}

// Masks `text` `rounds` times on one mapping after a first round that fills it, each time next
// to the echo sending the same text back; returns the medians of both and each one's CPU time
// per request. Each reply must carry the first one's masked text again, and each echo the text:
// checked once every time is taken.
async function maskRounds(svc, echo, text, rounds) {
  const first = await post(svc, '/mask', { text, policy: POLICY });
  const back = await post(svc, '/unmask', { text: first.text, mappingId: first.mappingId });
  if (back.text !== text) throw new Error('round trip failed');
  const bytes = bodyBytes({ text, mappingId: first.mappingId, policy: POLICY });
  const echoBytes = bodyBytes({ text, policy: POLICY });
  for (let i = 0; i < WARM_UP; i++) await inTurn(i, svc, bytes, echo, echoBytes);
  const runs = [];
  for (let i = 0; i < rounds; i++) runs.push(await inTurn(i, svc, bytes, echo, echoBytes));
  for (const { s, e } of runs) {
    if (s.reply.text !== first.text || s.reply.mappingId !== first.mappingId) throw new Error('a mask differed');
    if (e.reply.text !== text) throw new Error('the echo differed');
  }
  const perRequest = (xs) => xs.reduce((a, b) => a + b, 0) / rounds;
  const values = Object.values(first.counts).reduce((a, b) => a + b, 0);
  return {
    ms: median(runs.map((r) => r.s.ms)),
    cpu: perRequest(runs.map((r) => r.s.cpu)),
    mainCpu: perRequest(runs.map((r) => r.s.mainCpu)),
    echoMs: median(runs.map((r) => r.e.ms)),
    echoCpu: perRequest(runs.map((r) => r.e.cpu)),
    values,
  };
}

// While `text` is masked by one client, another (a process of its own, started beforehand) asks
// for /health and masks 2 KB pastes, one after the other; returns their times as that client
// saw them and as the service took them, and the longest the service's HTTP loop was held.
async function underLoad(svc, text, pastes) {
  const prober = await startProber(svc, pastes, POLICY);
  let seen;
  const held = await loopHeld(svc, async () => {
    const { times } = await requestTimes(svc, async () => {
      prober.go();
      await post(svc, '/mask', { text, policy: POLICY });
      seen = await prober.stop();
    });
    seen.inService = times;
  });
  return { ...seen, held };
}

// A service process and an echo beside it, timed in turn: returns the service's figures and the
// echo's, each under its own keys.
async function serviceRun(env, doc, logText, pastes) {
  const echo = await startEcho();
  const svc = await start(env, { watchLoop: true });
  await sleep(500);
  const r = {};
  const e = {};

  // The pastes go into one mapping, started before the clock.
  const { mappingId } = await post(svc, '/mask', { text: pastes[0], policy: POLICY });
  const bodies = pastes.map((text) => bodyBytes({ text, mappingId, policy: POLICY }));
  const echoBodies = pastes.map((text) => bodyBytes({ text, policy: POLICY }));
  const small = [];
  const echoSmall = [];
  const { times } = await requestTimes(svc, async () => {
    for (let i = 0; i < bodies.length; i++) {
      const t = await inTurn(i, svc, bodies[i], echo, echoBodies[i]);
      if (t.s.reply.mappingId !== mappingId) throw new Error('a paste left its mapping');
      if (t.e.reply.text !== pastes[i]) throw new Error('the echo differed');
      small.push(t.s.ms);
      echoSmall.push(t.e.ms);
    }
  });
  r.pasteMedian = median(small);
  r.pasteP99 = percentile(small, 0.99);
  e.pasteMedian = median(echoSmall);
  e.pasteP99 = percentile(echoSmall, 0.99);
  r.pasteInServiceMedian = median(times['/mask']);
  r.pasteInServiceP99 = percentile(times['/mask'], 0.99);

  const d = await maskRounds(svc, echo, doc, DOC_ROUNDS);
  r.doc = d.ms;
  r.docCpu = d.cpu;
  r.docMainCpu = d.mainCpu;
  r.docValues = d.values;
  e.doc = d.echoMs;
  e.docCpu = d.echoCpu;
  const l = await maskRounds(svc, echo, logText, LOG_ROUNDS);
  r.log = l.ms;
  r.logCpu = l.cpu;
  r.logMainCpu = l.mainCpu;
  r.logValues = l.values;
  e.log = l.echoMs;
  e.logCpu = l.echoCpu;
  await stop(echo);

  const loaded = await underLoad(svc, logText, pastes);
  r.healthMax = Math.max(...loaded.health);
  r.healthMedian = median(loaded.health);
  r.pasteUnderLoadMax = loaded.paste.length ? Math.max(...loaded.paste) : NaN;
  r.pasteUnderLoadMedian = loaded.paste.length ? median(loaded.paste) : NaN;
  const inService = (path) => loaded.inService[path] ?? [NaN];
  r.healthInServiceMax = Math.max(...inService('/health'));
  // The log's own request is the longest /mask the service took.
  r.pasteInServiceMax = [...inService('/mask')].sort((a, b) => b - a)[1] ?? NaN;
  r.heldWall = loaded.held.wallMs;
  r.heldCpu = loaded.held.cpuMs;

  await stop(svc);
  return { service: r, echo: e };
}

// The peak resident memory of one request for `text` above the service at rest, on a fresh
// service, so that it starts the worker threads the text is given.
async function peakFromRest(env, text) {
  const svc = await start(env);
  const pid = svc.child.pid;
  await sleep(1000);
  const idle = rssMb(pid);
  resetPeak(pid);
  await post(svc, '/mask', { text, policy: POLICY });
  return { svc, idle, peakAboveIdle: peakMb(pid) - idle };
}

// What the worker threads a large body starts while it arrives cost on their own, before any of
// its text is read: a fresh service is sent the headers of a body for `text` and its first few
// bytes, and its size read once the threads have had time to start. Then, on those threads, the
// peak of that body received and parsed alone: sent whole with a field refused once it is parsed.
async function threadsAlone(env, text) {
  const bytes = Buffer.byteLength(JSON.stringify({ text, policy: POLICY }));
  const svc = await start(env);
  const pid = svc.child.pid;
  await sleep(1000);
  const idle = rssMb(pid);
  const before = threadCount(pid);
  const headers = { 'Content-Type': 'application/json', Authorization: `Bearer ${svc.token}`, 'Content-Length': bytes };
  const req = request({ host: '127.0.0.1', port: svc.port, path: '/mask', method: 'POST', agent: false, headers });
  req.on('error', () => {}); // the body is never finished: the service drops it when the client goes
  req.write('{"text":"');
  await sleep(1500);
  const r = { threadsAlone: rssMb(pid) - idle, threadsStarted: threadCount(pid) - before };
  req.destroy();
  await sleep(500);
  const received = rssMb(pid);
  resetPeak(pid);
  await post(svc, '/mask', { text, policy: 'REDACT' }).then(
    () => Promise.reject(new Error('a policy that is not an object was taken')),
    (err) => (err.message.startsWith('400 ') ? null : Promise.reject(err)),
  );
  r.parsedAlone = peakMb(pid) - received;
  await stop(svc);
  return r;
}

// Resident memory around a 10 MiB request, on a fresh service: its peak above the service at
// rest with no worker thread started yet, then (a second request on a fresh mapping, 3 s later)
// above the service with its threads still up, and the size a minute later, when the threads
// have ended and only the two mappings remain of the requests; and the peak of a 1 MiB document
// on another fresh service. Resolves once the peaks are read, with the minute's figure still to
// come, so that several processes can wait together.
async function memoryRun(docEnv, env, doc, logText) {
  const alone = await threadsAlone(env, logText);
  const small = await peakFromRest(docEnv, doc);
  await stop(small.svc);
  const { svc, idle, peakAboveIdle } = await peakFromRest(env, logText);
  const pid = svc.child.pid;
  const r = { idle, peakAboveIdle, docPeakAboveIdle: small.peakAboveIdle, ...alone };
  await sleep(3000);
  r.threadsUp = rssMb(pid);
  resetPeak(pid);
  await post(svc, '/mask', { text: logText, policy: POLICY });
  r.peakAboveThreads = peakMb(pid) - r.threadsUp;
  r.peakAboveIdleWarm = peakMb(pid) - r.idle;
  const later = (async () => {
    if (!QUICK) {
      await sleep(60_000);
      r.minuteAbove = rssMb(pid) - r.idle;
    }
    await stop(svc);
    return r;
  })();
  // The same two requests on a service whose mappings expire 20 s after their last use: what is
  // left a minute later is what the requests left besides the mappings kept by design.
  const forgetting = QUICK
    ? null
    : (async () => {
        const own = env.OSKRA_PERSIST_PATH ? { OSKRA_PERSIST_PATH: `${env.OSKRA_PERSIST_PATH}.forgetting` } : {};
        const svc2 = await start({ ...env, ...own, OSKRA_TTL_MS: String(MAPPING_TTL_MS) });
        await sleep(1000);
        const idle2 = rssMb(svc2.child.pid);
        await post(svc2, '/mask', { text: logText, policy: POLICY });
        await sleep(3000);
        await post(svc2, '/mask', { text: logText, policy: POLICY });
        await sleep(60_000);
        r.minuteAboveForgotten = rssMb(svc2.child.pid) - idle2;
        await stop(svc2);
      })();
  return { later: Promise.all([later, forgetting]).then(() => r) };
}

// Two documents masked into one fresh mapping, so that the second meets the first's
// surrogates; both must restore exactly. Returns the number of pairs that did not.
async function roundTrips(n) {
  const svc = await start({});
  let failed = 0;
  try {
    for (let i = 0; i < n; i++) {
      const texts = [document(MiB, 1000 + 2 * i), document(MiB, 1001 + 2 * i)];
      let mappingId = null;
      const masked = [];
      for (const text of texts) {
        const r = await post(svc, '/mask', { text, mappingId, policy: POLICY });
        mappingId = r.mappingId;
        masked.push(r.text);
      }
      for (let k = 0; k < texts.length; k++) {
        const back = await post(svc, '/unmask', { text: masked[k], mappingId });
        if (back.text !== texts[k] || back.unrestored !== 0) failed++;
      }
    }
  } finally {
    await stop(svc);
  }
  return failed;
}

const fmt = (runs, key, digits = 1) => {
  const xs = runs.map((r) => r[key]);
  return `${median(xs).toFixed(digits)} [${Math.min(...xs).toFixed(digits)}-${Math.max(...xs).toFixed(digits)}]`;
};
const rate = (mib, runs, key) => `${(mib / (median(runs.map((r) => r[key])) / 1000)).toFixed(1)} MiB/s`;

const doc = document(MiB);
const logText = log(10 * MiB);
const pastes = Array.from({ length: 300 }, (_, i) => document(2048, i + 3).slice(0, 2048));
const docMiB = Buffer.byteLength(doc) / MiB;
const logMiB = Buffer.byteLength(logText) / MiB;

console.log(`${await loadLine()}; ${RUNS} fresh processes per figure`);
console.log(
  `texts: 1 MiB mixed document (${docMiB.toFixed(2)} MiB), 10 MiB log (${logMiB.toFixed(2)} MiB), 300 pastes of 2 KB`,
);

const dir = mkdtempSync(join(tmpdir(), 'oskra-bench-'));
try {
  const configs = [
    ['memory only', {}],
    [
      'persistent, encrypted store',
      {
        OSKRA_PERSIST_PATH: join(dir, 'mappings.enc'),
        OSKRA_PERSIST_PASS: 'bench-pass-0123456789abcdefghijklmnopqrstu=',
        OSKRA_TTL_MS: '2592000000',
      },
    ],
  ];
  const summary = [];
  for (const [label, env] of configs) {
    // The floor is measured beside each service process, in turn with it.
    const echoes = [];
    const runs = [];
    for (let i = 0; i < RUNS; i++) {
      rmSync(join(dir, 'mappings.enc'), { force: true });
      const { service, echo } = await serviceRun(env, doc, logText, pastes);
      runs.push(service);
      echoes.push(echo);
    }
    const ratio = (key) => median(runs.map((r) => r[key])) / median(echoes.map((e) => e[key]));
    const last = runs.at(-1);
    console.log(`\n${label} (${await loadLine()})`);
    console.log('  JSON echo floor (parse and send back, nothing else), timed in turn with each service process:');
    console.log(`    2 KB paste:     median ${fmt(echoes, 'pasteMedian', 2)} ms, p99 ${fmt(echoes, 'pasteP99', 2)} ms`);
    console.log(
      `    1 MiB document: ${fmt(echoes, 'doc')} ms = ${rate(docMiB, echoes, 'doc')}, CPU ${fmt(echoes, 'docCpu', 0)} ms`,
    );
    console.log(
      `    10 MiB log:     ${fmt(echoes, 'log')} ms = ${rate(logMiB, echoes, 'log')}, CPU ${fmt(echoes, 'logCpu', 0)} ms`,
    );
    console.log(
      `  2 KB paste /mask:       median ${fmt(runs, 'pasteMedian', 2)} ms (echo ${ratio('pasteMedian').toFixed(2)}x), p99 ${fmt(runs, 'pasteP99', 2)} ms (echo ${ratio('pasteP99').toFixed(2)}x)`,
    );
    console.log(
      `    in the service (headers read to reply handed to the kernel): median ${fmt(runs, 'pasteInServiceMedian', 2)} ms, p99 ${fmt(runs, 'pasteInServiceP99', 2)} ms`,
    );
    console.log(
      `  1 MiB document /mask:   ${fmt(runs, 'doc')} ms = ${rate(docMiB, runs, 'doc')} (echo ${ratio('doc').toFixed(2)}x), CPU ${fmt(runs, 'docCpu', 0)} ms (HTTP loop ${fmt(runs, 'docMainCpu', 0)}), ${last.docValues} values`,
    );
    console.log(
      `  10 MiB log /mask:       ${fmt(runs, 'log')} ms = ${rate(logMiB, runs, 'log')} (echo ${ratio('log').toFixed(2)}x), CPU ${fmt(runs, 'logCpu', 0)} ms (HTTP loop ${fmt(runs, 'logMainCpu', 0)}), ${last.logValues} values`,
    );
    console.log(
      `  while the log is masked, another client (goal: within 20 ms): /health max ${fmt(runs, 'healthMax')} ms (median ${fmt(runs, 'healthMedian', 2)}), 2 KB /mask max ${fmt(runs, 'pasteUnderLoadMax')} ms (median ${fmt(runs, 'pasteUnderLoadMedian', 2)})`,
    );
    console.log(
      `    handled in the service at most (a wait for the HTTP loop aside): /health ${fmt(runs, 'healthInServiceMax')} ms, 2 KB /mask ${fmt(runs, 'pasteInServiceMax')} ms`,
    );
    console.log(
      `  HTTP loop held at most:  ${fmt(runs, 'heldWall')} ms (timer delay), ${fmt(runs, 'heldCpu')} ms of its own CPU without a turn`,
    );
    summary.push(
      `  ${label}: 1 MiB document ${ratio('doc').toFixed(2)}x, 10 MiB log ${ratio('log').toFixed(2)}x the echo`,
    );
    if (!MEMORY) continue;
    // Each process its own store, as they are alive together and none may start on another's.
    const ownStore = (name) => (env.OSKRA_PERSIST_PATH ? { ...env, OSKRA_PERSIST_PATH: join(dir, name) } : env);
    const waiting = [];
    for (let i = 0; i < RUNS; i++)
      waiting.push((await memoryRun(ownStore(`doc-${i}.enc`), ownStore(`log-${i}.enc`), doc, logText)).later);
    const mem = await Promise.all(waiting);
    console.log(
      `  memory, 10 MiB request (goal: peak under 4x the text, +40 MB): ${fmt(mem, 'idle')} MB at rest; peak +${fmt(mem, 'peakAboveIdle')} MB above that with its threads started for it`,
    );
    console.log(
      `    its ${mem.at(-1).threadsStarted} worker threads alone, started as its body arrives, before any text is read: +${fmt(mem, 'threadsAlone')} MB; its body received and parsed alone on them: +${fmt(mem, 'parsedAlone')} MB`,
    );
    console.log(
      `    again 3 s later: ${fmt(mem, 'threadsUp')} MB with the threads up, peak +${fmt(mem, 'peakAboveThreads')} MB above that (+${fmt(mem, 'peakAboveIdleWarm')} above rest)`,
    );
    if (!QUICK)
      console.log(
        `    a minute later (goal: within 30 MB of rest, kept mappings aside): +${fmt(mem, 'minuteAbove')} MB above rest, two mappings of ${last.logValues} values kept; +${fmt(mem, 'minuteAboveForgotten')} MB with them expired after ${MAPPING_TTL_MS / 1000} s`,
      );
    console.log(
      `  memory, 1 MiB document: peak +${fmt(mem, 'docPeakAboveIdle')} MB above rest with its threads started for it`,
    );
  }
  console.log(`\n/mask against the JSON echo (goal: at most ${GOAL_RATIO}x), ${await loadLine()}`);
  for (const line of summary) console.log(line);
} finally {
  rmSync(dir, { recursive: true, force: true });
}

if (ROUND_TRIPS > 0) {
  const failed = await roundTrips(ROUND_TRIPS);
  console.log(
    `\nround trips with surrogates: ${2 * ROUND_TRIPS - failed} of ${2 * ROUND_TRIPS} 1 MiB documents restored exactly (${ROUND_TRIPS} mappings of two documents each)`,
  );
}
