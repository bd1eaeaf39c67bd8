// @ts-check
// Audit scans as background jobs: the files of the chosen source are found here, cut into
// pieces and scanned in the worker pool; what comes back is merged and saved as one run.
// The HTTP loop only plans and merges, so it stays responsive while a scan runs.

import { randomUUID } from 'node:crypto';
import { setMaxListeners } from 'node:events';
import { open } from 'node:fs/promises';
import os from 'node:os';
import { errors } from '../errors.js';
import { sharedPool } from '../workers/pool.js';
import { inShares } from '../workers/shares.js';
import { resolveTargets } from './sources/select.js';

// Pieces large enough that the margin read on both sides costs little, small enough that a
// cancel is noticed quickly and each thread holds little at once: with seven threads scanning,
// 4 MB pieces took the service to 300 MB, 3 MB ones keep it near 270. The thorough depth reads
// each byte more slowly.
const PIECE = { fast: 3 * 1024 * 1024, balanced: 2 * 1024 * 1024 };
const KEPT_JOBS = 50;
const MAX_DISTINCT = 200_000; // findings kept with their location; beyond this only counted
const DAY_MS = 86_400_000;

export class AuditJobs {
  constructor({
    store,
    home = os.homedir(),
    countries = null,
    pool = sharedPool(),
    now = Date.now,
    log = /** @type {(line: string) => void} */ (() => {}),
  }) {
    this.store = store;
    this.home = home;
    this.countries = countries;
    // Half the threads for certain: a scan is background work, and each thread scanning holds
    // its piece and what it makes of it. All the others but one too while nothing else waits
    // for a thread, which then has the next one free, a piece later at most; the last core is
    // the HTTP loop's, which merges what the threads find and answers meanwhile.
    this.lane = pool.lane({
      running: Math.max(1, Math.ceil(pool.size / 2)),
      spare: Math.max(1, pool.size - 1),
      waiting: Infinity,
    });
    this.now = now;
    this.log = log;
    this.jobs = new Map();
  }

  // Starts a scan and returns its job at once. `request`: { modules, targets, sinceDays, tier },
  // plus `pii` (true, false, or absent for "as the module says").
  async start(request) {
    const plan = await resolveTargets(request, this.home);
    const job = {
      id: randomUUID(),
      status: 'running',
      startedAt: this.now(),
      step: 'Looking for files…',
      scanned: 0,
      secrets: 0,
      pii: 0,
      controller: new AbortController(),
    };
    // Every piece of the scan listens for this one cancel.
    setMaxListeners(Infinity, job.controller.signal);
    this.jobs.set(job.id, job);
    this.#trim();
    job.done = this.#run(job, plan).then(
      (runId) => this.#finish(job, 'done', { runId }),
      (err) => {
        if (job.controller.signal.aborted) this.#finish(job, 'cancelled');
        else {
          this.log(`audit job failed (${err?.code ?? err?.name ?? 'Error'})`);
          job.error = err?.status ? err.message : 'the scan stopped on an internal error';
          this.#finish(job, 'failed');
        }
      },
    );
    return view(job);
  }

  list() {
    return [...this.jobs.values()].map(view);
  }

  // Stops a running job; answers once it has stopped, at most about a second later.
  async cancel(id) {
    const job = this.jobs.get(id);
    if (!job) throw errors.auditUnknownJob();
    if (job.status === 'running') {
      job.controller.abort();
      await Promise.race([job.done, new Promise((r) => setTimeout(r, 1000).unref())]);
    }
    return view(job);
  }

  // Runs a scan to its end and answers its run id (for the history commands, which wait).
  async runToEnd(request) {
    const { id } = await this.start(request);
    const job = this.jobs.get(id);
    await job.done;
    if (job.status !== 'done') throw job.status === 'cancelled' ? errors.auditCancelled() : errors.auditFailed();
    return job.runId;
  }

  #finish(job, status, extra = {}) {
    Object.assign(job, extra, { status, finishedAt: this.now(), step: undefined });
  }

  #trim() {
    for (const [id, job] of this.jobs) {
      if (this.jobs.size <= KEPT_JOBS) break;
      if (job.status !== 'running') this.jobs.delete(id);
    }
  }

  async #run(job, plan) {
    const signal = job.controller.signal;
    const cutoff = plan.sinceDays === null ? 0 : this.now() - plan.sinceDays * DAY_MS;
    const files = [];
    for (const target of plan.targets) {
      for (const file of await target.files()) {
        if (signal.aborted) throw signal.reason;
        if (file.mtimeMs < cutoff || file.size === 0 || file.size > plan.maxFileSize) continue;
        if (target.format !== 'strings' && (await looksBinary(file.path))) continue;
        files.push({ ...file, tool: target.tool, format: target.format, pii: target.pii });
      }
    }
    // A file two targets share is read once, for personal data when either asks for it.
    const byPath = new Map();
    for (const f of files) byPath.set(f.path, { ...f, pii: f.pii || Boolean(byPath.get(f.path)?.pii) });
    const unique = [...byPath.values()];
    const merged = new Merge(this.home);
    const pieceSize = PIECE[plan.tier];
    const key = this.store.key.toString('hex');
    let filesDone = 0;
    job.step = unique.length ? `Scanning ${plan.title.toLowerCase()}` : 'Nothing to scan';

    await Promise.all(
      unique.map(async (file) => {
        const pieces = [];
        for (let start = 0; start < file.size; start += pieceSize)
          pieces.push([start, Math.min(file.size, start + pieceSize)]);
        const merging = merged.file(file);
        const done = await Promise.all(
          pieces.map(([start, end], k) =>
            this.lane
              .run(
                'auditScan',
                {
                  path: file.path,
                  start,
                  end,
                  size: file.size,
                  format: file.format,
                  tier: plan.tier,
                  pii: file.pii,
                  countries: this.countries,
                  key,
                },
                { signal },
              )
              .then((r) => {
                if (r) for (const f of r.findings) job[f.kind === 'secret' ? 'secrets' : 'pii'] += f.count;
                return merging.arrive(k, r);
              }),
          ),
        ).then(
          () => true,
          (err) => {
            if (signal.aborted) throw signal.reason;
            if (err?.name === 'WorkerStopped' || err?.code === 'ENOENT' || err?.code === 'EACCES') return false; // gone or unreadable: skip the file
            throw err;
          },
        );
        if (done) await merging.finish();
        filesDone++;
        job.scanned = filesDone;
        job.step = `Scanning ${plan.title.toLowerCase()} · ${filesDone} of ${unique.length} files`;
      }),
    );
    if (signal.aborted) throw signal.reason;
    job.step = 'Saving results…';
    return this.store.saveRun({
      scannedAt: job.startedAt,
      modules: plan.modules,
      tier: plan.tier,
      sinceDays: plan.sinceDays,
      sessions: merged.files,
      tools: [...merged.piiTools],
      findings: merged.findings(),
    });
  }
}

