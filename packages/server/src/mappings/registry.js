// @ts-check
import { randomUUID } from 'node:crypto';
import { errors, logText } from '../errors.js';
import { FRAME_OVERHEAD } from './frames.js';
import { Mapping, partsText } from './mapping.js';
import { TokenNumbers } from './numbers.js';
import { body, bodyInShares, bodyParts, replay } from './replay.js';

// Memory bounds. Every /mask without an id opens a mapping (the application's self-test does it
// on every run), so old mappings are dropped least recently used first beyond these caps.
const DEFAULT_LIMITS = { maxMappings: 5000, maxEntries: 500_000 };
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
// changes were made: a mask is saved first and published after, so a mapping's state that a
// reply reports is always one the store holds. A mask that cannot be saved changes nothing: its
// mapping goes back to what the store holds (a new one is forgotten) and nothing is dropped to
// make room for it. Restoring reads memory only and never fails for the disk's sake; when the
// store cannot be written, masks fail with the reason and what restores changed goes out as
// soon as a write succeeds again.
export class MappingRegistry {
  constructor({
    vault = null,
    ttlMs = null,
    limits = DEFAULT_LIMITS,
    now = Date.now,
    log = /** @type {(line: string) => void} */ (() => {}),
    retryMs = RETRY_MS,
    numbers = new TokenNumbers(),
    every = repeat,
  } = {}) {
    this.vault = vault;
    // Token numbers, shared by all mappings: a number given in one is never given in another; and
    // the surrogates given by any of them, never given by another.
    this.numbers = numbers;
    this.issued = new Set();
    this.retryMs = retryMs;
    this.every = every; // (ms, fn) => stop: the timer the store is tried again on
    this.ttlMs = ttlMs;
    this.limits = limits;
    this.now = now;
    this.log = log;
    this.mappings = new Map(); // Map order is the recency order: oldest first
    // Mappings of masks not saved yet: not counted by the caps, and forgotten if the save fails.
    this.unpublished = new Set();
    // Mappings that masks under way work with (mapping -> how many), from the moment a mask
    // looks its mapping up until its save is settled: never dropped by the caps or expiry, which
    // would leave the mask's frames after the mapping's end in the file, where a restart
    // ignores them. What the caps or expiry pass over meanwhile is dropped once they are free.
    this.inUse = new Map();
    this.dropsDeferred = false;
    // id -> { next: owner frame number, written: frames in the file, usedAt: as saved, bytes }
    this.stored = new Map();
    // Frames numbered and not yet written, in order: { id, oseq, gseq, owner, body, frame, saved,
    // mapping, mark, batches }, `frame` null while it is sealed; a small frame keeps its body
    // until it is written, so that it can be numbered again. Frames of a mapping whose large
    // body is still being written out wait in `held` (id -> items, `body` null until ready), so
    // that only the frames of that mapping wait for it.
    this.pending = [];
    this.held = new Map();
    // Commits waiting for their mapping's frames: { left, mapping, resolve, reject }; those
    // made while the store is to be written whole wait for that in `rewriteWaits`.
    this.waiting = new Set();
    this.rewriteWaits = [];
    this.rewriteNeeded = false; // the file must be written whole before anything is appended
    this.asideNeeded = false; // ... and what stands there moved away first
    this.waste = 0; // bytes of the file that no longer count
    this.loaded = vault === null;
    this.unreadable = null; // error code while the store could not be read
    this.holder = null; // the process id of another service found holding the store
    this.failing = null; // error code of the last failed write, until one succeeds
    this.stopRetries = null;
    // Mappings the service before this one handed over, until the store has been read.
    this.handedOver = null;
    // Set once this service has handed its mappings over: it is about to be replaced.
    this.closed = false;
  }

