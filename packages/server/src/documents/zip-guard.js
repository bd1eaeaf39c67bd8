import { inflateRawSync } from 'node:zlib';
import { errors } from '../errors.js';
import { LIMITS } from './limits.js';

// Checks a zip archive before a library unpacks it: every entry is inflated here against a
// running budget, so an archive whose entries unpack to far more than their headers claim (a
// zip bomb) is refused after at most the budget's worth of work, never after the bomb's.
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
    const data = buf.subarray(start, start + packed);
    let length;
    if (method === 0) length = packed;
    else if (method === 8) {
      try {
        // One byte more than the entry claims is enough to know that it lies.
        length = inflateRawSync(data, { maxOutputLength: size + 1 }).length;
      } catch {
        throw errors.docxDamaged();
      }
    } else throw errors.docxDamaged();
    if (length !== size) throw errors.docxDamaged();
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
