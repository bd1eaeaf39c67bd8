// @ts-check
import { randomBytes } from 'node:crypto';
import { constants as fsc, promises as fsp } from 'node:fs';
import path from 'node:path';
import { errors } from '../errors.js';

// Writes text restored for an AI tool into the unmask folder and returns the file's path. Real
// values: owner-only from the first byte, and never over an existing file or through a link.
export async function writeReceipt(root, text) {
  const stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\..*$/, '').replace('T', '-');
  const file = path.join(root, `restored-${stamp}-${randomBytes(4).toString('hex')}.md`);
  let handle = null;
  try {
    await fsp.mkdir(root, { recursive: true, mode: 0o700 });
    handle = await fsp.open(file, fsc.O_WRONLY | fsc.O_CREAT | fsc.O_EXCL | fsc.O_NOFOLLOW, 0o600);
    await handle.writeFile(text, 'utf8');
    return file;
  } catch (err) {
    throw errors.receiptFailed(err.code);
  } finally {
    await handle?.close();
  }
}
