// Sends damaged requests and damaged files to a running service from several clients at once,
// and tells what went wrong: a crash (the service is gone), a hang (no answer in time), a 5xx
// that is not one of the service's own refusals, and its peak memory. The suite's short run
// (fuzz.test.js) and the long one (bench/fuzz.mjs) share it.
import { readFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { docx, para, png, rtf, table } from './documents-fixtures.js';
import { loopedPdfs, mutate, random } from './mutate.js';

// A 5xx that is a refusal by design: the mapping store cannot be read or written, or the
// service is busy and says when to come back.
export const refusal = (status, error) =>
  (status === 503 || status === 500 || status === 507) &&
  /mapping store|busy|too many values/.test(String(error ?? ''));

const LINE = 'Ana Garcia, ana.garcia@example.com, +34 612 345 678, IBAN ES91 2100 0418 4502 0005 1332';

const DOCX_BODY =
  para(LINE) +
  table([
    ['Name', 'Email'],
    ['Ana', 'ana@example.com'],
  ]);

// Small sound files of every format the service reads, to damage: `burn` marks the ones it can
// redact. Images are drawn with the graphics library from sound pixels, which is safe.
export async function seedFiles() {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const page = doc.addPage([300, 120]);
  page.drawText(LINE.slice(0, 40), { x: 8, y: 90, size: 9, font });
  page.drawText(LINE.slice(40), { x: 8, y: 70, size: 9, font });
  const pdf = Buffer.from(await doc.save());
  const { createCanvas } = await import('@napi-rs/canvas');
  const canvas = createCanvas(160, 40);
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, 160, 40);
  ctx.fillStyle = '#000';
  ctx.font = '14px sans-serif';
  ctx.fillText('ana@example.com', 4, 24);
  const scan = await PDFDocument.create();
  const picture = await scan.embedPng(canvas.encodeSync('png'));
  scan.addPage([160, 40]).drawImage(picture, { x: 0, y: 0, width: 160, height: 40 });
  const seeds = [
    { kind: 'txt', name: 'notes.txt', bytes: Buffer.from(`Dear team,\n${LINE}\n`) },
    { kind: 'md', name: 'notes.md', bytes: Buffer.from(`# Client\n\n- ${LINE}\n\n| a | b |\n|---|---|\n| 1 | 2 |\n`) },
    {
      kind: 'csv',
      name: 'people.csv',
      bytes: Buffer.from(`Name,Email,Phone\r\n"Garcia, Ana",ana@example.com,+34 612 345 678\r\n`),
    },
    { kind: 'tsv', name: 'people.tsv', bytes: Buffer.from(`Name\tEmail\nAna Garcia\tana@example.com\n`) },
    {
      kind: 'rtf',
      name: 'letter.rtf',
      bytes: rtf([LINE, "{\\b bold} caf\\'e9", '\\trowd\\cellx1000 a\\cell b\\cell\\row']),
    },
    {
      kind: 'docx',
      name: 'letter.docx',
      bytes: docx(DOCX_BODY),
      // Damage inside the archive too, not only to it: a sound zip of broken XML.
      remake: (rnd) => docx(mutate(Buffer.from(DOCX_BODY), 'xml', rnd).toString('utf8')),
    },
    { kind: 'pdf', name: 'letter.pdf', bytes: pdf, burn: true },
    { kind: 'pdf', name: 'scan.pdf', bytes: Buffer.from(await scan.save()), burn: true },
    { kind: 'png', name: 'scan.png', bytes: canvas.encodeSync('png'), burn: true },
    {
      kind: 'png',
      name: 'grey.png',
      bytes: png({ width: 40, height: 9, type: 0, depth: 4, sample: (x, y) => (x * y) % 16, interlaced: true }),
      burn: true,
    },
    { kind: 'jpg', name: 'scan.jpg', bytes: canvas.encodeSync('jpeg', 80), burn: true },
    { kind: 'webp', name: 'scan.webp', bytes: canvas.encodeSync('webp', 80), burn: true },
  ];
  for (const [i, bytes] of (await loopedPdfs()).entries())
    seeds.push({ kind: 'pdf', name: `looped-${i}.pdf`, bytes, burn: true, whole: true });
  return seeds;
}

