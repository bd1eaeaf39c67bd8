// @ts-check
import { randomFillSync } from 'node:crypto';

// A float in [0, 1) from the operating system's random source, drawn in batches so that
// surrogate generation does not pay a system call per digit.
export function cryptoRng(batch = 256) {
  const pool = new Uint32Array(batch);
  let next = batch;
  return function rng() {
    if (next === batch) {
      randomFillSync(pool);
      next = 0;
    }
    return pool[next++] / 0x100000000;
  };
}
