// @ts-check
import {
  closeSync,
  fdatasyncSync,
  fsyncSync,
  mkdirSync,
  openSync,
  readFileSync,
  renameSync,
  unlinkSync,
  writeSync,
} from 'node:fs';
import { dirname } from 'node:path';
import { errors, logText } from '../errors.js';

// The numbers that tokens take, per token type, for the whole installation. Every mapping takes
// the next number of a type, so one token names one value however many mappings came and went:
// a text masked with a mapping that was forgotten, expired or lost with a restart must never
// meet another mapping's values when it is restored.
//
// The highest number that may be in use is kept in a small file of the data folder, outside the
// mapping store, so that forgetting the mappings keeps it. It holds type names and numbers,
// nothing of any text. A number is saved as used before it is handed out: a mask promises the
// numbers it may need before it decides anything, and the file is raised past them first when
// it is behind, so a mask that cannot save them is refused before it changes anything, and a
// crash at any point leaves the file ahead of every token that left the service.

export const NUMBERS_FILE = 'token-numbers.json';
const VERSION = 1;
// Numbers of a type saved ahead of what a mask needs, so that the file is flushed to the disk
// once every so many new values rather than at every paste; after a restart the numbers of a
// type go on past them, so they jump by this much at most.
export const AHEAD = 32;

export class TokenNumbers {
  // `path`: the file, or null to number in memory only (for this process alone).
  constructor(path = null) {
    this.path = path;
    this.last = new Map(); // type name -> last number handed out
    this.saved = new Map(); // type name -> highest number the file holds as used
    this.promised = new Map(); // type name -> numbers promised to masks still deciding
    this.unread = null; // error code while the file could not be read
    this.failing = null; // error code of the last failed save, until one succeeds
  }

  // Reads the file at start. A missing file is a first start; a damaged one is said and written
  // anew from what the mappings hold; one that cannot be read is tried again at the next mask,
  // and masks are refused meanwhile: numbering on from less than it holds could reuse a token.
  load(log = (/** @type {string} */ _line) => {}) {
    if (!this.path) return;
    try {
      this.#merge(this.#read());
      this.unread = null;
    } catch (err) {
      if (err.damaged) {
        log(logText.numbersDamaged());
        this.unread = null;
      } else {
        log(logText.numbersUnreadable(err.code));
        this.unread = err.code || 'EIO';
      }
    }
  }

  // Numbers a mapping already holds (read from the store, or handed over) are never issued again.
  raise(counters) {
    for (const [name, n] of counters) {
      if (n > (this.last.get(name) ?? 0)) this.last.set(name, n);
    }
  }

  // Whether numbers are in use that the file does not hold yet (a store written before the file
  // was kept, say): `save` brings it up to date.
  get behind() {
    for (const [name, n] of this.last) if (n > (this.saved.get(name) ?? 0)) return true;
    return false;
  }

  // Promises `need` more numbers per type name (a Map) to a mask about to decide its values, and
  // saves them as used first when the file is behind. Returns the grant that `take` draws on and
  // `settle` ends. Throws a ServiceError when the file cannot be read or written.
  promise(need) {
    const grant = new Map();
    for (const [name, k] of need) if (k > 0) grant.set(name, k);
    if (grant.size === 0) return grant;
    let short = false;
    for (const [name, k] of grant) {
      const promised = (this.promised.get(name) ?? 0) + k;
      if (this.path && (this.last.get(name) ?? 0) + promised > (this.saved.get(name) ?? 0)) short = true;
    }
    if (short) this.save(grant, AHEAD);
    for (const [name, k] of grant) this.promised.set(name, (this.promised.get(name) ?? 0) + k);
    return grant;
  }

  // The next number of a type. Drawn from the grant while it lasts; past it (which a grant sized
  // as `promise` asks never is) the number is still new, and the file catches up at the next save.
  take(name, grant = null) {
    const n = (this.last.get(name) ?? 0) + 1;
    this.last.set(name, n);
    const left = grant?.get(name) ?? 0;
    if (left > 0) {
      grant.set(name, left - 1);
      this.#unpromise(name, 1);
    }
    return n;
  }

  // Gives back what a mask promised and did not use.
  settle(grant) {
    for (const [name, k] of grant) this.#unpromise(name, k);
    grant.clear();
  }