  // Reads the store once, at start. A store that cannot be read just now is tried again later
  // and nothing is written meanwhile; one that cannot be read at all is set aside.
  load({ retries = true } = {}) {
    if (!this.vault) return;
    const found = this.vault.read({ retries });
    if (found.kind === 'unavailable') {
      if (this.unreadable !== found.code || this.holder !== (found.holder ?? null))
        this.log(logText.storeUnavailable(found.code, found.holder));
      this.unreadable = found.code;
      this.holder = found.holder ?? null;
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
      this.adopt(mapping);
      this.mappings.set(mapping.id, mapping);
      if (!this.rewriteNeeded) this.stored.set(mapping.id, { next, written: next, usedAt: mapping.usedAt, bytes: 0 });
      if (this.#expired(mapping)) expired++;
    }
    this.log(logText.storeLoaded(this.mappings.size - expired, expired));
    this.#takeHandedOver();
    this.#sweep();
    this.#save({ required: false, atStart: true });
    // Numbers the store holds and the numbers file does not (a store older than the file) are
    // saved now, before a Forget could take the store and what it says with it.
    if (this.numbers.behind) {
      try {
        this.numbers.save();
      } catch {
        this.log(logText.numbersNotSaved(this.numbers.failing));
      }
    }
  }

  // Takes a mapping made elsewhere (read from the store, or handed over by the service before
  // this one) into this registry's numbering: its token numbers and surrogates are never given
  // again.
  adopt(mapping) {
    mapping.numbers = this.numbers;
    this.numbers.raise(mapping.counters);
    for (const surrogate of mapping.issued) this.issued.add(surrogate);
    mapping.issued = this.issued;
  }

  // The mappings to carry to the service that replaces this one: every mapping when they live
  // in memory only, none when the store carries them. From then on nothing more is masked here:
  // a mask saved after this would hand out tokens that the next service never learns.
  handOver() {
    if (this.vault) return [];
    this.closed = true;
    return [...this.mappings.values()];
  }

  // The hand-over could not be written: this service goes on as before.
  reopen() {
    this.closed = false;
  }

  // Mappings that the service before this one held in memory, taken in once the store has been
  // read (and saved to it, when there is one). A mapping held already stays as it is.
  takeHandedOver(mappings) {
    this.handedOver = mappings;
    if (!this.loaded) return 0;
    const taken = this.#takeHandedOver();
    this.#save({ required: false });
    return taken;
  }

  #takeHandedOver() {
    const list = this.handedOver ?? [];
    this.handedOver = null;
    let taken = 0;
    for (const mapping of list) {
      if (this.mappings.has(mapping.id)) continue;
      this.adopt(mapping);
      this.mappings.set(mapping.id, mapping);
      this.#record(mapping);
      taken++;
    }
    // Least recently used first, as the caps and expiry read them.
    if (taken) this.mappings = new Map([...this.mappings].sort((a, b) => a[1].usedAt - b[1].usedAt));
    return taken;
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
    if (!this.loaded) throw errors.storeNotRead(this.unreadable, this.holder);
  }

