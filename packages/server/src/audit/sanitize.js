// /sanitize-history: the AI-tool histories rewritten with their credentials and personal data
// masked, in copies or in place. Files a tool has open for writing, or wrote in the last
// moments, are skipped rather than torn.

import { readdir, readFile, readlink, realpath } from 'node:fs/promises';
import { errors } from '../errors.js';
import { TIERS } from './detect/scan.js';
import { moduleById } from './sources/catalogue.js';

const QUIET_MS = 2000;
const O_ACCMODE = 3;

export async function sanitizeHistories({ mode = 'copy', tier = 'fast', home, countries, lane, now = Date.now }) {
  if (mode !== 'copy' && mode !== 'in-place') throw errors.auditBadMode();
  if (!TIERS.includes(tier)) throw errors.auditBadTier();
  const histories = moduleById('ai-assistants');
  const files = [];
  for (const target of histories.targets) {
    for (const f of await target.find(home))
      files.push({ ...f, tool: target.tool, format: formatOf(f.path, target.format) });
  }
  const writing = await openForWriting(files.map((f) => f.path));
  const results = await Promise.all(
    files.map(async (f) => {
      const base = { tool: f.tool, source: f.path, output: f.path, masked: 0 };
      if (writing.has(f.path) || now() - f.mtimeMs < QUIET_MS) return { ...base, skipped: 'being written by its tool' };
      if (f.size > histories.maxFileSize) return { ...base, skipped: 'too large' };
      try {
        const r = await lane.run('auditSanitize', { file: f.path, mode, tier, countries, format: f.format });
        return { ...base, ...r, tool: f.tool };
      } catch (err) {
        if (err?.status) throw err;
        return { ...base, skipped: `could not be rewritten (${err?.code ?? 'error'})` };
      }
    }),
  );
  return results.filter((r) => r.masked > 0 || r.skipped);
}

function formatOf(file, declared) {
  if (file.endsWith('.jsonl')) return 'jsonl';
  if (file.endsWith('.json')) return 'json';
  return declared === 'jsonl' || declared === 'json' ? 'text' : declared;
}

// Paths that some process holds open for writing, read from /proc (our own user's processes
// are the ones we can see, which are the tools that matter).
async function openForWriting(paths) {
  const wanted = new Set();
  for (const p of paths) wanted.add(await realpath(p).catch(() => p));
  const busy = new Set();
  let pids;
  try {
    pids = (await readdir('/proc')).filter((d) => /^\d+$/.test(d) && Number(d) !== process.pid);
  } catch {
    return busy;
  }
  await Promise.all(
    pids.map(async (pid) => {
      let fds;
      try {
        fds = await readdir(`/proc/${pid}/fd`);
      } catch {
        return;
      }
      for (const fd of fds) {
        const target = await readlink(`/proc/${pid}/fd/${fd}`).catch(() => null);
        if (!target || !wanted.has(target)) continue;
        const info = await readFile(`/proc/${pid}/fdinfo/${fd}`, 'utf8').catch(() => '');
        const flags = /flags:\s*([0-7]+)/.exec(info);
        if (flags && (parseInt(flags[1], 8) & O_ACCMODE) !== 0) busy.add(target);
      }
    }),
  );
  // Report under the names the caller used.
  const out = new Set();
  for (const p of paths) if (busy.has(await realpath(p).catch(() => p))) out.add(p);
  return out;
}
