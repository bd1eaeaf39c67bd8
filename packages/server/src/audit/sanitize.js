// @ts-check
// /sanitize-history: the AI-tool histories rewritten with their credentials and personal data
// masked, in place or in copies. Copies go into a folder of the data directory, under the
// names of the histories (as they stand under the home folder), never beside the histories,
// where the tools would list them as sessions of their own. Files a tool has open for writing,
// or wrote in the last moments, are skipped rather than torn.

import { readdir, readFile, readlink, realpath } from 'node:fs/promises';
import path from 'node:path';
import { errors } from '../errors.js';
import { TIERS } from './detect/scan.js';
import { journalOf } from './leftovers.js';
import { LEGACY_BACKUP, moduleById } from './sources/catalogue.js';

const QUIET_MS = 2000;
const O_ACCMODE = 3;
const COPIES_FOLDER = 'redacted-histories';

export async function sanitizeHistories({
  mode = 'copy',
  tier = 'fast',
  home,
  dataDir = null,
  countries,
  lane,
  now = Date.now,
}) {
  if (mode !== 'copy' && mode !== 'in-place') throw errors.auditBadMode();
  if (!TIERS.includes(tier)) throw errors.auditBadTier();
  if (mode === 'copy' && !dataDir) throw errors.auditNoCopiesFolder();
  const outDir = mode === 'copy' ? path.join(dataDir, COPIES_FOLDER) : null;
  const journal = dataDir ? journalOf(dataDir) : null;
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
      if (f.size > histories.maxFileSize) return { ...base, skipped: 'too large to redact' };
      const output = outDir ? copyName(f.path, home, outDir) : f.path;
      try {
        const r = await lane.run('auditSanitize', {
          file: f.path,
          output,
          mode,
          tier,
          countries,
          format: f.format,
          journal,
        });
        return { ...base, ...r, tool: f.tool };
      } catch (err) {
        if (err?.status) throw err;
        return { ...base, skipped: `could not be rewritten (${err?.code ?? 'error'})` };
      }
    }),
  );
  const out = results.filter((r) => r && (r.masked > 0 || r.skipped));
  return outDir ? out.map((r) => ({ ...r, outDir })) : out;
}

// Where the copy of a history goes: its path under the home folder, below `outDir`, with the
// leading dot of its first folder dropped so that the copies are not hidden there.
function copyName(file, home, outDir) {
  let rel = path.relative(home, file);
  if (rel.startsWith('..') || path.isAbsolute(rel)) rel = file.replace(/^\/+/, '');
  return path.join(outDir, rel.replace(/^\.(?=[^./])/, ''));
}

function formatOf(file, declared) {
  const name = file.replace(LEGACY_BACKUP, '');
  if (name.endsWith('.jsonl')) return 'jsonl';
  if (name.endsWith('.json')) return 'json';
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