  // The mapping named by `id`, or null when there is none (never issued, expired, dropped).
  get(id) {
    this.#assertLoaded();
    const mapping = this.mappings.get(id);
    if (!mapping) return null;
    if (this.#expired(mapping) && this.#droppable(mapping)) {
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
    return new Mapping(randomUUID(), this.now(), this.numbers, this.issued);
  }

  // The mapping a mask with `id` works with (a new one when there is none), kept from being
  // dropped until `release`, which the mask calls once its commit is settled, however it ended.
  acquire(id) {
    const mapping = (id ? this.getForMasking(id) : null) ?? this.create();
    // One that came in another way (handed over by the service before this one) numbers on
    // with the rest, never from its own counters.
    if (mapping.numbers !== this.numbers) this.adopt(mapping);
    this.inUse.set(mapping, (this.inUse.get(mapping) ?? 0) + 1);
    return mapping;
  }

  release(mapping) {
    const users = this.inUse.get(mapping);
    if (users === undefined) return;
    if (users > 1) {
      this.inUse.set(mapping, users - 1);
      return;
    }
    this.inUse.delete(mapping);
    if (!this.dropsDeferred || !this.loaded) return;
    this.dropsDeferred = false;
    if (this.#sweep() + this.#evict(null) > 0) this.#save({ required: false });
  }

  #droppable(mapping) {
    if (!this.inUse.has(mapping) && !this.unpublished.has(mapping.id)) return true;
    this.dropsDeferred = true;
    return false;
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

  // Records a mask with `mapping` (new or not) and saves it, with all that the mapping holds
  // and the file does not yet, before returning; then enforces the caps on the others. Throws a
  // ServiceError when it cannot be saved, after taking the mapping back to what the file holds.
  // `since` is the mapping's `generation` when the mask began: a mapping taken back meanwhile
  // (another mask on it refused) may have lost values this mask found in it, so it is refused.
  //
  // With `inShares` (a large text's mask), a large frame is written out and sealed a share at a
  // time between other requests. A commit whose frames wait for such a frame returns a promise
  // instead, settled once they are in the file (or with the ServiceError).
  commit(mapping, { inShares = false, since = mapping.generation } = {}) {
    this.#assertLoaded();
    if (this.closed) throw errors.restarting();
    if (mapping.generation !== since) {
      const code = mapping.refusedFor ?? 'EIO';
      this.#refuse([mapping], code);
      throw errors.storeWriteFailed(code, this.holder);
    }
    if (this.mappings.get(mapping.id) !== mapping) this.unpublished.add(mapping.id);
    this.#use(mapping);
    this.#record(mapping, inShares);
    const batch = { left: 0, mapping, refused: null };
    this.#awaitFrames(batch);
    this.#save({ required: true, batch });
    if (batch.refused) throw errors.storeWriteFailed(batch.refused, this.holder);
    if (batch.left === 0) {
      this.#publish(mapping);
      return undefined;
    }
    return new Promise((resolve, reject) =>
      this.waiting.add(
        Object.assign(batch, {
          resolve: () => {
            this.#publish(mapping);
            resolve();
          },
          reject,
        }),
      ),
    );
  }

  // A commit waits for the last frame of its mapping not yet in the file: its own, or one that
  // holds values its mask found in the mapping, queued by another request.
  #awaitFrames(batch) {
    if (this.rewriteNeeded) {
      this.rewriteWaits.push(batch);
      batch.left = 1;
      return;
    }
    const { id } = batch.mapping;
    let last = this.held.get(id)?.at(-1);
    for (let i = this.pending.length - 1; !last && i >= 0; i--) if (this.pending[i].id === id) last = this.pending[i];
    if (!last) return;
    (last.batches ??= []).push(batch);
    batch.left = 1;
  }

  // A saved mask's mapping is there for everyone; making room for it may drop older ones.
  #publish(mapping) {
    this.unpublished.delete(mapping.id);
    if (this.#evict(mapping)) this.#save({ required: false });
  }

  // Takes refused masks' mappings back to what the file holds: their frames not yet written go
  // (every commit waiting for one is refused), those of other mappings numbered after them are
  // numbered again, and a mapping no reply ever named is forgotten.
  #refuse(mappings, code) {
    const ids = new Set(mappings.map((m) => m.id));
    const batches = new Set();
    const savedOf = new Map();
    const take = (item) => {
      item.dropped = true;
      for (const b of item.batches ?? []) batches.add(b);
      savedOf.set(item.id, item.saved);
    };
    let gap = null;
    this.pending = this.pending.filter((item) => {
      if (!ids.has(item.id)) return true;
      take(item);
      gap ??= item.gseq;
      return false;
    });
    for (const id of ids) {
      for (const item of this.held.get(id) ?? []) take(item);
      this.held.delete(id);
    }
    this.rewriteWaits = this.rewriteWaits.filter((b) => !(ids.has(b.mapping.id) && batches.add(b)));
    if (gap !== null) this.#renumber(gap);
    for (const mapping of mappings) {
      mapping.refusedFor = code;
      mapping.rollback();
      const saved = this.stored.get(mapping.id) ?? savedOf.get(mapping.id);
      const kept = this.mappings.get(mapping.id) === mapping && !this.unpublished.has(mapping.id);
      this.unpublished.delete(mapping.id);
      if (!kept) {
        if (this.mappings.get(mapping.id) === mapping) this.mappings.delete(mapping.id);
        this.stored.delete(mapping.id);
      }
      if (!saved) continue;
      saved.next = saved.written;
      // A mapping the file holds and memory no longer does still has its end to be written.
      if (!kept && saved.written > 0 && !this.rewriteNeeded)
        this.#enqueue({ id: mapping.id, oseq: saved.next++, body: body.dropped(), saved });
    }
    for (const batch of batches) {
      batch.refused = code;
      if (this.waiting.delete(batch)) batch.reject(errors.storeWriteFailed(code, this.holder));
    }
  }

