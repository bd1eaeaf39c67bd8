// @ts-check
// A map from strings that never grows all at once. A Map doubles its table when it fills, moving
// every entry in one step: at 32,768 values that holds the HTTP loop for about 9 ms, at a few
// hundred thousand (what one mapping may reach) for a hundred. Past a few hundred entries this
// one is split in shards by a few of the key's characters, so that no step moves more than a
// shard. Iteration follows the shards, not the order of insertion.

// Entries held in one Map before the split: moving them costs a millisecond at most, and a
// mapping of a few pastes never pays for sixteen maps.
const SPLIT_AT = 512;
const SHARDS = 16;
const SHIFT = 32 - Math.log2(SHARDS);

// A few characters from the end, the middle and the first quarter, mixed: values and tokens
// differ there (counters, digits, names), where they often share a start or an end (a country
// code, a bracket, a domain).
function shardOf(key) {
  const n = key.length;
  const half = n >> 1;
  const quarter = n >> 2;
  const mixed =
    ((key.charCodeAt(n - 2) | 0) << 16) ^
    ((key.charCodeAt(n - 3) | 0) << 8) ^
    ((key.charCodeAt(half - 1) | 0) << 12) ^
    (key.charCodeAt(half) | 0) ^
    ((key.charCodeAt(quarter + 1) | 0) << 20) ^
    ((key.charCodeAt(quarter) | 0) << 4) ^
    n;
  return Math.imul(mixed, 0x9e3779b1) >>> SHIFT;
}

export class StringMap {
  #one = new Map();
  #shards = null;
  #size = 0;

  get size() {
    return this.#size;
  }

  #mapOf(key) {
    return this.#shards === null ? this.#one : this.#shards[shardOf(key)];
  }

  get(key) {
    return this.#mapOf(key).get(key);
  }

  has(key) {
    return this.#mapOf(key).has(key);
  }

  set(key, value) {
    const map = this.#mapOf(key);
    const before = map.size;
    map.set(key, value);
    if (map.size === before) return this;
    this.#size++;
    if (this.#shards === null && this.#size >= SPLIT_AT) this.#split();
    return this;
  }

  delete(key) {
    if (!this.#mapOf(key).delete(key)) return false;
    this.#size--;
    return true;
  }

  #split() {
    this.#shards = Array.from({ length: SHARDS }, () => new Map());
    for (const [key, value] of this.#one) this.#shards[shardOf(key)].set(key, value);
    this.#one = null;
  }

  *values() {
    for (const map of this.#shards ?? [this.#one]) yield* map.values();
  }
}
