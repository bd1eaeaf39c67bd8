// @ts-check
// The mappings of a service kept only in memory, carried to the next service when the
// application restarts this one to reconfigure it. The application makes a one-time key, asks
// this service to write its mappings to a file encrypted with that key, and gives the next
// service the file and the key in its environment; that one reads them before it announces
// itself, and the application deletes the file once it has. The key never reaches the disk,
// so the file alone tells nothing, and it is gone when the application ends.
//
// File: "OSKH", a version byte, a 12-byte nonce, the AES-256-GCM tag, then the ciphertext of
// the mappings as the store writes them whole (a JSON list). The header is authenticated.

import { createCipheriv, createDecipheriv, randomBytes } from 'node:crypto';
import { closeSync, constants as fsc, fstatSync, openSync, readSync, writeSync } from 'node:fs';
import { Mapping } from './mapping.js';

const MAGIC = Buffer.from('OSKH');
const VERSION = 1;
const HEADER_LEN = MAGIC.length + 1;
const NONCE_LEN = 12;
const TAG_LEN = 16;
const BODY_AT = HEADER_LEN + NONCE_LEN + TAG_LEN;
// Beyond what the memory caps let a service hold: a larger file is not one of ours.
const MAX_FILE = 1 << 30;

// The key as the application passes it: 32 bytes in base64. Null for anything else.
export function handoverKey(text) {
  if (typeof text !== 'string' || !/^[A-Za-z0-9+/]{43}=$/.test(text)) return null;
  const key = Buffer.from(text, 'base64');
  return key.length === 32 ? key : null;
}

// Writes `mappings` to a new file at `path` (owner-only; an existing file or a link there is
// refused), encrypted with `key` (32 bytes).
export function writeHandover(path, key, mappings) {
  const header = Buffer.concat([MAGIC, Buffer.from([VERSION])]);
  const nonce = randomBytes(NONCE_LEN);
  const cipher = createCipheriv('aes-256-gcm', key, nonce);
  cipher.setAAD(header);
  const plain = Buffer.from(`[${mappings.map((m) => m.snapshot()).join(',')}]`, 'utf8');
  const body = Buffer.concat([cipher.update(plain), cipher.final()]);
  plain.fill(0);
  const fd = openSync(path, fsc.O_WRONLY | fsc.O_CREAT | fsc.O_EXCL | fsc.O_NOFOLLOW, 0o600);
  try {
    for (const part of [header, nonce, cipher.getAuthTag(), body]) {
      for (let at = 0; at < part.length;) at += writeSync(fd, part, at, part.length - at);
    }
  } finally {
    closeSync(fd);
  }
}

// The mappings written to `path` with `key`. Throws with a `code` when the file is missing,
// cannot be read, or was not written with this key.
export function readHandover(path, key) {
  const fd = openSync(path, fsc.O_RDONLY | fsc.O_NOFOLLOW | fsc.O_NONBLOCK);
  let buf;
  try {
    const st = fstatSync(fd);
    if (!st.isFile() || st.size > MAX_FILE || st.size < BODY_AT) throw unusable();
    buf = Buffer.allocUnsafe(st.size);
    for (let got = 0; got < buf.length;) {
      const n = readSync(fd, buf, got, buf.length - got, got);
      if (n === 0) throw unusable();
      got += n;
    }
  } finally {
    closeSync(fd);
  }
  if (!buf.subarray(0, MAGIC.length).equals(MAGIC) || buf[MAGIC.length] !== VERSION) throw unusable();
  let list;
  try {
    const decipher = createDecipheriv('aes-256-gcm', key, buf.subarray(HEADER_LEN, HEADER_LEN + NONCE_LEN));
    decipher.setAAD(buf.subarray(0, HEADER_LEN));
    decipher.setAuthTag(buf.subarray(HEADER_LEN + NONCE_LEN, BODY_AT));
    const plain = Buffer.concat([decipher.update(buf.subarray(BODY_AT)), decipher.final()]);
    list = JSON.parse(plain.toString('utf8'));
    plain.fill(0);
  } catch {
    throw unusable();
  }
  if (!Array.isArray(list)) throw unusable();
  return list.map((data) => {
    try {
      return Mapping.fromSnapshot(data);
    } catch {
      throw unusable();
    }
  });
}

function unusable() {
  return Object.assign(new Error('not a handover file for this key'), { code: 'EBADMSG' });
}