// The files to send: `perFormat` damaged copies of each format's seeds, each to /mask-file and,
// for one in `burnEvery` of those the service can redact, to /burn-file. Sound seeds go too.
export function fileRequests(seeds, { perFormat, burnEvery = 4, seed }) {
  const rnd = random(seed);
  const out = [];
  const kinds = [...new Set(seeds.map((s) => s.kind))];
  for (const kind of kinds) {
    const mine = seeds.filter((s) => s.kind === kind);
    for (let i = 0; i < perFormat; i++) {
      const from = mine[i % mine.length];
      const bytes =
        from.whole && i < mine.length
          ? from.bytes
          : from.remake && rnd() < 0.5
            ? from.remake(rnd)
            : mutate(from.bytes, kind, rnd);
      const body = { filename: from.name, dataBase64: bytes.toString('base64') };
      out.push({ path: '/mask-file', body, label: `${kind} mask` });
      if (from.burn && i % burnEvery === 0) out.push({ path: '/burn-file', body, label: `${kind} burn` });
    }
  }
  return out;
}

// A sound body for each route, to be damaged.
const ROUTE_BODIES = {
  '/health': null,
  '/mask': { text: `Hello ${LINE}`, policy: { default: 'REDACT', email: 'PSEUDO' }, includeSpans: true },
  '/unmask': { text: 'Hello ⟦PERSON_1⟧ ⟦EMAIL_1⟧', mappingId: 'm' },
  '/mask-file': { filename: 'a.txt', dataBase64: Buffer.from(LINE).toString('base64'), forceOcr: false },
  '/burn-file': { filename: 'a.png', dataBase64: '', policy: { default: 'REDACT' } },
  '/scan-history': { sinceDays: 30, tier: 'fast', modules: ['ai-assistants'], includePII: false },
  '/sanitize-history': { mode: 'copy', tier: 'fast' },
  '/audit-latest': {},
  '/audit-rotate': { type: 'openai_key', rotated: true },
  '/audit-modules': {},
  '/audit-start': { modules: ['ai-assistants'], targets: {}, sinceDays: 30, tier: 'fast' },
  '/audit-jobs': {},
  '/audit-cancel': { id: 'job-1' },
  '/audit-runs': {},
  '/audit-run': { id: null },
};
export const ROUTES = Object.keys(ROUTE_BODIES);

const ODD_VALUES = [
  null,
  true,
  false,
  0,
  -1,
  1e308,
  -1e308,
  2 ** 53 + 1,
  0.5,
  '',
  ' ',
  'x'.repeat(5000),
  '⟦EMAIL_1⟧',
  '\u0000',
  '\ud800',
  '../../etc/passwd',
  'in-place',
  'balanced',
  [],
  [null],
  ['ai-assistants', 'nope'],
  {},
  { default: 'PSEUDO' },
  { a: { b: { c: [1, [2, [3]]] } } },
];

// A damaged copy of a JSON value: members dropped, added or given values of another kind.
function damageValue(value, rnd, depth = 0) {
  const r = rnd();
  if (depth > 4 || r < 0.15) return ODD_VALUES[Math.floor(rnd() * ODD_VALUES.length)];
  if (Array.isArray(value)) return value.map((v) => (rnd() < 0.3 ? damageValue(v, rnd, depth + 1) : v));
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) {
      const what = rnd();
      if (what < 0.15) continue;
      out[what < 0.2 ? k.toUpperCase() : k] = what < 0.6 ? damageValue(v, rnd, depth + 1) : v;
    }
    if (rnd() < 0.2) out[`extra${Math.floor(rnd() * 9)}`] = ODD_VALUES[Math.floor(rnd() * ODD_VALUES.length)];
    return out;
  }
  if (typeof value === 'string' && r < 0.5) {
    const chars = [...value];
    const at = Math.floor(rnd() * (chars.length + 1));
    chars.splice(at, Math.floor(rnd() * 4), String.fromCharCode(Math.floor(rnd() * 0x3000)));
    return chars.join('');
  }
  return ODD_VALUES[Math.floor(rnd() * ODD_VALUES.length)];
}

