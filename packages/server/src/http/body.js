import { isAscii } from 'node:buffer';
import { errors } from '../errors.js';
import { SCRATCH_MIN, borrowScratch } from '../memory/scratch.js';
import { sharedPool } from '../workers/pool.js';

// From this size on a body is decoded and parsed in a worker thread: here that would hold every
// other request up for tens of milliseconds, while taking the parsed result back is a copy.
const PARSE_IN_WORKER_MIN = 2 * 1024 * 1024;

// Reads the whole request body as one JSON object, refusing it as soon as it passes `limit`
// bytes. Chunks are kept as they arrive and joined once (a large body into a buffer kept for
// the purpose), so a large text is copied only once before the final decode.
export function readJsonBody(req, limit) {
  const declared = Number(req.headers['content-length']);
  if (Number.isFinite(declared) && declared > limit) return Promise.reject(errors.bodyTooLarge(limit));
  // A text this large goes to the worker threads: they start while it arrives.
  if (declared >= PARSE_IN_WORKER_MIN) sharedPool().warm();
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    let done = false;
    const fail = (err) => {
      if (done) return;
      done = true;
      reject(err);
    };
    req.on('data', (chunk) => {
      if (done) return;
      size += chunk.length;
      if (size > limit) {
        chunks.length = 0;
        fail(errors.bodyTooLarge(limit));
        return;
      }
      chunks.push(chunk);
    });
    req.on('aborted', () => fail(errors.bodyAborted()));
    req.on('error', () => fail(errors.bodyAborted()));
    req.on('end', () => {
      if (done) return;
      done = true;
      if (size >= PARSE_IN_WORKER_MIN) {
        parseInWorker(chunks, size).then((body) => settle(body, resolve, reject), reject);
        return;
      }
      let body;
      const scratch = size >= SCRATCH_MIN ? borrowScratch('body', size) : null;
      try {
        body = JSON.parse(decode(scratch ? gather(chunks, scratch.buf, size) : Buffer.concat(chunks, size)));
      } catch {
        reject(errors.bodyNotJson());
        return;
      } finally {
        scratch?.release();
        chunks.length = 0;
      }
      settle(body, resolve, reject);
    });
  });
}

function settle(body, resolve, reject) {
  if (body === null || typeof body !== 'object' || Array.isArray(body)) reject(errors.bodyNotObject());
  else resolve(body);
}

async function parseInWorker(chunks, size) {
  const scratch = borrowScratch('body', size);
  const buf = scratch ? scratch.buf : Buffer.from(new SharedArrayBuffer(size));
  gather(chunks, buf, size);
  chunks.length = 0;
  try {
    return await sharedPool().run('parseJson', buf.subarray(0, size));
  } catch (err) {
    throw err?.name === 'SyntaxError' ? errors.bodyNotJson() : err;
  } finally {
    scratch?.release();
  }
}

// The worker's part: JSON from bytes that may lie in shared memory.
export function parseJsonBytes(bytes) {
  return JSON.parse(decode(Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength)));
}

function gather(chunks, into, size) {
  let at = 0;
  for (const chunk of chunks) at += chunk.copy(into, at);
  return into.subarray(0, size);
}

// Most bodies are plain ASCII (JSON escapes the rest when the sender chooses to); those are read
// as Latin-1, which is the same text and many times faster to decode than UTF-8.
function decode(buf) {
  return isAscii(buf) ? buf.toString('latin1') : buf.toString('utf8');
}
