import { errors } from '../errors.js';
import { sharedPool } from '../workers/pool.js';

const RUNNING = 2;
const WAITING = 8;
const MAX_JOB_MS = 15 * 60_000;

// Documents take their share of the worker pool: two at once, eight more in line, and beyond
// that a 503 at once, so a burst of documents never grows the service without limit. A job that
// runs too long is stopped; one whose thread dies fails alone. A document reads its scanned
// pages with as many recognizers as the lane runs documents: a lone scan gets the whole share.
export function documentLane({ ocr, pool = sharedPool(), running = RUNNING, waiting = WAITING, maxMs = MAX_JOB_MS }) {
  const lane = pool.lane({ running, waiting });
  const reading = { ...ocr, parallel: running };
  return {
    async run(task, args, transfer = []) {
      try {
        return await lane.run(task, { ...args, ocr: reading }, { transfer, signal: AbortSignal.timeout(maxMs) });
      } catch (err) {
        if (err?.name === 'TimeoutError') throw errors.documentTooSlow();
        if (err?.name === 'WorkerStopped') throw errors.documentUnreadable();
        throw err;
      }
    },
  };
}