// `perRoute` damaged requests for each route: damaged JSON values, JSON text with bytes changed
// or cut, and now and then another method or content type.
export function routeRequests({ perRoute, seed, routes = ROUTES }) {
  const rnd = random(seed);
  const out = [];
  for (const path of routes) {
    const sound = ROUTE_BODIES[path];
    for (let i = 0; i < perRoute; i++) {
      const how = rnd();
      let raw;
      if (sound === null || how < 0.55) raw = JSON.stringify(damageValue(sound ?? {}, rnd));
      else if (how < 0.9) raw = mutate(Buffer.from(JSON.stringify(sound)), 'json', rnd).toString('latin1');
      else raw = JSON.stringify(sound);
      const method = rnd() < 0.05 ? (rnd() < 0.5 ? 'GET' : 'PUT') : path === '/health' ? 'GET' : 'POST';
      out.push({ path, method, raw, label: path, contentType: rnd() < 0.05 ? 'text/plain' : 'application/json' });
    }
  }
  return out;
}

function send(port, token, { path, method = 'POST', body, raw, contentType = 'application/json' }, timeoutMs) {
  return new Promise((resolve) => {
    const payload = raw !== undefined ? Buffer.from(raw, 'latin1') : Buffer.from(JSON.stringify(body));
    const headers = { Host: `127.0.0.1:${port}`, Authorization: `Bearer ${token}`, Connection: 'close' };
    if (method !== 'GET') {
      headers['Content-Type'] = contentType;
      headers['Content-Length'] = String(payload.length);
    }
    const req = httpRequest({ host: '127.0.0.1', port, method, path, headers, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        clearTimeout(timer);
        let error = null;
        try {
          error = JSON.parse(Buffer.concat(chunks).toString('utf8')).error ?? null;
        } catch {}
        resolve({ status: res.statusCode, error });
      });
      res.on('error', () => resolve({ status: 0, error: 'reset' }));
    });
    const timer = setTimeout(() => {
      req.destroy();
      resolve({ status: -1, error: 'no answer' });
    }, timeoutMs);
    req.on('error', (err) => {
      clearTimeout(timer);
      resolve({ status: 0, error: err.code ?? err.message });
    });
    if (method !== 'GET') req.write(payload);
    req.end();
  });
}

// The peak resident memory of a process so far, in MB (0 when it cannot be read).
export function peakMb(pid) {
  try {
    const m = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Math.round(Number(m[1]) / 1024) : 0;
  } catch {
    return 0;
  }
}

// Sends `requests` from `clients` clients at once to the service that `target()` names
// ({ port, token, alive(), exited }); `restart()` brings up another when one is gone. Returns what was
// seen: counts by outcome, and the first few examples of each fault.
export async function run(requests, { clients, timeoutMs, target, restart = null, onProgress = () => {} }) {
  const tally = { sent: 0, ok: 0, refused4xx: 0, refusals5xx: 0, crashes: 0, hangs: 0, errors5xx: 0, resets: 0 };
  const faults = [];
  const byStatus = {};
  let next = 0;
  let restarting = null;
  const gone = new Set();
  const note = (kind, request, result) => {
    if (faults.filter((f) => f.kind === kind).length < 20)
      faults.push({ kind, label: request.label, status: result.status, error: result.error, request });
  };
  const worker = async () => {
    while (next < requests.length) {
      const request = requests[next++];
      if (restarting) await restarting;
      const svc = target();
      const result = await send(svc.port, svc.token, request, timeoutMs);
      tally.sent++;
      byStatus[result.status] = (byStatus[result.status] ?? 0) + 1;
      if (result.status === -1) {
        tally.hangs++;
        note('hang', request, result);
      } else if (result.status === 0) {
        // A connection dropped by a service that is going down: its exit is seen a little later.
        await Promise.race([svc.exited, new Promise((resolve) => setTimeout(resolve, 1000))]);
        if (!svc.alive()) {
          if (!gone.has(svc)) {
            gone.add(svc);
            tally.crashes++;
            note('crash', request, result);
            if (restart) restarting = restart().finally(() => (restarting = null));
          }
        } else {
          tally.resets++;
          note('reset', request, result);
        }
      } else if (result.status >= 500) {
        if (refusal(result.status, result.error)) tally.refusals5xx++;
        else {
          tally.errors5xx++;
          note('5xx', request, result);
        }
      } else if (result.status >= 400) tally.refused4xx++;
      else tally.ok++;
      onProgress(tally);
    }
  };
  await Promise.all(Array.from({ length: clients }, worker));
  return { tally, faults, byStatus };
}
