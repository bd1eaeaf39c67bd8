import { randomUUID } from 'node:crypto';
import { errors, logText } from '../errors.js';
import { FRAME_OVERHEAD } from './frames.js';
import { Mapping } from './mapping.js';
import { body, replay } from './replay.js';

// Memory bounds. Every /mask without an id opens a mapping (the application's self-test does it
// on every run), so old mappings are dropped least recently used first beyond these caps.
export const DEFAULT_LIMITS = { maxMappings: 5000, maxEntries: 500_000 };
// A mapping's last use is saved at this granularity, so that restoring alone rarely writes.
const USE_SAVE_GRANULARITY_MS = 60_000;
// While the store cannot be read or written, it is tried again at this pace.
const RETRY_MS = 3000;
// The store is rewritten whole once this much of it is superseded and it is at least half waste.
const COMPACT_MIN_BYTES = 1 << 20;

// All mappings of the process, in least-recently-used order, with expiry, memory caps and the
// optional encrypted store behind them.
//
// Every change is appended to the store before the reply that reports it. Restoring reads memory
// only and never fails for the disk's sake. When the store cannot be written, masks fail with
// the reason and what is only in memory goes out as soon as a write succeeds again.
export class MappingRegistry {
  constructor({
    vault = null,
    ttlMs = null,
    limits = DEFAULT_LIMITS,
    now = Date.now,
    log = () => {},
    retryMs = RETRY_MS,
  } = {}) {
    this.vault = vault;
    this.retryMs = retryMs;
    this.ttlMs = ttlMs;
    this.limits = limits;
    this.now = now;
    this.log = log;
    this.mappings = new Map(); // Map order is the recency order: oldest first
    this.stored = new Map(); // id -> { next: owner frame number, usedAt: as saved, bytes }
    this.pending = []; // frames not yet written, in order
    this.rewriteNeeded = false; // the file must be written whole before anything is appended
    this.asideNeeded = false; // ... and what stands there moved away first
    this.waste = 0; // bytes of the file that no longer count
    this.loaded = vault === null;
    this.unreadable = null; // error code while the store could not be read
    this.failing = null; // error code of the last failed write, until one succeeds
    this.retryTimer = null;
  }

  // Reads the store once, at start. A store that cannot be read just now is tried again later
  // and nothing is written meanwhile; one that cannot be read at all is set aside.
  load({ retries = true } = {}) {
    if (!this.vault) return;
    const found = this.vault.read({ retries });
    if (found.kind === 'unavailable') {
      if (this.unreadable !== found.code) this.log(logText.storeUnavailable(found.code));
      this.unreadable = found.code;
      this.#retryLater();
      return;
    }
    if (this.unreadable) this.log(logText.storeReadAgain());
    this.unreadable = null;
    this.loaded = true;

    let list = [];
    if (found.kind === 'unreadable') {
      this.log(logText.storeUnreadable(found.why));
      this.asideNeeded = true;
      this.rewriteNeeded = true;
    } else if (found.kind === 'legacy') {
      list = found.mappings.flatMap((m) => {
        try {
          return [{ mapping: Mapping.fromSnapshot(m), next: 0 }];
        } catch {
          return [];
        }
      });
      if (list.length !== found.mappings.length) {
        this.log(logText.storeDamaged(found.mappings.length - list.length, 0));
        this.asideNeeded = true;
      }
      this.rewriteNeeded = true; // into the current format
    } else if (found.kind === 'log') {
      const { mappings, damaged, sealed } = replay(found);
      list = mappings;
      if (damaged || sealed) {
        this.log(logText.storeDamaged(damaged, sealed));
        this.asideNeeded = true;
        this.rewriteNeeded = true;
      } else if (found.torn) {
        this.log(logText.storeTornTail());
      }
    }

    let expired = 0;
    for (const { mapping, next } of list.sort((a, b) => a.mapping.usedAt - b.mapping.usedAt)) {
      this.mappings.set(mapping.id, mapping);
      if (!this.rewriteNeeded) this.stored.set(mapping.id, { next, usedAt: mapping.usedAt, bytes: 0 });
      if (this.#expired(mapping)) expired++;
    }
    this.log(logText.storeLoaded(this.mappings.size - expired, expired));
    this.#sweep();
    this.#save({ required: false, atStart: true });
  }

  // Forgets the mappings past their time, on disk too. Runs on a timer.
  expire() {
    if (!this.loaded) return;
    this.#sweep();
    this.#save({ required: false });
  }

  #expired(mapping) {
    return this.ttlMs !== null && this.now() - mapping.usedAt > this.ttlMs;
  }

