import { isAscii } from 'node:buffer';
import { errors } from '../errors.js';

// Reads the whole request body as one JSON object, refusing it as soon as it passes `limit`
// bytes. Chunks are kept as they arrive and joined once, so a large text is copied only by the
// final decode.
export function readJsonBody(req, limit) {
  const declared = Number(req.headers['content-length']);
  if (Number.isFinite(declared) && declared > limit) return Promise.reject(errors.bodyTooLarge(limit));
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
      let body;
      try {
        body = JSON.parse(decode(Buffer.concat(chunks, size)));
      } catch {
        reject(errors.bodyNotJson());
        return;
      }
      if (body === null || typeof body !== 'object' || Array.isArray(body)) reject(errors.bodyNotObject());
      else resolve(body);
    });
  });
}

// Most bodies are plain ASCII (JSON escapes the rest when the sender chooses to); those are read
// as Latin-1, which is the same text and many times faster to decode than UTF-8.
function decode(buf) {
  return isAscii(buf) ? buf.toString('latin1') : buf.toString('utf8');
}