  // Frames from number `from` on are sealed again under consecutive numbers: frame numbers must
  // run without gaps through the file. A large frame among them cannot be sealed again at once,
  // so the store is then written whole instead.
  #renumber(from) {
    let gseq = from;
    for (const item of this.pending) {
      if (item.gseq < from) continue;
      if (typeof item.body !== 'string') {
        this.rewriteNeeded = true;
        return;
      }
      item.gseq = gseq++;
      item.frame = this.vault.seal(item, item.body);
    }
    this.vault.gseq = gseq;
  }

  // Records a restore with `mapping`. Never fails: its last use goes to the disk when it can.
  touch(mapping) {
    // Dropped while it restored (a large text, a share at a time): its use brings it not back.
    if (this.mappings.get(mapping.id) !== mapping) return;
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
    if (!this.vault) {
      mapping.markSaved();
      mapping.confirm();
    }
    if (!this.vault || this.rewriteNeeded) return;
    const saved = this.stored.get(mapping.id);
    if (!saved) {
      const whole = bodyParts.whole(mapping.snapshotParts());
      this.#queue(mapping, { next: 0, written: 0, usedAt: mapping.usedAt, bytes: 0 }, whole, inShares);
      mapping.markSaved();
      return;
    }
    const changes = mapping.takeChangeParts();
    if (changes !== null) this.#queue(mapping, saved, bodyParts.changes(changes), inShares);
    else if (mapping.usedAt - saved.usedAt >= USE_SAVE_GRANULARITY_MS) {
      this.waste += FRAME_OVERHEAD + 32; // the use it saved before
      this.#queue(mapping, saved, body.used(mapping.usedAt));
    } else return;
    saved.usedAt = mapping.usedAt;
  }

  // Queues a frame of `content`: a body's text, or a mapping's parts (see `bodyParts`), with
  // the mark that the mapping is confirmed to once it is written.
  #queue(mapping, saved, content, inShares = false) {
    if (saved.bytes > 0) this.waste += FRAME_OVERHEAD; // would be one frame, rewritten whole
    this.stored.set(mapping.id, saved);
    const large = typeof content !== 'string' && inShares && content.entries.length >= ENTRIES_IN_SHARES;
    const text = typeof content === 'string' || large ? content : partsText(content);
    const item = {
      id: mapping.id,
      oseq: saved.next++,
      body: large ? null : text,
      saved,
      mapping,
      mark: mapping.mark(),
    };
    this.#enqueue(item);
    if (large) this.#writeOut(item, content);
  }

  // Numbers a frame now, or holds it behind a large body of its mapping still being written out.
  #enqueue(item) {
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
    const numbers = this.vault.reserve(item.id, item.oseq);
    item.gseq = numbers.gseq;
    item.owner = numbers.owner;
    this.pending.push(item);
    if (typeof item.body === 'string') {
      item.frame = this.vault.seal(item, item.body);
      item.saved.bytes += item.frame.length;
      return;
    }
    item.frame = null;
    this.vault.sealInShares(numbers, item.body).then(
      (frame) => {
        if (item.dropped) return; // written whole meanwhile, or refused
        item.frame = frame;
        item.body = null;
        item.saved.bytes += frame.reduce((n, b) => n + b.length, 0);
        this.#saveLater();
      },
      () => {
        if (item.dropped) return;
        // Its frame number is lost with it, so the store is written whole from memory instead.
        this.rewriteNeeded = true;
        this.#saveLater();
      },
    );
  }

  // Saves what a large frame held up, for the commits waiting on it or in the background.
  #saveLater() {
    this.#save({ required: this.waiting.size > 0 });
  }

  // Returns how many it dropped.
  #sweep() {
    if (this.ttlMs === null) return 0;
    let dropped = 0;
    for (const mapping of this.mappings.values()) {
      if (!this.#expired(mapping)) break; // oldest first: the rest are younger
      if (!this.#droppable(mapping)) continue;
      this.#drop(mapping.id);
      dropped++;
    }
    return dropped;
  }

  // Drops the least recently used mappings beyond the caps, counting only what the file holds:
  // a mask still being saved, which may yet be refused, never makes room for itself. A mapping
  // in use stays, and what it takes counts against the others.
  #evict(keep) {
    const held = (m) => Math.max(0, m.size - m.pending.length);
    let count = 0;
    let total = 0;
    for (const m of this.mappings.values()) {
      if (this.unpublished.has(m.id)) continue;
      count++;
      total += held(m);
    }
    let dropped = 0;
    for (const mapping of this.mappings.values()) {
      if (count <= this.limits.maxMappings && total <= this.limits.maxEntries) break;
      if (mapping === keep || !this.#droppable(mapping)) continue;
      count--;
      total -= held(mapping);
      this.#drop(mapping.id);
      dropped++;
    }
    if (dropped) this.log(logText.evicted(dropped));
    return dropped;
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
  #save({ required, atStart = false, retry = false, batch = null }) {
    if (!this.vault) return null;
    if (!required && !atStart && !retry && this.failing !== null) return null;
    try {
      if (this.asideNeeded) {
        this.log(logText.storeSetAside(this.vault.setAside()));
        this.asideNeeded = false;
      }
      // Frames waiting behind one being sealed are tried once it is: nothing is known yet. A
      // retry with nothing queued tries what the start tried, to open the file for writing:
      // finding nothing to write is no sign that the folder can be written again.
      const probe = atStart || (retry && this.pending.length === 0 && this.held.size === 0);
      if (!this.#write(probe)) return null;
    } catch (err) {
      const code = err.code || 'EIO';
      this.holder = err.holder ?? null;
      if (this.failing !== code)
        this.log(atStart ? logText.storeNotWritable(code, this.holder) : logText.storeWriteFailed(code, this.holder));
      this.failing = code;
      this.#retryLater();
      this.#settle(code, batch);
      return code;
    }
    if (this.failing !== null) this.log(logText.storeWritable());
    this.failing = null;
    this.#settle(null, batch);
    return null;
  }

  // Answers the waiting commits whose frames are all in the file; after a failure, refuses the
  // others, and `current`, the commit under way, unless it has nothing left to write.
  #settle(failed, current = null) {
    const done = [];
    for (const batch of this.waiting) {
      if (batch.left !== 0) continue;
      this.waiting.delete(batch);
      done.push(batch);
    }
    if (failed) {
      const refused = [...this.waiting];
      if (current?.left > 0) refused.push(current);
      if (refused.length) this.#refuse([...new Set(refused.map((b) => b.mapping))], failed);
    }
    for (const batch of done) batch.resolve();
  }

  // Returns false when it could try nothing: what is queued waits for a large frame. With
  // `probe`, the file is opened for writing even when nothing is ready to go in it.
  #write(probe) {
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
      if (ready === 0 && (this.pending.length || this.held.size) && !probe) return false;
      if (ready || probe) this.vault.append(this.pending.slice(0, ready).map((p) => p.frame));
      for (const item of this.pending.splice(0, ready)) this.#written(item);
    } catch (err) {
      if (!err.gone) throw err;
      // The file went away under us: everything memory holds is written anew.
      this.rewriteNeeded = true;
      this.#rewrite();
    }
    return true;
  }

  #written(item) {
    item.saved.written++;
    for (const batch of item.batches ?? []) batch.left--;
    if (item.mark) item.mapping.confirm(item.mark);
  }

  #rewrite() {
    const items = [...this.mappings.values()].map((m) => ({ id: m.id, body: body.whole(m.snapshot()) }));
    this.vault.rewrite(items);
    // Whatever was queued is in the new file now.
    for (const item of [...this.pending, ...[...this.held.values()].flat()]) {
      item.dropped = true;
      for (const batch of item.batches ?? []) batch.left = 0;
    }
    for (const batch of this.rewriteWaits) batch.left = 0;
    this.rewriteWaits = [];
    this.held = new Map();
    this.stored = new Map();
    for (const m of this.mappings.values()) {
      m.markSaved();
      m.confirm();
      this.stored.set(m.id, { next: 1, written: 1, usedAt: m.usedAt, bytes: 0 });
    }
    this.pending = [];
    this.waste = 0;
    this.rewriteNeeded = false;
  }

  #retryLater() {
    this.stopRetries ??= this.every(this.retryMs, () => this.#retry());
  }

  #retry() {
    if (!this.loaded) this.load({ retries: false });
    else this.#save({ required: false, retry: true });
    if (this.loaded && this.failing === null) {
      this.stopRetries?.();
      this.stopRetries = null;
    }
  }

  // What keeps the store from working, for the application to show; null when nothing does.
  problem() {
    if (!this.loaded) return logText.storeUnavailable(this.unreadable, this.holder);
    if (this.failing !== null) return logText.storeNotWritable(this.failing, this.holder);
    if (this.numbers.unread !== null) return logText.numbersUnreadable(this.numbers.unread);
    if (this.numbers.failing !== null) return logText.numbersNotSaved(this.numbers.failing);
    return null;
  }
}

// Runs `fn` every `ms` without keeping the process alive for it; returns what stops it.
function repeat(ms, fn) {
  const timer = setInterval(fn, ms);
  timer.unref();
  return () => clearInterval(timer);
}