  #assertLoaded() {
    if (!this.loaded) throw errors.storeNotRead(this.unreadable);
  }

  // The mapping named by `id`, or null when there is none (never issued, expired, dropped).
  get(id) {
    this.#assertLoaded();
    const mapping = this.mappings.get(id);
    if (!mapping) return null;
    if (this.#expired(mapping)) {
      this.#drop(mapping.id);
      return null;
    }
    return mapping;
  }

  // The mapping a mask with `id` extends, or null for a new one: a sealed mapping is only
  // restored from.
  getForMasking(id) {
    const mapping = this.get(id);
    return mapping && !mapping.sealed ? mapping : null;
  }

  create() {
    this.#assertLoaded();
    return new Mapping(randomUUID(), this.now());
  }

  // Refuses a mask that would push one mapping past the entry cap before anything changes.
  // What counts is the distinct values it does not hold yet, not how often they occur.
  checkRoom(mapping, found, text) {
    const room = this.limits.maxEntries - mapping.size;
    if (found.length <= room) return;
    const fresh = new Set();
    for (const span of found) {
      const value = text.slice(span.start, span.end);
      if (mapping.find(span.type, value)) continue;
      fresh.add(`${span.type}\u0000${value}`);
      if (fresh.size > room) throw errors.mappingFull(this.limits.maxEntries);
    }
  }

  // Records a mask with `mapping` (new or not), enforces the caps on the others, and saves
  // what changed before returning. Throws a ServiceError when it cannot be saved.
  commit(mapping) {
    this.#assertLoaded();
    this.#use(mapping);
    this.#evict(mapping);
    this.#record(mapping);
    this.#save({ required: true });
  }

  // Records a restore with `mapping`. Never fails: its last use goes to the disk when it can.
  touch(mapping) {
    this.#use(mapping);
    this.#record(mapping);
    this.#save({ required: false });
  }

  #use(mapping) {
    mapping.usedAt = this.now();
    this.mappings.delete(mapping.id);
    this.mappings.set(mapping.id, mapping);
    this.#sweep();
  }

  // Queues what the store does not hold of `mapping` yet.
  #record(mapping) {
    if (!this.vault || this.rewriteNeeded) return;
    const saved = this.stored.get(mapping.id);
    if (!saved) {
      this.#queue(mapping.id, { next: 0, usedAt: mapping.usedAt, bytes: 0 }, body.whole(mapping.snapshot()));
      mapping.markSaved();
      return;
    }
    const changes = mapping.takeChanges();
    if (changes !== null) this.#queue(mapping.id, saved, body.changes(changes));
    else if (mapping.usedAt - saved.usedAt >= USE_SAVE_GRANULARITY_MS) {
      this.waste += FRAME_OVERHEAD + 32; // the use it saved before
      this.#queue(mapping.id, saved, body.used(mapping.usedAt));
    } else return;
    saved.usedAt = mapping.usedAt;
  }

  #queue(id, saved, text) {
    const frame = this.vault.frame(id, saved.next++, text);
    if (saved.bytes > 0) this.waste += FRAME_OVERHEAD; // would be one frame, rewritten whole
    saved.bytes += frame.length;
    this.stored.set(id, saved);
    this.pending.push(frame);
  }

  #sweep() {
    if (this.ttlMs === null) return;
    for (const mapping of this.mappings.values()) {
      if (!this.#expired(mapping)) break; // oldest first: the rest are younger
      this.#drop(mapping.id);
    }
  }

  #evict(keep) {
    let total = 0;
    for (const m of this.mappings.values()) total += m.size;
    let dropped = 0;
    for (const mapping of this.mappings.values()) {
      if (this.mappings.size <= this.limits.maxMappings && total <= this.limits.maxEntries) break;
      if (mapping === keep) continue;
      total -= mapping.size;
      this.#drop(mapping.id);
      dropped++;
    }
    if (dropped) this.log(logText.evicted(dropped));
  }

  #drop(id) {
    this.mappings.delete(id);
    const saved = this.stored.get(id);
    if (!saved) return;
    this.stored.delete(id);
    if (this.rewriteNeeded) return;
    this.pending.push(this.vault.frame(id, saved.next, body.dropped()));
    this.waste += saved.bytes + FRAME_OVERHEAD + 16;
  }

  // Brings the file up to date with memory: sets an unreadable file aside, rewrites the store
  // whole when it must (or when it is mostly waste), else appends what is queued. A failure is
  // thrown as a ServiceError when the caller needs the save (a mask); otherwise it is noted and
  // tried again on a timer, so restores never wait on a failing disk.
  #save({ required, atStart = false, retry = false }) {
    if (!this.vault) return;
    if (!required && !atStart && !retry && this.failing !== null) return;
    try {
      if (this.asideNeeded) {
        this.log(logText.storeSetAside(this.vault.setAside()));
        this.asideNeeded = false;
      }
      this.#write(atStart);
    } catch (err) {
      const code = err.code || 'EIO';
      if (this.failing !== code) this.log(atStart ? logText.storeNotWritable(code) : logText.storeWriteFailed(code));
      this.failing = code;
      this.#retryLater();
      if (required) throw errors.storeWriteFailed(code);
      return;
    }
    if (this.failing !== null) this.log(logText.storeWritable());
    this.failing = null;
  }

  #write(atStart) {
    const compact = !this.rewriteNeeded && this.waste > COMPACT_MIN_BYTES && this.waste * 2 > this.vault.size;
    if (this.rewriteNeeded || compact) {
      try {
        this.#rewrite();
        return;
      } catch (err) {
        if (this.rewriteNeeded) throw err; // a compaction that failed leaves the queue to append
      }
    }
    try {
      if (this.pending.length || atStart) this.vault.append(this.pending);
      this.pending = [];
    } catch (err) {
      if (!err.gone) throw err;
      // The file went away under us: everything memory holds is written anew.
      this.rewriteNeeded = true;
      this.#rewrite();
    }
  }

  #rewrite() {
    const items = [...this.mappings.values()].map((m) => ({ id: m.id, body: body.whole(m.snapshot()) }));
    this.vault.rewrite(items);
    this.stored = new Map();
    for (const m of this.mappings.values()) {
      m.markSaved();
      this.stored.set(m.id, { next: 1, usedAt: m.usedAt, bytes: 0 });
    }
    this.pending = [];
    this.waste = 0;
    this.rewriteNeeded = false;
  }

  #retryLater() {
    if (this.retryTimer) return;
    this.retryTimer = setInterval(() => this.#retry(), this.retryMs);
    this.retryTimer.unref();
  }

  #retry() {
    if (!this.loaded) this.load({ retries: false });
    else this.#save({ required: false, retry: true });
    if (this.loaded && this.failing === null) {
      clearInterval(this.retryTimer);
      this.retryTimer = null;
    }
  }

  // What keeps the store from working, for the application to show; null when nothing does.
  problem() {
    if (!this.loaded) return logText.storeUnavailable(this.unreadable);
    if (this.failing !== null) return logText.storeNotWritable(this.failing);
    return null;
  }
}