  #unpromise(name, k) {
    const left = (this.promised.get(name) ?? 0) - k;
    if (left > 0) this.promised.set(name, left);
    else this.promised.delete(name);
  }

  // Writes the file with every number in use or promised, and `extra` more per type (with `ahead`
  // more again for those types), merged with what the file holds now (another process of the
  // same installation may have written it).
  save(extra = new Map(), ahead = 0) {
    if (!this.path) return;
    try {
      if (this.unread) {
        this.#merge(this.#read());
        this.unread = null;
      }
      let onDisk = new Map();
      try {
        onDisk = this.#read();
      } catch (err) {
        if (!err.damaged) throw err;
      }
      // Beyond what this process saved, the file holds another's numbers: never given here.
      for (const [name, n] of onDisk) {
        if (n > (this.saved.get(name) ?? 0) && n > (this.last.get(name) ?? 0)) this.last.set(name, n);
      }
      const used = new Map(onDisk);
      for (const [name, n] of this.saved) if (n > (used.get(name) ?? 0)) used.set(name, n);
      for (const name of new Set([...this.last.keys(), ...this.promised.keys(), ...extra.keys()])) {
        const more = extra.has(name) ? extra.get(name) + ahead : 0;
        const n = (this.last.get(name) ?? 0) + (this.promised.get(name) ?? 0) + more;
        if (n > (used.get(name) ?? 0)) used.set(name, n);
      }
      this.#write(used);
      this.saved = used;
      this.failing = null;
    } catch (err) {
      const code = err.code || 'EIO';
      this.failing = code;
      throw errors.numbersNotSaved(code);
    }
  }

  // Numbers the file holds as used, read when nothing is promised, are never handed out.
  #merge(onDisk) {
    for (const [name, n] of onDisk) {
      if (n > (this.saved.get(name) ?? 0)) this.saved.set(name, n);
      if (n > (this.last.get(name) ?? 0)) this.last.set(name, n);
    }
  }

  // The file's numbers; an empty map when there is none. Throws the read error, or one marked
  // `damaged` for a file that is not ours.
  #read() {
    let text;
    try {
      text = readFileSync(/** @type {string} */ (this.path), 'utf8');
    } catch (err) {
      if (err.code === 'ENOENT') return new Map();
      throw err;
    }
    const numbers = new Map();
    try {
      const data = JSON.parse(text);
      if (data?.version !== VERSION || typeof data.used !== 'object' || data.used === null) throw new Error('format');
      for (const [name, n] of Object.entries(data.used)) {
        if (!/^[A-Z0-9_]+$/.test(name) || !Number.isSafeInteger(n) || n < 0) throw new Error('format');
        numbers.set(name, n);
      }
    } catch {
      throw Object.assign(new Error('damaged'), { damaged: true });
    }
    return numbers;
  }

  // Written whole into a file of our own, owner-only from its first byte, flushed, and renamed
  // over the old one: a crash leaves the old file or the new, never a part of one.
  #write(used) {
    const path = /** @type {string} */ (this.path);
    const text = JSON.stringify({ version: VERSION, used: Object.fromEntries([...used].sort()) });
    const tmp = `${path}.tmp-${process.pid}`;
    let fd = null;
    try {
      try {
        unlinkSync(tmp);
      } catch {}
      try {
        fd = openSync(tmp, 'wx', 0o600);
      } catch (err) {
        if (err.code !== 'ENOENT') throw err;
        mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
        fd = openSync(tmp, 'wx', 0o600);
      }
      const bytes = Buffer.from(text, 'utf8');
      for (let at = 0; at < bytes.length;) at += writeSync(fd, bytes, at);
      fdatasyncSync(fd);
      closeSync(fd);
      fd = null;
      renameSync(tmp, path);
    } catch (err) {
      if (fd !== null) {
        try {
          closeSync(fd);
        } catch {}
      }
      try {
        unlinkSync(tmp);
      } catch {}
      throw err;
    }
    // The rename itself is made durable with the folder; a folder that cannot be flushed still
    // holds the new file, which is as much as most file systems promise.
    try {
      const dir = openSync(dirname(path), 'r');
      try {
        fsyncSync(dir);
      } finally {
        closeSync(dir);
      }
    } catch {}
  }
}
