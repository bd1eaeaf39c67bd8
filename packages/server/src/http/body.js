// @ts-check
import { errors } from '../errors.js';
import { decodeJson, parseSharingText } from './body-text.js';
import { collectYoung } from '../memory/idle-gc.js';
import { SCRATCH_MIN, borrowScratch } from '../memory/scratch.js';
import { sharedPool, textPool } from '../workers/pool.js';
import { SharedText, shareText } from '../workers/shared-text.js';
import { threadsFor } from '../workers/shares.js';

// From this size on a body is decoded and parsed in a worker thread: here that would hold every
// other request up for tens of milliseconds, while taking the parsed result back is a copy. A
// body that may hold a text to be left in shared memory is parsed there from the size such a
// text takes: the text is then never built as a string here, nor copied to the threads that
// detect it and write its reply.
const PARSE_IN_WORKER_MIN = 2 * 1024 * 1024;
// The most of a body copied in before other requests get a turn of the HTTP loop. The socket can
// hand over megabytes at once, and copying them into memory not touched before is slow.
const RECEIVE_STEP = 128 * 1024;
// Each socket read is a 64 KB block of the C heap that lives until V8 collects its Buffer, which
// it may not do before a whole large body has arrived: the heap then spreads by the body's size
// in blocks that, once freed, the C allocator keeps for good. Collecting the young generation
// after every megabyte copied lets the next reads reuse the blocks of the last ones.
const COLLECT_STEP = 1024 * 1024;
// Every body a caller sends is a few levels deep (a policy is an object inside the body). One
// nested far deeper is refused before anything walks it: thousands of levels overflow the stack
// of whatever walks a value recursively, the structured clone that brings a body parsed in a
// worker thread back here among them.
export const MAX_BODY_DEPTH = 32;

// Reads the whole request body as one JSON object, refusing it as soon as it passes `limit`
// bytes. A large body of declared length is copied into one buffer as its chunks arrive, so no
// chunk outlives its turn: kept until the end, tens of concurrent large uploads would pin their
// chunks in the C heap, which does not give them back. A body of unknown length keeps its chunks
// and joins them once. A body parsed in a worker thread gives its `text` field as a SharedText
// when it is at least `sharedTextFrom` characters long.
//
// With `held` (a list), such a text lies in buffers kept from one request to the next, each held
// until the caller calls the release this adds to `held`, once nothing reads the text any more:
// a text of one byte a character in the body's own buffer, where it is decoded, another in one
// kept for texts. Memory touched for the first time costs more than reading a large text, and
// every large request would otherwise touch its own.
export function readJsonBody(req, limit, { sharedTextFrom = Infinity, held = null } = {}) {
  const declared = Number(req.headers['content-length']);
  if (Number.isFinite(declared) && declared > limit) return Promise.reject(errors.bodyTooLarge(limit));
  // A text this large goes to the worker threads: they start while it arrives (as many as a
  // text of that many bytes, at most as many characters, will be given).
  const inWorkerFrom = Math.min(PARSE_IN_WORKER_MIN, sharedTextFrom);
  // A body that may hold a large text is parsed on the threads that go on to work on the text.
  const pool = sharedTextFrom === Infinity ? sharedPool() : textPool();
  if (declared >= inWorkerFrom) warmInTurns(pool, threadsFor(declared, pool.size));
  const holding = sharedTextFrom !== Infinity && held !== null;
  const destination = (size) => (holding ? heldBuffer('body', size, limit, held) : bodyBuffer(size));
  return new Promise((resolve, reject) => {
    let into = Number.isFinite(declared) && declared >= SCRATCH_MIN ? destination(declared) : null;
    const chunks = [];
    let size = 0;
    let done = false;
    let taken = 0; // since the HTTP loop's last turn
    let uncollected = 0;
    const takeTurn = () => {
      uncollected += taken;
      if (uncollected >= COLLECT_STEP) {
        uncollected = 0;
        collectYoung();
      }
      taken = 0;
      if (!done) req.resume();
    };
    const letGo = () => {
      into?.release();
      into = null;
      chunks.length = 0;
    };
    const fail = (err) => {
      if (done) return;
      done = true;
      letGo();
      reject(err);
    };
    req.on('data', (chunk) => {
      if (done) return;
      size += chunk.length;
      if (size > limit) {
        fail(errors.bodyTooLarge(limit));
        return;
      }
      if (!into) {
        chunks.push(chunk);
        return;
      }
      if (size <= into.buf.length) chunk.copy(into.buf, size - chunk.length);
      else fail(errors.bodyAborted()); // more than its declared length: not a request we read
      taken += chunk.length;
      if (taken >= RECEIVE_STEP && !done && !req.isPaused()) {
        req.pause();
        setImmediate(takeTurn);
      }
    });
    req.on('aborted', () => fail(errors.bodyAborted()));
    req.on('error', () => fail(errors.bodyAborted()));
    req.on('end', () => {
      if (done) return;
      done = true;
      if (!into && size >= SCRATCH_MIN) {
        into = destination(size);
        gather(chunks, into.buf, size);
        chunks.length = 0;
      }
      const bytes = into ? into.buf.subarray(0, size) : Buffer.concat(chunks, size);
      if (size >= inWorkerFrom) {
        // Two bytes a character at most; only a text beyond Latin-1 touches it (one of its own
        // while another request holds this one).
        const room = holding ? heldScratch('text', 2 * size, 2 * limit, held) : null;
        parseInWorker(pool, bytes, sharedTextFrom, into?.own === true, room)
          .then((body) => settle(body, resolve, reject), reject)
          .finally(letGo);
        return;
      }
      let body;
      try {
        body = JSON.parse(decodeJson(bytes));
      } catch {
        reject(errors.bodyNotJson());
        return;
      } finally {
        letGo();
      }
      if (!withinDepth(body, MAX_BODY_DEPTH)) reject(errors.bodyTooDeep(MAX_BODY_DEPTH));
      else settle(body, resolve, reject);
    });
  });
}

