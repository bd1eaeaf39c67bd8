import { randomUUID } from 'node:crypto';
import { errors, logText } from '../errors.js';
import { FRAME_OVERHEAD } from './frames.js';
import { Mapping, partsText } from './mapping.js';
import { body, bodyInShares, bodyParts, replay } from './replay.js';

// Memory bounds. Every /mask without an id opens a mapping (the application's self-test does it
// on every run), so old mappings are dropped least recently used first beyond these caps.
export const DEFAULT_LIMITS = { maxMappings: 5000, maxEntries: 500_000 };
// A mapping's last use is saved at this granularity, so that restoring alone rarely writes.
const USE_SAVE_GRANULARITY_MS = 60_000;
// While the store cannot be read or written, it is tried again at this pace.
const RETRY_MS = 3000;
// The store is rewritten whole once this much of it is superseded and it is at least half waste.
const COMPACT_MIN_BYTES = 1 << 20;
// A frame of this many entries or more, when its mask asks for it, is sealed a share at a time.
const ENTRIES_IN_SHARES = 2048;

// All mappings of the process, in least-recently-used order, with expiry, memory caps and the
// optional encrypted store behind them.
//
// Every change is appended to the store before the reply that reports it, in the order the
// changes were made. Restoring reads memory only and never fails for the disk's sake. When the
// store cannot be written, masks fail with the reason and what is only in memory goes out as
// soon as a write succeeds again.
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
    // Frames numbered and not yet written, in order: { frame, batch }, `frame` null while it is
    // sealed. Frames of a mapping whose large body is still being written out wait in `held`
    // (id -> [{ id, oseq, body, saved, batch }], `body` null until ready), so that only the
    // frames of that mapping wait for it.
    this.pending = [];
    this.held = new Map();
    this.batch = null; // the commit under way: { left: its frames not yet written }
    this.waiting = new Set(); // batches of commits waiting for their frames, with resolve/reject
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
  //
  // With `inShares` (a large text's mask), a large frame is written out and sealed a share at a
  // time between other requests. A commit whose frames wait for such a frame returns a promise
  // instead, settled once they are in the file (or with the ServiceError).
  commit(mapping, { inShares = false } = {}) {
    this.#assertLoaded();
    const batch = { left: 0 };
    this.batch = batch;
    try {
      this.#use(mapping);
      this.#evict(mapping);
      this.#record(mapping, inShares);
    } finally {
      this.batch = null;
    }
    const failed = this.#save({ required: true });
    if (failed) throw errors.storeWriteFailed(failed);
    if (batch.left === 0) return undefined;
    return new Promise((resolve, reject) => this.waiting.add(Object.assign(batch, { resolve, reject })));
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
  #record(mapping, inShares = false) {
    // Without a store nothing ever takes the changes, which would pile up for the mapping's life.
    if (!this.vault) mapping.markSaved();
    if (!this.vault || this.rewriteNeeded) return;
    const saved = this.stored.get(mapping.id);
    if (!saved) {
      const whole = bodyParts.whole(mapping.snapshotParts());
      this.#queue(mapping.id, { next: 0, usedAt: mapping.usedAt, bytes: 0 }, whole, inShares);
      mapping.markSaved();
      return;
    }
    const changes = mapping.takeChangeParts();
    if (changes !== null) this.#queue(mapping.id, saved, bodyParts.changes(changes), inShares);
    else if (mapping.usedAt - saved.usedAt >= USE_SAVE_GRANULARITY_MS) {
      this.waste += FRAME_OVERHEAD + 32; // the use it saved before
      this.#queue(mapping.id, saved, body.used(mapping.usedAt));
    } else return;
    saved.usedAt = mapping.usedAt;
  }

  // Queues a frame of `content`: a body's text, or a mapping's parts (see `bodyParts`).
  #queue(id, saved, content, inShares = false) {
    if (saved.bytes > 0) this.waste += FRAME_OVERHEAD; // would be one frame, rewritten whole
    this.stored.set(id, saved);
    const large = typeof content !== 'string' && inShares && content.entries.length >= ENTRIES_IN_SHARES;
    const text = typeof content === 'string' || large ? content : partsText(content);
    const item = this.#enqueue({ id, oseq: saved.next++, body: large ? null : text, saved });
    if (large) this.#writeOut(item, content);
  }

  // Numbers a frame now, or holds it behind a large body of its mapping still being written out.
  #enqueue(item) {
    if (this.batch) {
      item.batch = this.batch;
      this.batch.left++;
    }
    const held = this.held.get(item.id);
    if (held) held.push(item);
    else if (item.body === null) this.held.set(item.id, [item]);
    else this.#number(item);
    return item;
  }

  // Writes a large body out a share at a time; then its mapping's frames go on in order.
  #writeOut(item, parts) {
    bodyInShares(parts).then(
      (text) => {
        item.body = text;
        if (item.dropped) return; // a rewrite wrote it meanwhile
        const held = this.held.get(item.id);
        if (held[0] !== item) return; // numbered after the large frame before it
        try {
          while (held.length && held[0].body !== null) this.#number(held.shift());
          if (held.length === 0) this.held.delete(item.id);
        } catch {
          this.rewriteNeeded = true; // what could not be numbered is written with the whole store
          this.#saveLater();
        }
      },
      () => {
        // Its place in its mapping's frames is lost with it, so the store is written whole.
        if (item.dropped) return;
        this.rewriteNeeded = true;
        this.#saveLater();
      },
    );
  }

  // Gives a frame its number and seals it; a large one is sealed a share at a time, in its place.
  #number(item) {
    if (typeof item.body === 'string') {
      const frame = this.vault.frame(item.id, item.oseq, item.body);
      item.saved.bytes += frame.length;
      this.pending.push({ frame, batch: item.batch });
      return;
    }
    const place = { frame: null, batch: item.batch };
    this.pending.push(place);
    this.vault.sealInShares(this.vault.reserve(item.id, item.oseq), item.body).then(
      (frame) => {
        place.frame = frame;
        item.saved.bytes += frame.reduce((n, b) => n + b.length, 0);
        this.#saveLater();
      },
      () => {
        // Its frame number is lost with it, so the store is written whole from memory instead.
        if (this.pending.includes(place)) this.rewriteNeeded = true;
        this.#saveLater();
      },
    );
  }

  // Saves what a large frame held up, for the commits waiting on it or in the background.
  #saveLater() {
    this.#save({ required: this.waiting.size > 0 });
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
    this.#enqueue({ id, oseq: saved.next, body: body.dropped(), saved });
    this.waste += saved.bytes + FRAME_OVERHEAD + 16;
  }

  // Brings the file up to date with memory: sets an unreadable file aside, rewrites the store
  // whole when it must (or when it is mostly waste), else appends what is queued up to a frame
  // still being sealed. Returns the error code of a failure, for the caller that needs the save
  // (a mask), and fails the commits still waiting; a failure is noted and tried again on a
  // timer, so restores never wait on a failing disk.
  #save({ required, atStart = false, retry = false }) {
    if (!this.vault) return null;
    if (!required && !atStart && !retry && this.failing !== null) return null;
    try {
      if (this.asideNeeded) {
        this.log(logText.storeSetAside(this.vault.setAside()));
        this.asideNeeded = false;
      }
      // Frames waiting behind one being sealed are tried once it is: nothing is known yet.
      if (!this.#write(atStart)) return null;
    } catch (err) {
      const code = err.code || 'EIO';
      if (this.failing !== code) this.log(atStart ? logText.storeNotWritable(code) : logText.storeWriteFailed(code));
      this.failing = code;
      this.#retryLater();
      this.#settle(code);
      return code;
    }
    if (this.failing !== null) this.log(logText.storeWritable());
    this.failing = null;
    this.#settle(null);
    return null;
  }

  // Answers the waiting commits whose frames are all in the file, or all of them with a failure.
  #settle(failed) {
    for (const batch of this.waiting) {
      if (batch.left === 0) batch.resolve();
      else if (failed) batch.reject(errors.storeWriteFailed(failed));
      else continue;
      this.waiting.delete(batch);
    }
  }

  // Returns false when it could try nothing: what is queued waits for a large frame.
  #write(atStart) {
    // Not while a large frame is on its way: a compaction would write it out all at once.
    const busy = this.held.size > 0 || this.pending.some((p) => p.frame === null);
    const compact = !busy && !this.rewriteNeeded && this.waste > COMPACT_MIN_BYTES && this.waste * 2 > this.vault.size;
    if (this.rewriteNeeded || compact) {
      try {
        this.#rewrite();
        return true;
      } catch (err) {
        if (this.rewriteNeeded) throw err; // a compaction that failed leaves the queue to append
      }
    }
    try {
      let ready = 0;
      while (ready < this.pending.length && this.pending[ready].frame !== null) ready++;
      if (ready === 0 && (this.pending.length || this.held.size) && !atStart) return false;
      if (ready || atStart) this.vault.append(this.pending.slice(0, ready).map((p) => p.frame));
      for (const { batch } of this.pending.splice(0, ready)) if (batch) batch.left--;
    } catch (err) {
      if (!err.gone) throw err;
      // The file went away under us: everything memory holds is written anew.
      this.rewriteNeeded = true;
      this.#rewrite();
    }
    return true;
  }

  #rewrite() {
    const items = [...this.mappings.values()].map((m) => ({ id: m.id, body: body.whole(m.snapshot()) }));
    this.vault.rewrite(items);
    // Whatever was queued is in the new file now.
    for (const item of [...this.pending, ...[...this.held.values()].flat()]) {
      item.dropped = true;
      if (item.batch) item.batch.left = 0;
    }
    this.held = new Map();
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
