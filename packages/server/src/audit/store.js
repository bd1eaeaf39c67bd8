// @ts-check
// The audit database: past runs, their findings and the rotation marks, in SQLite (WAL) at the
// path the application gives. No finding keeps its value: only a keyed fingerprint, which tells
// the same value again across runs, and a censored preview.
//
// A database that cannot be opened or read is moved aside (never deleted: it is the user's
// history) and a new one started.
//
// A run holds up to hundreds of thousands of findings, and the database lives on the HTTP
// loop: a run is written, and read back, a share of a few milliseconds at a time, with turns of
// the loop between. The store's work is done one piece at a time, in order, so that no request
// ever sees a run half-written.

import { randomBytes } from 'node:crypto';
import {
  chmodSync,
  closeSync,
  constants,
  existsSync,
  lstatSync,
  mkdirSync,
  openSync,
  readFileSync,
  renameSync,
  writeSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { inShares } from '../workers/shares.js';
import { whyNotRewritten } from './sources/catalogue.js';

const require = createRequire(import.meta.url);
const SCHEMA_VERSION = 1;
const LOCATIONS_SHOWN = 5; // the panel lists five places per group and counts the rest
const NOT_REWRITTEN_LISTED = 50; // files the redaction leaves, listed with the reason
// Findings read back at once: a page of rows between two looks at the clock.
const ROWS_PER_PAGE = 256;

const SCHEMA = `
  CREATE TABLE IF NOT EXISTS runs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    scanned_at INTEGER NOT NULL,
    modules TEXT NOT NULL,
    tier TEXT NOT NULL,
    since_days INTEGER,
    sessions INTEGER NOT NULL,
    tools TEXT NOT NULL,
    total INTEGER NOT NULL,
    secret_total INTEGER NOT NULL,
    pii_total INTEGER NOT NULL
  );
  CREATE TABLE IF NOT EXISTS findings (
    run_id INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE,
    type TEXT NOT NULL,
    kind TEXT NOT NULL,
    high INTEGER NOT NULL,
    fingerprint TEXT NOT NULL,
    preview TEXT NOT NULL,
    tool TEXT NOT NULL,
    src TEXT NOT NULL,
    line INTEGER,
    count INTEGER NOT NULL
  );
  CREATE INDEX IF NOT EXISTS findings_by_run ON findings(run_id, type);
  CREATE TABLE IF NOT EXISTS rotations (
    type TEXT NOT NULL,
    fingerprint TEXT NOT NULL,
    rotated_at INTEGER NOT NULL,
    PRIMARY KEY (type, fingerprint)
  );
`;

// Opens (creating when needed) the database at `file`. `log` gets one line when a damaged
// database is set aside.
export function openStore(file, { log = /** @type {(line: string) => void} */ (() => {}), now = Date.now } = {}) {
  if (file === ':memory:') return new AuditStore(open(file), randomBytes(32), now);
  mkdirSync(path.dirname(file), { recursive: true, mode: 0o700 });
  let db;
  try {
    db = open(file);
  } catch (err) {
    const aside = `${file}.damaged-${now()}`;
    for (const suffix of ['', '-wal', '-shm']) {
      if (existsSync(file + suffix)) renameSync(file + suffix, aside + suffix);
    }
    log(
      `audit database could not be read (${err.code ?? err.name}); moved aside to ${path.basename(aside)}, starting a new one`,
    );
    db = open(file);
  }
  return new AuditStore(db, fingerprintKey(file), now);
}

function open(file) {
  if (file !== ':memory:') ownerOnly(file);
  const Database = require('better-sqlite3');
  const db = new Database(file);
  try {
    db.pragma('journal_mode = WAL');
    db.pragma('synchronous = NORMAL');
    db.pragma('foreign_keys = ON');
    const check = db.pragma('quick_check', { simple: true });
    if (check !== 'ok') throw Object.assign(new Error('damaged'), { code: 'SQLITE_CORRUPT' });
    const version = db.pragma('user_version', { simple: true });
    if (version > SCHEMA_VERSION) throw Object.assign(new Error('newer schema'), { code: 'SCHEMA_NEWER' });
    db.exec(SCHEMA);
    db.pragma(`user_version = ${SCHEMA_VERSION}`);
    return db;
  } catch (err) {
    db.close();
    throw err;
  }
}

// The database holds censored previews and the paths of every finding: it is made owner-only
// before SQLite opens it, which gives its -wal and -shm files the database's own mode. What an
// earlier version left readable by others is tightened.
function ownerOnly(file) {
  try {
    closeSync(openSync(file, constants.O_RDWR | constants.O_CREAT | constants.O_NOFOLLOW, 0o600));
  } catch {
    // SQLite's own open says what is wrong
  }
  for (const suffix of ['', '-wal', '-shm', '.key']) {
    try {
      const st = lstatSync(file + suffix);
      if (st.isFile() && st.mode & 0o077) chmodSync(file + suffix, st.mode & 0o7700);
    } catch {
      // not there
    }
  }
}

// The fingerprint key lives beside the database, owner-only, created once; without it a
// fingerprint of a short password could be tested against guesses.
function fingerprintKey(file) {
  const keyFile = `${file}.key`;
  try {
    const key = readFileSync(keyFile);
    if (key.length === 32) return key;
  } catch {
    // made below
  }
  const key = randomBytes(32);
  const tmp = `${keyFile}.${process.pid}.tmp`;
  const fd = openSync(tmp, 'w', 0o600);
  try {
    writeSync(fd, key);
  } finally {
    closeSync(fd);
  }
  renameSync(tmp, keyFile);
  return key;
}

class AuditStore {
  constructor(db, key, now) {
    this.db = db;
    this.key = key;
    this.now = now;
    this.queue = Promise.resolve();
    this.q = {
      insertRun:
        db.prepare(`INSERT INTO runs (scanned_at, modules, tier, since_days, sessions, tools, total, secret_total, pii_total)
        VALUES (@scannedAt, @modules, @tier, @sinceDays, @sessions, @tools, @total, @secretTotal, @piiTotal)`),
      insertFinding:
        db.prepare(`INSERT INTO findings (run_id, type, kind, high, fingerprint, preview, tool, src, line, count)
        VALUES (@runId, @type, @kind, @high, @fingerprint, @preview, @tool, @src, @line, @count)`),
      runs: db.prepare('SELECT id, scanned_at, modules, total FROM runs ORDER BY scanned_at DESC, id DESC LIMIT 200'),
      run: db.prepare('SELECT * FROM runs WHERE id = ?'),
      latest: db.prepare('SELECT * FROM runs ORDER BY scanned_at DESC, id DESC LIMIT 1'),
      previous: db.prepare(
        'SELECT * FROM runs WHERE modules = ? AND (scanned_at < ? OR (scanned_at = ? AND id < ?)) ORDER BY scanned_at DESC, id DESC LIMIT 1',
      ),
      span: db.prepare('SELECT min(rowid) AS first, max(rowid) AS last FROM findings WHERE run_id = ?'),
      findings: db.prepare(
        'SELECT type, kind, high, fingerprint, preview, tool, src, line, count FROM findings WHERE rowid BETWEEN ? AND ? AND run_id = ? ORDER BY rowid',
      ),
      rotatedOf: db.prepare('SELECT type, fingerprint FROM rotations'),
      fingerprintsOfType: db.prepare('SELECT DISTINCT fingerprint FROM findings WHERE type = ?'),
      rotate: db.prepare('INSERT OR IGNORE INTO rotations (type, fingerprint, rotated_at) VALUES (?, ?, ?)'),
      unrotate: db.prepare('DELETE FROM rotations WHERE type = ?'),
    };
  }

  close() {
    this.db.close();
  }

  // Runs `work` once all the store's work before it is done.
  #inTurn(work) {
    const done = this.queue.then(work);
    this.queue = done.catch(() => {});
    return done;
  }

  // Saves one finished run, in one transaction written a share at a time. `findings`: { type,
  // kind, high, fingerprint, preview, tool, src, line, count }, one per value per file.
  // Resolves with the run's id.
  saveRun({ scannedAt, modules, tier, sinceDays, sessions, tools, findings }) {
    return this.#inTurn(() => this.#saveRun({ scannedAt, modules, tier, sinceDays, sessions, tools, findings }));
  }

  async #saveRun({ scannedAt, modules, tier, sinceDays, sessions, tools, findings }) {
    let secretTotal = 0;
    let piiTotal = 0;
    for (const f of findings) {
      if (f.kind === 'secret') secretTotal += f.count;
      else piiTotal += f.count;
    }
    this.db.exec('BEGIN IMMEDIATE');
    try {
      const { lastInsertRowid } = this.q.insertRun.run({
        scannedAt,
        modules: JSON.stringify(modules),
        tier,
        sinceDays,
        sessions,
        tools: JSON.stringify(tools),
        total: secretTotal + piiTotal,
        secretTotal,
        piiTotal,
      });
      const runId = Number(lastInsertRowid);
      await inShares(findings.length, (from, to) => {
        for (let i = from; i < to; i++) {
          const f = findings[i];
          this.q.insertFinding.run({ ...f, runId, high: f.high ? 1 : 0, line: f.line ?? null });
        }
      });
      this.db.exec('COMMIT');
      return runId;
    } catch (err) {
      if (this.db.inTransaction) this.db.exec('ROLLBACK');
      throw err;
    }
  }

  runs() {
    return this.#inTurn(() =>
      this.q.runs
        .all()
        .map((r) => ({ id: r.id, scannedAt: r.scanned_at, total: r.total, modules: JSON.parse(r.modules) })),
    );
  }

  // The findings of one run (the latest when `id` is null) as the Audit panel reads them, with
  // the change against the previous run of the same modules; resolves with null when there is
  // no such run. The findings are read a share at a time.
  state(id = null) {
    return this.#inTurn(() => this.#state(id));
  }

  // Each finding of run `runId`, in the order written, a share at a time.
  async #eachFinding(runId, visit) {
    const { first, last } = this.q.span.get(runId);
    if (first === null) return;
    const page = (p) => {
      const from = first + p * ROWS_PER_PAGE;
      for (const f of this.q.findings.all(from, from + ROWS_PER_PAGE - 1, runId)) visit(f);
    };
    await inShares(
      Math.ceil((last - first + 1) / ROWS_PER_PAGE),
      (from, to) => {
        for (let p = from; p < to; p++) page(p);
      },
      1,
    );
  }

  async #state(id) {
    const run = id === null ? this.q.latest.get() : this.q.run.get(id);
    if (!run) return null;
    const previous = this.q.previous.get(run.modules, run.scanned_at, run.scanned_at, run.id);
    let seenBefore = null;
    if (previous) {
      seenBefore = new Set();
      await this.#eachFinding(previous.id, (k) => seenBefore.add(`${k.type}\0${k.fingerprint}\0${k.src}`));
    }
    const rotated = new Set(this.q.rotatedOf.all().map((r) => `${r.type}\0${r.fingerprint}`));

    const groups = new Map();
    // The files of this run's findings that the redaction of histories leaves as they are.
    const left = new Map();
    await this.#eachFinding(run.id, (f) => {
      if (left.size < NOT_REWRITTEN_LISTED && f.fingerprint !== '' && !left.has(f.src)) {
        const why = whyNotRewritten(f.tool);
        if (why) left.set(f.src, why);
      }
      let g = groups.get(f.type);
      if (!g) {
        g = { type: f.type, kind: f.kind, count: 0, high: false, locations: [], delta: 0, allRotated: true };
        groups.set(f.type, g);
      }
      g.count += f.count;
      g.high ||= f.high === 1;
      if (g.locations.length < LOCATIONS_SHOWN) {
        const loc = { preview: f.preview, tool: f.tool, src: f.src };
        if (f.line !== null) loc.line = f.line;
        g.locations.push(loc);
      }
      if (seenBefore && !seenBefore.has(`${f.type}\0${f.fingerprint}\0${f.src}`)) g.delta += f.count;
      if (!rotated.has(`${f.type}\0${f.fingerprint}`)) g.allRotated = false;
    });
    const ordered = [...groups.values()].sort(
      (a, b) => b.high - a.high || b.count - a.count || (a.type < b.type ? -1 : 1),
    );
    const state = {
      runId: run.id,
      scannedAt: run.scanned_at,
      sessions: run.sessions,
      tools: JSON.parse(run.tools),
      modules: JSON.parse(run.modules),
      total: run.total,
      secretTotal: run.secret_total,
      piiTotal: run.pii_total,
      groups: ordered.map(({ allRotated, delta, ...g }) => (seenBefore ? { ...g, delta } : g)),
      rotated: ordered.filter((g) => g.kind === 'secret' && g.allRotated).map((g) => g.type),
      notRewritten: [...left].map(([src, why]) => ({ src, why })),
    };
    if (previous) {
      state.previousScannedAt = previous.scanned_at;
      state.totalDelta = run.total - previous.total;
    }
    return state;
  }

  // Marks every value of a credential type seen so far as rotated (or clears the marks). A
  // value of that type found later is a new task, so the mark covers only values already known.
  rotate(type, rotated) {
    return this.#inTurn(() => this.#rotate(type, rotated));
  }

  #rotate(type, rotated) {
    if (!rotated) return { type, rotated: false, values: this.q.unrotate.run(type).changes };
    const at = this.now();
    const mark = this.db.transaction(() => {
      let n = 0;
      for (const { fingerprint } of this.q.fingerprintsOfType.all(type))
        n += this.q.rotate.run(type, fingerprint, at).changes;
      return n;
    });
    return { type, rotated: true, values: mark() };
  }
}
