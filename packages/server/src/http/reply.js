import { SCRATCH_MIN, borrowScratch } from '../memory/scratch.js';

const BASE_HEADERS = {
  'Content-Type': 'application/json; charset=utf-8',
  'Cache-Control': 'no-store',
  'X-Content-Type-Options': 'nosniff',
};

export function sendJson(res, status, value, extraHeaders = undefined) {
  // Encoded once: the length header and the socket share the same bytes. A large reply is
  // encoded into a buffer kept for the purpose, free again once the reply is out.
  const json = JSON.stringify(value);
  // A response whose client has already gone never emits 'close' again, so it must not take
  // the kept buffer: nothing would ever give it back.
  const scratch = json.length >= SCRATCH_MIN && !res.destroyed ? borrowScratch('reply', Buffer.byteLength(json, 'utf8')) : null;
  const body = scratch ? scratch.buf.subarray(0, scratch.buf.write(json, 'utf8')) : Buffer.from(json, 'utf8');
  if (scratch) res.once('close', scratch.release);
  res.writeHead(status, { ...BASE_HEADERS, ...extraHeaders, 'Content-Length': body.length });
  res.end(body);
}
