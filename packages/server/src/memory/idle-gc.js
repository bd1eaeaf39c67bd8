import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';

// After a large request the heap has grown to hold it; V8 gives that memory back only after a
// full collection, which an idle process never triggers by itself. One collection a moment
// after the last large request brings the resident size back near its idle level.
const QUIET_MS = 2000;

let collect = null;
try {
  setFlagsFromString('--expose-gc');
  collect = runInNewContext('gc');
} catch {
  collect = null; // no collector hook in this runtime: memory is returned whenever V8 decides
}

let timer = null;

export function collectWhenQuiet() {
  if (!collect) return;
  if (timer) clearTimeout(timer);
  timer = setTimeout(() => {
    timer = null;
    collect();
  }, QUIET_MS);
  timer.unref();
}
