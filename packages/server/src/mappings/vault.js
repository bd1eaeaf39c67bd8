import { createCipheriv, createDecipheriv, randomBytes, scryptSync } from 'node:crypto';
import { close, closeSync, fdatasync, mkdirSync, open, openSync, readFileSync, readdirSync, renameSync, unlinkSync, writeSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';

// The encrypted mapping store: one file, rewritten whole, never readable by anyone but its owner.
//
// Layout: "OSKM" | version (1 byte) | scrypt salt (16) | AES-256-GCM nonce (12) | tag (16) | ciphertext.
// The first 21 bytes are authenticated with the ciphertext, so a file with a swapped salt or
// version fails like any other damaged file.

const MAGIC = Buffer.from('OSKM');
const VERSION = 1;
const SALT_LEN = 16;
const NONCE_LEN = 12;
const TAG_LEN = 16;
const HEADER_LEN = MAGIC.length + 1 + SALT_LEN;
// The key is derived once per salt, at start, so each write costs one encryption only.
const SCRYPT = { N: 1 << 14, r: 8, p: 1, maxmem: 64 * 1024 * 1024 };

export class Vault {
  constructor(path, pass) {
    this.path = path;
    this.pass = pass;
    this.flushing = false;
    this.flushAgain = false;
    this.#useSalt(randomBytes(SALT_LEN));
  }

  #useSalt(salt) {
    this.salt = salt;
    this.key = scryptSync(this.pass, salt, 32, SCRYPT);
    this.header = Buffer.concat([MAGIC, Buffer.from([VERSION]), salt]);
  }

  // One flush at a time; saves that land meanwhile are covered by one more flush after it.
  #flushLater() {
    if (this.flushing) {
      this.flushAgain = true;
      return;
    }
    this.flushing = true;
    this.flushAgain = false;
    flushFile(this.path, () => {
      this.flushing = false;
      if (this.flushAgain) this.#flushLater();
    });
  }

  // Returns { data } with the stored object, { data: null } when there is no store yet, or
  // { data: null, problem: 'unreadable' | code } when one exists but cannot be used.
  load() {
    this.#removeLeftovers();
    let file;
    try {
      file = readFileSync(this.path);
    } catch (err) {
      if (err.code === 'ENOENT') return { data: null };
      return { data: null, problem: err.code || 'EIO' };
    }
    try {
      if (file.length < HEADER_LEN + NONCE_LEN + TAG_LEN) throw new Error('short');
      if (!file.subarray(0, MAGIC.length).equals(MAGIC) || file[MAGIC.length] !== VERSION) throw new Error('format');
      const salt = Buffer.from(file.subarray(MAGIC.length + 1, HEADER_LEN));
      const key = scryptSync(this.pass, salt, 32, SCRYPT);
      const nonce = file.subarray(HEADER_LEN, HEADER_LEN + NONCE_LEN);
      const tag = file.subarray(HEADER_LEN + NONCE_LEN, HEADER_LEN + NONCE_LEN + TAG_LEN);
      const decipher = createDecipheriv('aes-256-gcm', key, nonce);
      decipher.setAAD(file.subarray(0, HEADER_LEN));
      decipher.setAuthTag(tag);
      const plain = Buffer.concat([decipher.update(file.subarray(HEADER_LEN + NONCE_LEN + TAG_LEN)), decipher.final()]);
      const data = JSON.parse(plain.toString('utf8'));
      this.salt = salt;
      this.key = key;
      this.header = Buffer.from(file.subarray(0, HEADER_LEN));
      return { data };
    } catch {
      return { data: null, problem: 'unreadable' };
    }
  }

  // A process killed in the middle of a save leaves its temporary file behind; it holds nothing
  // the store does not, so it goes.
  #removeLeftovers() {
    const prefix = `${basename(this.path)}.tmp-`;
    let names = [];
    try {
      names = readdirSync(dirname(this.path));
    } catch {
      return;
    }
    for (const name of names) {
      if (!name.startsWith(prefix) || !/^\d+$/.test(name.slice(prefix.length))) continue;
      try {
        unlinkSync(join(dirname(this.path), name));
      } catch {}
    }
  }

  // Writes the whole store (JSON text in pieces) to a temporary owner-only file and renames it over the
  // old one, so a crash leaves either the old store or the new one, never half of either. The
  // rename is what a restarted service needs; the flush to the disk, which only a power cut
  // needs, follows in the background so that it does not hold up the reply.
  save(parts) {
    const nonce = randomBytes(NONCE_LEN);
    const cipher = createCipheriv('aes-256-gcm', this.key, nonce);
    cipher.setAAD(this.header);
    const body = encryptPieces(cipher, parts);
    const tmp = `${this.path}.tmp-${process.pid}`;
    let fd = null;
    try {
      try {
        unlinkSync(tmp);
      } catch {}
      try {
        fd = openSync(tmp, 'wx', 0o600);
      } catch (err) {
        if (err.code !== 'ENOENT') throw err;
        // The data folder was removed under us (or never made): recreate it owner-only.
        mkdirSync(dirname(this.path), { recursive: true, mode: 0o700 });
        fd = openSync(tmp, 'wx', 0o600);
      }
      for (const chunk of [this.header, nonce, cipher.getAuthTag(), ...body]) writeAll(fd, chunk);
      closeSync(fd);
      fd = null;
      renameSync(tmp, this.path);
      this.#flushLater();
    } catch (err) {
      if (fd !== null) {
        try {
          closeSync(fd);
        } catch {}
      }
      try {
        unlinkSync(tmp);
      } catch {}
      throw err;
    }
  }
}

function flushFile(path, done) {
  open(path, 'r', (err, fd) => {
    if (err) return done();
    fdatasync(fd, () => close(fd, () => done()));
  });
}

// Small pieces are gathered into batches of about 64K characters so the cipher is called a few
// times rather than once per piece; large pieces go through as they are.
const BATCH = 64 * 1024;

function encryptPieces(cipher, parts) {
  const out = [];
  let batch = [];
  let batched = 0;
  const flush = () => {
    if (batch.length) out.push(cipher.update(batch.join(''), 'utf8'));
    batch = [];
    batched = 0;
  };
  for (const part of parts) {
    if (part.length >= BATCH) {
      flush();
      out.push(cipher.update(part, 'utf8'));
      continue;
    }
    batch.push(part);
    batched += part.length;
    if (batched >= BATCH) flush();
  }
  flush();
  out.push(cipher.final());
  return out;
}

function writeAll(fd, buf) {
  let off = 0;
  while (off < buf.length) off += writeSync(fd, buf, off, buf.length - off);
}
