// The thread that owns one download's part file: it writes the bytes the download receives and
// hashes them as they pass, so the thread that reads the network does nothing else and the check
// needs no second pass over the file. Messages, in order:
//   { open: { path, resume, algorithm, prefix } }  the part file; with `resume`, the bytes already
//                                                  in it are hashed first and the new ones appended
//   { chunk }                                      bytes to append, in a buffer handed over; it
//                                                  is handed back empty as { back }
//   { close: encoding }                            answered by { digest, bytes }
// A failure is answered by { error: { code, message } } and ends the thread's work.
import { closeSync, openSync, readSync, writeSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { parentPort } from 'node:worker_threads';

let fd = -1;
let hash = null;
let bytes = 0;
let failed = false;

function open({ path, resume, algorithm, prefix }) {
  hash = createHash(algorithm);
  if (prefix) hash.update(prefix);
  fd = openSync(path, resume ? 'a+' : 'w');
  if (!resume) return;
  const buf = Buffer.allocUnsafe(1 << 20);
  for (let n; (n = readSync(fd, buf, 0, buf.length, bytes)) > 0; bytes += n) hash.update(buf.subarray(0, n));
}

function append(chunk) {
  hash.update(chunk);
  for (let at = 0; at < chunk.length;) at += writeSync(fd, chunk, at, chunk.length - at);
  bytes += chunk.length;
  parentPort.postMessage({ back: chunk.buffer }, [chunk.buffer]);
}

parentPort.on('message', (m) => {
  if (failed) return;
  try {
    if (m.open) open(m.open);
    else if (m.chunk) append(m.chunk);
    else if (m.close) {
      closeSync(fd);
      fd = -1;
      parentPort.postMessage({ digest: hash.digest(m.close), bytes });
    }
  } catch (err) {
    failed = true;
    if (fd >= 0) closeSync(fd);
    parentPort.postMessage({ error: { code: err.code, message: err.message } });
  }
});
