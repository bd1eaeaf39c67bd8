import { randomUUID } from 'node:crypto';
import { errors, logText } from '../errors.js';
import { Mapping } from './mapping.js';

const STORE_VERSION = 1;
// Memory bounds. Every /mask without an id opens a mapping (the application's self-test does it
// on every run), so old mappings are dropped least recently used first beyond these caps.
export const DEFAULT_LIMITS = { maxMappings: 5000, maxEntries: 500_000 };
// A mapping's last use is saved at this granularity, so that restoring alone does not rewrite
// the store on every request.
const USE_SAVE_GRANULARITY_MS = 60_000;

// All mappings of the process, in least-recently-used order, with expiry, memory caps and the
// optional encrypted store behind them.
export class MappingRegistry {
  constructor({ vault = null, ttlMs = null, limits = DEFAULT_LIMITS, now = Date.now, log = () => {} } = {}) {
    this.vault = vault;
    this.ttlMs = ttlMs;
    this.limits = limits;
    this.now = now;
    this.log = log;
    this.mappings = new Map(); // Map order is the recency order: oldest first
    this.savedUse = new Map(); // id -> usedAt as last saved
    this.unsavedDrops = false; // mappings were forgotten since the last save
    this.saveFailed = false;
  }

  load() {
    if (!this.vault) return;
    const { data, problem } = this.vault.load();
    if (problem === 'unreadable') this.log(logText.storeUnreadable());
    else if (problem) this.log(logText.storeReadFailed(problem));
    if (!data) return;
    let expired = 0;
    try {
      if (data.v !== STORE_VERSION || !Array.isArray(data.mappings)) throw new Error('format');
      const list = data.mappings.map((m) => Mapping.fromJSON(m)).sort((a, b) => a.usedAt - b.usedAt);
      for (const mapping of list) {
        if (!this.#expired(mapping)) this.#insert(mapping);
        else expired++;
      }
    } catch {
      this.mappings.clear();
      this.savedUse.clear();
      this.log(logText.storeUnreadable());
      return;
    }
    this.log(logText.storeLoaded(this.mappings.size, expired));
    if (expired) {
      this.unsavedDrops = true;
      this.expire();
    }
  }

  // Forgets the mappings past their time and, when there were any, saves the store without
  // them, so expired values do not linger on disk until the next mask. Runs at load and on a
  // timer; a failed save is only logged here (the next change retries it).
  expire() {
    this.#sweep();
    if (!this.unsavedDrops) return;
    try {
      this.#save();
    } catch {}
  }

  #insert(mapping) {
    this.mappings.set(mapping.id, mapping);
    this.savedUse.set(mapping.id, mapping.usedAt);
  }

  #expired(mapping) {
    return this.ttlMs !== null && this.now() - mapping.usedAt > this.ttlMs;
  }

  // The mapping named by `id`, or null when there is none (never issued, expired, dropped).
  get(id) {
    const mapping = this.mappings.get(id);
    if (!mapping) return null;
    if (this.#expired(mapping)) {
      this.#drop(mapping.id);
      return null;
    }
    return mapping;
  }

  create() {
    return new Mapping(randomUUID(), this.now());
  }

  // Refuses a mask that would push one mapping past the entry cap before anything changes.
  checkRoom(mapping, incoming) {
    if (mapping.size + incoming > this.limits.maxEntries) throw errors.mappingFull(this.limits.maxEntries);
  }

  // Records a use of `mapping` (new or not), enforces the caps on the others, and saves the
  // store when something worth keeping changed. Throws a ServiceError when the save fails.
  commit(mapping, { changed }) {
    // A new mapping is kept even when it holds nothing yet: its id went out in the reply, and a
    // restore with it must find it.
    if (!this.mappings.has(mapping.id)) changed = true;
    mapping.usedAt = this.now();
    this.mappings.delete(mapping.id);
    this.mappings.set(mapping.id, mapping);
    const dropped = this.#sweep() + this.#evict(mapping);
    let dirty = changed || dropped > 0 || this.saveFailed;
    if (!dirty && this.vault) dirty = mapping.usedAt - (this.savedUse.get(mapping.id) ?? 0) >= USE_SAVE_GRANULARITY_MS;
    if (dirty) this.#save();
  }

  #sweep() {
    if (this.ttlMs === null) return 0;
    let dropped = 0;
    for (const mapping of this.mappings.values()) {
      if (!this.#expired(mapping)) break; // oldest first: the rest are younger
      this.#drop(mapping.id);
      dropped++;
    }
    return dropped;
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
    return dropped;
  }

  #drop(id) {
    this.mappings.delete(id);
    this.savedUse.delete(id);
    this.unsavedDrops = true;
  }

  #save() {
    if (!this.vault) return;
    const parts = [`{"v":${STORE_VERSION},"mappings":[`];
    let first = true;
    for (const m of this.mappings.values()) {
      if (!first) parts.push(',');
      first = false;
      m.serializeInto(parts);
    }
    parts.push(']}');
    try {
      this.vault.save(parts);
    } catch (err) {
      this.saveFailed = true; // what is only in memory now goes out with the next request
      this.log(logText.storeWriteFailed(err.code));
      throw errors.storeWriteFailed(err.code);
    }
    for (const m of this.mappings.values()) this.savedUse.set(m.id, m.usedAt);
    this.unsavedDrops = false;
    this.saveFailed = false;
  }
}
