// @ts-check
import { errors } from '../errors.js';
import { LIMITS } from './limits.js';

// Checks a zip archive before a library unpacks it: its directory and every entry's header must
// be sound and agree, and the entries together may not claim to unpack to more than the budget.
// What they claim is what they may unpack to: an entry is only ever read stopped at its
// declared size (a zip bomb whose entries unpack to far more than their headers say is refused
// once the first byte too many comes), and an entry that is not read costs nothing.
export function guardZip(bytes) {
  const buf = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length);
  if (buf.length < 22 || buf.readUInt32LE(0) !== 0x04034b50) throw errors.docxNotZip();
  const eocd = findEndRecord(buf);
  if (eocd < 0) throw errors.docxNotZip();
  const count = buf.readUInt16LE(eocd + 10);
  let at = buf.readUInt32LE(eocd + 16);
  if (count > LIMITS.docxEntries) throw errors.docxTooLarge(LIMITS.docxInflatedBytes);
  let budget = LIMITS.docxInflatedBytes;
  for (let k = 0; k < count; k++) {
    if (at + 46 > buf.length || buf.readUInt32LE(at) !== 0x02014b50) throw errors.docxDamaged();
    const method = buf.readUInt16LE(at + 10);
    const packed = buf.readUInt32LE(at + 20);
    const size = buf.readUInt32LE(at + 24);
    const nameLength = buf.readUInt16LE(at + 28);
    const local = buf.readUInt32LE(at + 42);
    at += 46 + nameLength + buf.readUInt16LE(at + 30) + buf.readUInt16LE(at + 32);
    if (size > budget) throw errors.docxTooLarge(LIMITS.docxInflatedBytes);
    if (local + 30 > buf.length || buf.readUInt32LE(local) !== 0x04034b50) throw errors.docxDamaged();
    const start = local + 30 + buf.readUInt16LE(local + 26) + buf.readUInt16LE(local + 28);
    if (start + packed > buf.length) throw errors.docxDamaged();
    if (method === 0 ? packed !== size : method !== 8) throw errors.docxDamaged();
    budget -= size;
  }
}

function findEndRecord(buf) {
  const stop = Math.max(0, buf.length - 22 - 0xffff);
  for (let i = buf.length - 22; i >= stop; i--) {
    if (buf.readUInt32LE(i) === 0x06054b50) return i;
  }
  return -1;
}
