// @ts-check
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { quietTimer } from './quiet.js';

// After a large request the heap has grown to hold it; V8 gives that memory back only after a
// full collection, which an idle process never triggers by itself. One collection a moment
// after the last large request brings the old generation back near its idle level. The young
// generation grown by the request is only shrunk by a collection that sees the allocation rate
// has fallen, some seconds later: a few more collections follow at intervals to catch it.
const QUIET_MS = 2000;
const FOLLOW_UP_MS = 3000;
const FOLLOW_UPS = 3;

// V8's collector, or null when this runtime does not let us reach it (memory is then returned
// whenever V8 decides). Tests count collections with their own.
export const collector = { collect: null };
try {
  setFlagsFromString('--expose-gc');
  collector.collect = runInNewContext('gc');
} catch {
  collector.collect = null;
}

let cancel = null; // while a collection is waited for
let working = 0;

// Marks work under way until the returned function is called. A collection takes tens of
// milliseconds, in which nothing else runs: it waits until no work is under way.
export function atWork() {
  working++;
  return () => working--;
}

export function collectWhenQuiet() {
  if (!collector.collect) return;
  schedule(QUIET_MS, FOLLOW_UPS);
}

function schedule(ms, more) {
  cancel?.();
  cancel = quietTimer.after(ms, () => {
    cancel = null;
    if (working > 0) {
      schedule(QUIET_MS, more);
      return;
    }
    collector.collect?.();
    if (more > 0) schedule(FOLLOW_UP_MS, more - 1);
  });
}

// A full collection now, in the thread that calls it.
export function collectNow() {
  collector.collect?.();
}

// A young-generation collection now: frees the backing memory of Buffers that have just died
// (a socket's read blocks) without waiting for V8 to feel the pressure. Under a millisecond
// when little is alive; the first in a fresh process, with its start-up's leftovers, takes more.
export function collectYoung() {
  collector.collect?.({ type: 'minor' });
}
