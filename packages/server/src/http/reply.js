// @ts-check
import { SCRATCH_MIN, borrowScratch } from '../memory/scratch.js';

const BASE_HEADERS = {
  'Content-Type': 'application/json; charset=utf-8',
  'Cache-Control': 'no-store',
  'X-Content-Type-Options': 'nosniff',
};

// A reply already written as JSON, in parts (strings and UTF-8 byte arrays) that are sent one
// after the other as they stand, never joined into one string.
export class JsonParts {
  constructor(parts) {
    this.parts = parts;
  }
}

// With `endAfter` (a promise) the reply is written at once and ended when it settles: the
// client has the whole answer while the connection stays open until then.
export function sendJson(res, status, value, extraHeaders = undefined, { endAfter = null } = {}) {
  if (value instanceof JsonParts) {
    sendParts(res, status, value.parts, extraHeaders);
    return;
  }
  // Encoded once: the length header and the socket share the same bytes. A large reply is
  // encoded into a buffer kept for the purpose, free again once the reply is out.
  const json = JSON.stringify(value);
  // A response whose client has already gone never emits 'close' again, so it must not take
  // the kept buffer: nothing would ever give it back.
  const scratch =
    json.length >= SCRATCH_MIN && !res.destroyed ? borrowScratch('reply', Buffer.byteLength(json, 'utf8')) : null;
  const body = scratch ? scratch.buf.subarray(0, scratch.buf.write(json, 'utf8')) : Buffer.from(json, 'utf8');
  if (scratch) res.once('close', scratch.release);
  res.writeHead(status, { ...BASE_HEADERS, ...extraHeaders, 'Content-Length': body.length });
  if (!endAfter) {
    res.end(body);
    return;
  }
  res.write(body);
  endAfter.finally(() => res.end());
}

// A large reply goes out a share at a time, each share once the socket has taken the one
// before: written at once, the whole of it would be copied towards the socket in one go while
// every other request waits.
const WRITE_STEP = 256 * 1024;

function sendParts(res, status, parts, extraHeaders) {
  const bytes = parts.map((p) =>
    typeof p === 'string' ? Buffer.from(p, 'utf8') : Buffer.from(p.buffer, p.byteOffset, p.byteLength),
  );
  let length = 0;
  for (const b of bytes) length += b.length;
  res.writeHead(status, { ...BASE_HEADERS, ...extraHeaders, 'Content-Length': length });
  let part = 0;
  let at = 0;
  const more = () => {
    while (part < bytes.length) {
      if (res.destroyed) return; // the client has gone
      const share = bytes[part].subarray(at, at + WRITE_STEP);
      at += share.length;
      if (at >= bytes[part].length) {
        part++;
        at = 0;
      }
      // A socket that takes a share at once reports it drained before the loop turns: the next
      // share waits for the turn all the same.
      if (!res.write(share)) {
        res.once('drain', () => setImmediate(more));
        return;
      }
    }
    res.end();
  };
  more();
}
