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

export function sendJson(res, status, value, extraHeaders = undefined) {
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
  res.end(body);
}

function sendParts(res, status, parts, extraHeaders) {
  const bytes = parts.map((p) =>
    typeof p === 'string' ? Buffer.from(p, 'utf8') : Buffer.from(p.buffer, p.byteOffset, p.byteLength),
  );
  let length = 0;
  for (const b of bytes) length += b.length;
  res.writeHead(status, { ...BASE_HEADERS, ...extraHeaders, 'Content-Length': length });
  for (const b of bytes) res.write(b);
  res.end();
}