// Findings of all pieces of all files, one record per value per file, with its first line.
// Each piece is merged as soon as those before it in its file are, a share at a time, so that
// neither a file of millions of findings nor its pieces kept until its end hold the HTTP loop.
class Merge {
  constructor(home) {
    this.home = home;
    this.records = new Map();
    this.files = 0;
    this.piiTools = new Set();
  }

  // The merging of one file's pieces: `arrive(k, result)` as each piece ends (in any order),
  // then `finish()` once all have. A file whose scan stops part way (gone, unreadable) keeps
  // what its pieces before that found.
  file(file) {
    const src = file.path.startsWith(`${this.home}/`) ? `~${file.path.slice(this.home.length)}` : file.path;
    const waiting = new Map(); // piece number -> result, until those before it are merged
    let next = 0;
    let linesBefore = 0;
    let chain = Promise.resolve();
    const mergeReady = async () => {
      while (waiting.has(next)) {
        const piece = waiting.get(next);
        waiting.delete(next++);
        if (!piece) continue;
        const at = linesBefore;
        await inShares(piece.findings.length, (from, to) => {
          for (let i = from; i < to; i++) this.#add(file, src, piece.findings[i], at);
        });
        linesBefore += piece.newlines;
      }
    };
    return {
      arrive: (k, result) => {
        waiting.set(k, result);
        chain = chain.then(mergeReady);
        return chain;
      },
      finish: async () => {
        await chain;
        this.files++;
      },
    };
  }

  #add(file, src, f, linesBefore) {
    if (f.kind === 'pii') this.piiTools.add(file.tool);
    // Past the cap, further values are still counted, in one record per type.
    const full = this.records.size >= MAX_DISTINCT;
    const key = full ? `${f.type}\0*` : `${f.type}\0${f.fingerprint}\0${src}`;
    const known = this.records.get(key);
    if (known) known.count += f.count;
    else {
      const line = f.line === null || full ? null : linesBefore + f.line;
      this.records.set(key, {
        type: f.type,
        kind: f.kind,
        high: f.high,
        fingerprint: full ? '' : f.fingerprint,
        preview: f.preview,
        tool: file.tool,
        src: full ? 'more places' : src,
        line,
        count: f.count,
      });
    }
  }

  findings() {
    return [...this.records.values()];
  }
}

// NUL bytes in the first few kilobytes: a binary file, not text to read.
async function looksBinary(file) {
  let handle;
  try {
    handle = await open(file, 'r');
    const buf = Buffer.alloc(8192);
    const { bytesRead } = await handle.read(buf, 0, buf.length, 0);
    return buf.subarray(0, bytesRead).includes(0);
  } catch {
    return true;
  } finally {
    await handle?.close();
  }
}

function view(job) {
  const out = {
    id: job.id,
    status: job.status,
    startedAt: job.startedAt,
    scanned: job.scanned,
    secrets: job.secrets,
    pii: job.pii,
  };
  if (job.step !== undefined) out.step = job.step;
  if (job.finishedAt !== undefined) out.finishedAt = job.finishedAt;
  if (job.error !== undefined) out.error = job.error;
  if (job.runId !== undefined) out.runId = job.runId;
  return out;
}