// Threads start one per turn of the HTTP loop: each start holds it for a while.
function warmInTurns(pool, most, count = 1) {
  pool.warm(count);
  if (count < most) setImmediate(warmInTurns, pool, most, count + 1);
}

// A kept buffer when it is free, else one of this body's own (`own`: nothing reuses it, so its
// text may be decoded where it lies); shared memory either way, so that a worker thread can read
// a large body where it lies.
function bodyBuffer(size) {
  return borrowScratch('body', size) ?? ownBuffer(size);
}

// The same for a text held until the release added to `held`: the kept one is then this
// request's alone until then, so its text may be decoded where it lies too. The release it
// carries, called once the body is parsed, does nothing.
function heldBuffer(name, size, most, held) {
  const buf = heldScratch(name, size, most, held);
  return buf ? { buf, release() {}, own: true } : ownBuffer(size);
}

// The kept buffer `name` held until the release added to `held`, or null while another holds it.
function heldScratch(name, size, most, held) {
  const scratch = borrowScratch(name, size, most);
  if (!scratch) return null;
  held.push(scratch.release);
  return scratch.buf;
}

function ownBuffer(size) {
  return { buf: Buffer.from(new SharedArrayBuffer(size)), release() {}, own: true };
}

function settle(body, resolve, reject) {
  if (body === null || typeof body !== 'object' || Array.isArray(body)) reject(errors.bodyNotObject());
  else resolve(body);
}

async function parseInWorker(pool, bytes, sharedTextFrom, inPlace, room) {
  let parsed;
  try {
    parsed = await pool.run('parseJson', { bytes, sharedTextFrom, inPlace, room });
  } catch (err) {
    throw err?.name === 'SyntaxError' ? errors.bodyNotJson() : err;
  }
  const { body, text } = parsed;
  if (text) body.text = new SharedText(text.bytes, text.wide);
  return body;
}

// The worker's part: JSON from bytes that may lie in shared memory, and a long `text` field
// written to shared memory, given back beside the body rather than in it. With `inPlace` the
// text may be written over the body's own bytes; `room` (shared memory, or null) takes it
// otherwise when it is large enough.
export function parseJsonBytes({ bytes, sharedTextFrom, inPlace = false, room = null }) {
  const buf = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (sharedTextFrom !== Infinity) {
    const parsed = parseSharingText(buf, { sharedTextFrom, inPlace, room });
    if (parsed) return withinBodyDepth(parsed);
  }
  // A body the scan is not sure of: parsed whole, for JSON.parse's own result or error.
  const body = JSON.parse(decodeJson(buf));
  withinBodyDepth({ body });
  if (typeof body?.text !== 'string' || body.text.length < sharedTextFrom) return { body, text: null };
  const text = shareText(body.text, room);
  body.text = null;
  return { body, text: { bytes: text.bytes, wide: text.wide } };
}

// A body too deep to be sent back from the worker thread is refused there.
function withinBodyDepth(parsed) {
  if (!withinDepth(parsed.body, MAX_BODY_DEPTH)) throw errors.bodyTooDeep(MAX_BODY_DEPTH);
  return parsed;
}

// Whether no object or list in `value` lies more than `most` levels deep (`value` itself is the
// first level). Walked with a list of its own, never by recursion, and given up at the first
// value too deep.
export function withinDepth(value, most) {
  if (value === null || typeof value !== 'object') return true;
  const open = [value];
  const depths = [1];
  while (open.length) {
    const v = open.pop();
    const depth = depths.pop();
    if (depth > most) return false;
    for (const child of Array.isArray(v) ? v : Object.values(v)) {
      if (child === null || typeof child !== 'object') continue;
      open.push(child);
      depths.push(depth + 1);
    }
  }
  return true;
}

function gather(chunks, into, size) {
  let at = 0;
  for (const chunk of chunks) at += chunk.copy(into, at);
  return into.subarray(0, size);
}
