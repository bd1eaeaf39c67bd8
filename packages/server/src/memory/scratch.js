// @ts-check
import { quietTimer } from './quiet.js';

// Buffers for large bodies and replies, kept from one request to the next. On some systems
// the first touch of freshly allocated memory costs more than copying a megabyte into memory
// already in use, and every large request would otherwise allocate its own. They are given
// back once the service has been quiet for a moment.

// Below this a fresh allocation comes from Node's own pool and costs nothing worth saving.
export const SCRATCH_MIN = 64 * 1024;
// The most kept, unless the caller says otherwise: a body copied on once parsed would otherwise
// hold a kept buffer of its size through the rest of its request, when memory peaks. A large
// text held in its buffer for its whole request (body.js) takes one of any size.
const SCRATCH_MAX = 4 * 1024 * 1024;
const KEEP_MS = 1500;

const kept = new Map(); // name -> { buf, busy }
let cancelDrop = null; // while the quiet time runs

// Starts the quiet time afresh.
function dropLater() {
  cancelDrop?.();
  cancelDrop = quietTimer.after(KEEP_MS, dropScratch);
}

// A buffer of at least `size` bytes kept under `name`, with its release, or null when that one
// is still in use (a reply still being written) or `size` is past `most`: the caller then
// allocates its own. A release after the first does nothing.
export function borrowScratch(name, size, most = SCRATCH_MAX) {
  if (size > most) return null;
  let slot = kept.get(name);
  if (slot?.busy) return null;
  if (!slot || slot.buf.length < size) {
    // Shared memory, so that a worker thread can read a large body where it lies.
    slot = { buf: Buffer.from(new SharedArrayBuffer(size)), busy: false };
    kept.set(name, slot);
  }
  slot.busy = true;
  let released = false;
  dropLater();
  return {
    buf: slot.buf,
    release: () => {
      if (released) return;
      released = true;
      slot.busy = false;
      // The quiet time may have ended while this one was out (a slow reader): start it again,
      // or nothing would ever let the buffer go.
      if (!cancelDrop) dropLater();
    },
  };
}

// Lets go of every buffer not in use; one still being written goes a moment after its release.
function dropScratch() {
  cancelDrop = null;
  for (const [name, slot] of kept) if (!slot.busy) kept.delete(name);
}
