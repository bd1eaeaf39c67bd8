// @ts-check
// Large texts are worked on a share at a time: cut at line starts, and with a turn of the HTTP
// loop between shares so that other requests are answered meanwhile.
import { getHeapSpaceStatistics } from 'node:v8';
import { collectYoung } from '../memory/idle-gc.js';

// The longest the HTTP loop is held by one share of work before other requests get a turn.
// Items are not all alike (a new token costs more than a value seen before, and a slow machine
// more than a fast one), so shares are measured by the clock rather than counted.
const SHARE_MS = 4;
// Items done between two looks at the clock.
const BETWEEN_LOOKS = 64;
// Young-generation bytes past which a turn between shares also collects them. Shares that build
// what outlives them (a large text's mapping entries) leave most of what they allocate alive, and
// V8's own collection, when the young generation is full, then copies megabytes in one pause of
// 8-12 ms that no share boundary splits; collected at a turn, each pause stays small.
const YOUNG_COLLECT_BYTES = 512 * 1024;

// The start of the line after the one holding `at` (the end of the text if there is none).
export function lineStartAfter(text, at) {
  if (at >= text.length) return text.length;
  const nl = text.indexOf('\n', at);
  return nl < 0 ? text.length : nl + 1;
}

// A task started now whose result is awaited later, after other turns: its failure is taken
// there, and must not count as unhandled meanwhile (which ends the process).
export function awaitedLater(promise) {
  promise.catch(() => {});
  return promise;
}

export function nextTurn() {
  return new Promise((resolve) => setImmediate(resolve));
}

// Runs `work(from, to)` over [0, count) in order, `between` items at a time, with a turn of the
// HTTP loop whenever a share's time is up.
export async function inShares(count, work, between = BETWEEN_LOOKS) {
  let until = performance.now() + SHARE_MS;
  for (let from = 0; from < count; from += between) {
    work(from, Math.min(count, from + between));
    if (performance.now() >= until && from + between < count) {
      await nextTurn();
      if (youngBytes() >= YOUNG_COLLECT_BYTES) {
        collectYoung();
        await nextTurn();
      }
      until = performance.now() + SHARE_MS;
    }
  }
}

function youngBytes() {
  for (const space of getHeapSpaceStatistics()) if (space.space_name === 'new_space') return space.space_used_size;
  return 0;
}

// Characters of text worth one more of the pool's threads. Each thread costs about 12 MB while
// it works (its own heap and runtime), whatever the size of its share; a text is given one
// thread per this much of it, and no more than the pool has.
export const CHARS_PER_THREAD = 256 * 1024;
// The most threads one text gets. On eight cores a 10 MiB text ran no slower on four threads
// than on eight (the pieces then wait on memory more than on cores), with a quarter less CPU and
// 50 MB less at its peak, and the other half of the pool stays free for other requests.
const MOST_THREADS_PER_TEXT = 4;

export function threadsFor(length, poolSize) {
  return Math.max(1, Math.min(poolSize, MOST_THREADS_PER_TEXT, Math.ceil(length / CHARS_PER_THREAD)));
}

// `count` pieces rounded up to whole rounds of `threads`: a last round of fewer pieces than
// threads leaves threads idle while the text waits for its slowest piece.
export function wholeRounds(count, threads) {
  return threads * Math.ceil(count / threads);
}
