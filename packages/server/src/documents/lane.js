// @ts-check
import { availableParallelism } from 'node:os';
import { ServiceError, errors, logText } from '../errors.js';
import { WorkerPool } from '../workers/pool.js';
import { kindOf } from './formats.js';

const RUNNING = 2;
const WAITING = 8;
const MAX_JOB_MS = 15 * 60_000;

// Documents run in threads of their own: two at once, eight more in line, and beyond that a 503
// at once, so a burst of documents never grows the service without limit. A job that runs too
// long is stopped; one whose thread dies fails alone. A document reads its scanned pages with
// its share of the cores in recognizers (as many as the lane runs documents at least), so one
// page read in bands by all of them takes that many times less.
export function documentLane({
  ocr,
  log = (/** @type {string} */ _line) => {},
  pool = documentThreads(),
  running = RUNNING,
  waiting = WAITING,
  maxMs = MAX_JOB_MS,
}) {
  const lane = pool.lane({ running, waiting });
  const reading = { ...ocr, parallel: Math.max(running, Math.floor(availableParallelism() / running)) };
  return {
    async run(task, args, transfer = []) {
      try {
        return await lane.run(task, { ...args, ocr: reading }, { transfer, signal: AbortSignal.timeout(maxMs) });
      } catch (err) {
        if (err?.name === 'TimeoutError') throw errors.documentTooSlow();
        if (err?.name === 'WorkerStopped') throw errors.documentUnreadable();
        if (err instanceof ServiceError) throw err;
        // Anything else a reader threw is a file it could not make sense of (a page tree that
        // leads back into itself, a damaged stream), said in the file's own terms; the log
        // keeps what it was.
        log(logText.documentFailed(task, err?.name ?? 'Error'));
        throw unreadable(args.filename);
      }
    },
  };
}

function unreadable(filename) {
  switch (kindOf(filename)) {
    case 'pdf':
      return errors.pdfDamaged();
    case 'docx':
      return errors.docxDamaged();
    case 'rtf':
      return errors.rtfDamaged();
    case 'image':
      return errors.imageUndecodable();
    default:
      return errors.documentUnreadable();
  }
}

// The shared pool's threads keep a young generation of 2 MB, which suits pieces of text; reading
// a document makes short-lived objects by the million, and that young generation collected
// them so often that a large Word document cost twice the CPU. These threads keep one of 12 MB
// (semi-spaces of 4 MB, as the HTTP thread's). It is said here, not left to the process's
// setting: that one stops applying once the shared pool has started (see pool.js), and a
// document thread started after that grew semi-spaces of 16 MB, 24 MB more held for as long as
// it lived, for no read measured faster.
const YOUNG_GENERATION_MB = 12;
let threads = null;

function documentThreads() {
  threads ??= new WorkerPool({ size: RUNNING, resourceLimits: { maxYoungGenerationSizeMb: YOUNG_GENERATION_MB } });
  return threads;
}
