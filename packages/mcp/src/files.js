// @ts-check
import { constants as fsc, promises as fsp } from 'node:fs';

// Opens a path as a regular file only: a FIFO never blocks us, a device is never read.
export async function openRegular(file, { noFollow }) {
  const flags = fsc.O_RDONLY | fsc.O_NONBLOCK | (noFollow ? fsc.O_NOFOLLOW : 0);
  const handle = await fsp.open(file, flags);
  try {
    const st = await handle.stat();
    if (!st.isFile()) throw Object.assign(new Error('not a regular file'), { code: 'ENOTREG' });
    return { handle, st };
  } catch (err) {
    await handle.close();
    throw err;
  }
}

// The whole content, or null when it is larger than `limit` (a file may grow while it is read).
export async function readAll(handle, size, limit) {
  if (size > limit) return null;
  const chunks = [];
  let total = 0;
  for (;;) {
    const buf = Buffer.allocUnsafe(65536);
    const { bytesRead } = await handle.read(buf, 0, buf.length, null);
    if (bytesRead === 0) break;
    total += bytesRead;
    if (total > limit) return null;
    chunks.push(buf.subarray(0, bytesRead));
  }
  return Buffer.concat(chunks);
}
