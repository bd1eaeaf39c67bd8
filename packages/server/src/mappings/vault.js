// @ts-check
import { createDecipheriv, createSecretKey, randomBytes, scryptSync } from 'node:crypto';
import {
  closeSync,
  constants as fsc,
  fdatasync,
  fdatasyncSync,
  fstatSync,
  ftruncateSync,
  mkdirSync,
  openSync,
  readSync,
  readdirSync,
  renameSync,
  unlinkSync,
  writeSync,
} from 'node:fs';
import { basename, dirname, join } from 'node:path';
import {
  FILE_HEADER_LEN,
  FRAMES_START,
  LOG_VERSION,
  MAGIC,
  SALT_LEN,
  encodeFrame,
  fileHeader,
  keyCheck,
  keyMatches,
  ownerOf,
  readFrames,
  sealInShares,
} from './frames.js';
import { lockStore } from './lock.js';

// The file of the encrypted mapping store: reading it, appending frames to it, rewriting it
// whole, and setting a file it cannot use aside. It never writes over a file it could not read,
// and it never blocks on what stands at its path. Owner-only throughout.

// The key is derived once per salt, so each write costs one encryption only.
const SCRYPT = { N: 1 << 14, r: 8, p: 1, maxmem: 64 * 1024 * 1024 };
// A store this large is not one of ours.
const MAX_STORE = 1 << 30;
// The first store format: the whole store as one AES-256-GCM message. Still read, then rewritten.
const V1 = { version: 1, nonceAt: FILE_HEADER_LEN, tagAt: FILE_HEADER_LEN + 12, bodyAt: FILE_HEADER_LEN + 28 };
// Read failures that can pass (a permission being fixed, a busy or slow disk) are tried again
// before the caller is told, and the caller tries again later.
const READ_RETRIES_MS = [100, 400];
// Owner digests kept, so that a mapping's frames do not each compute theirs.
const OWNERS_KEPT = 10_000;

export class Vault {
  // `pause(ms)`: how a read that failed for now waits before it is tried again.
  constructor(path, pass, { pause = sleep } = {}) {
    this.path = path;
    this.pass = pass;
    this.pause = pause;
    this.key = null;
    this.owners = new Map(); // id -> owner digest under this key
    this.header = null;
    this.fd = null; // open for appending while the file is ours
    this.size = 0; // bytes of the file that are whole frames (or its header)
    this.gseq = 0; // number of the next frame
    this.flushing = false;
    this.flushAgain = false;
  }

  #useSalt(salt) {
    // Held as a key object: each frame's cipher starts from it without taking the key in anew.
    this.key = createSecretKey(scryptSync(this.pass, salt, 32, SCRYPT));
    this.owners = new Map();
    this.header = fileHeader(salt);
  }

  // What the path holds, as one of:
  //   { kind: 'empty' }                               nothing there yet
  //   { kind: 'log', frames, lastLoss, torn }         a store of frames (see readFrames)
  //   { kind: 'legacy', mappings }                    the first format's list of mappings
  //   { kind: 'unreadable', why }                     not a store this key opens; to be set aside
  //   { kind: 'unavailable', code, holder }           could not be read just now (ELOCKED: another
  //                                                   process holds the store; `holder`: its id)
  read({ retries = true } = {}) {
    let result;
    for (const wait of [...(retries ? READ_RETRIES_MS : []), null]) {
      result = this.#readOnce();
      if (result.kind !== 'unavailable' || wait === null) break;
      this.pause(wait);
    }
    return result;
  }

  #readOnce() {
    // Another service writing the store would interleave its frames with ours: nothing is read
    // or written until it has gone (a service that just quit lets go within moments).
    const lock = lockStore(this.path);
    if (!lock.taken) return { kind: 'unavailable', code: 'ELOCKED', holder: lock.holder };
    this.#removeLeftovers();
    let fd;
    try {
      // Non-blocking: a FIFO at the path must not hold the service up.
      fd = openSync(this.path, fsc.O_RDONLY | fsc.O_NONBLOCK);
    } catch (err) {
      if (err.code === 'ENOENT' || err.code === 'ENOTDIR') return { kind: 'empty' };
      return { kind: 'unavailable', code: err.code || 'EIO' };
    }
    let buf;
    try {
      const st = fstatSync(fd);
      if (!st.isFile()) return { kind: 'unreadable', why: 'not a regular file' };
      if (st.size > MAX_STORE) return { kind: 'unreadable', why: 'too large' };
      buf = Buffer.allocUnsafe(st.size);
      let got = 0;
      while (got < buf.length) {
        const n = readSync(fd, buf, got, buf.length - got, got);
        if (n === 0) break;
        got += n;
      }
      buf = buf.subarray(0, got);
    } catch (err) {
      return { kind: 'unavailable', code: err.code || 'EIO' };
    } finally {
      closeSync(fd);
    }
    if (buf.length === 0) return { kind: 'empty' };
    if (buf.length < FILE_HEADER_LEN || !buf.subarray(0, MAGIC.length).equals(MAGIC))
      return { kind: 'unreadable', why: 'format' };
    const version = buf[MAGIC.length];
    const salt = Buffer.from(buf.subarray(MAGIC.length + 1, FILE_HEADER_LEN));
    if (version === V1.version) return this.#readV1(buf, salt);
    if (version !== LOG_VERSION || buf.length < FRAMES_START) return { kind: 'unreadable', why: 'format' };
    this.#useSalt(salt);
    if (!keyMatches(this.key, this.header, buf.subarray(FILE_HEADER_LEN, FRAMES_START))) {
      return { kind: 'unreadable', why: 'key' };
    }
    const { frames, end, torn, lastLoss, nextGseq } = readFrames(buf, this.key, this.header);
    this.gseq = nextGseq;
    this.size = end;
    return { kind: 'log', frames, lastLoss, torn };
  }

  #readV1(buf, salt) {
    try {
      const key = scryptSync(this.pass, salt, 32, SCRYPT);
      const decipher = createDecipheriv('aes-256-gcm', key, buf.subarray(V1.nonceAt, V1.tagAt));
      decipher.setAAD(buf.subarray(0, FILE_HEADER_LEN));
      decipher.setAuthTag(buf.subarray(V1.tagAt, V1.bodyAt));
      const plain = Buffer.concat([decipher.update(buf.subarray(V1.bodyAt)), decipher.final()]);
      const data = JSON.parse(plain.toString('utf8'));
      if (!Array.isArray(data?.mappings)) throw new Error('format');
      return { kind: 'legacy', mappings: data.mappings };
    } catch {
      return { kind: 'unreadable', why: 'key' };
    }
  }

  // Moves what stands at the path out of the way under a name of its own, kept until the
  // user forgets their mappings. Returns that name.
  setAside(now = new Date()) {
    const stamp = now.toISOString().replace(/[-:]/g, '').replace(/\..*$/, '').replace('T', '-');
    const aside = `${this.path}.unreadable-${stamp}-${randomBytes(3).toString('hex')}`;
    this.#close();
    renameSync(this.path, aside);
    return basename(aside);
  }

  // Makes sure the file is open for appending, creating an empty store when there is none (run
  // at start, so a folder that cannot be written is known before anyone masks). Throws with
  // `gone` set when the store it held was removed: what it held must be written anew.
  open() {
    if (this.fd !== null && fstatSync(this.fd).nlink > 0) return;
    const had = this.fd !== null || this.size > 0;
    this.#close();
    this.#locked();
    let fd;
    try {
      fd = openSync(this.path, fsc.O_WRONLY | fsc.O_APPEND | fsc.O_NOFOLLOW);
    } catch (err) {
      if (err.code !== 'ENOENT') throw err;
      if (had) throw Object.assign(new Error('store removed'), { code: 'ENOENT', gone: true });
      this.#write([]);
      this.open();
      return;
    }
    const st = fstatSync(fd);
    if (st.isFile() && st.size === 0 && !had) {
      closeSync(fd);
      this.#write([]);
      this.open();
      return;
    }
    if (!st.isFile() || this.key === null) {
      closeSync(fd);
      throw Object.assign(new Error('not our store'), { code: 'EEXIST' });
    }
    // What lies past the last whole frame is an unfinished write: it goes before anything new.
    if (st.size !== this.size) ftruncateSync(fd, this.size);
    this.fd = fd;
  }

  ownerOf(id) {
    // Frames can be made before the file exists (its folder not writable yet): they are made
    // with the key the file will be created with.
    if (this.key === null) this.#useSalt(randomBytes(SALT_LEN));
    let owner = this.owners.get(id);
    if (owner === undefined) {
      if (this.owners.size >= OWNERS_KEPT) this.owners.clear();
      owner = ownerOf(this.key, id);
      this.owners.set(id, owner);
    }
    return owner;
  }

  // The numbers of the next frame: frames must reach the file in the order they were numbered.
  reserve(id, oseq) {
    const owner = this.ownerOf(id);
    return { gseq: this.gseq++, oseq, owner };
  }

  frame(id, oseq, body) {
    return this.seal(this.reserve(id, oseq), body); // reserved first: it makes the key when there is none yet
  }

  // A frame of `body` under numbers already reserved ({ gseq, oseq, owner }).
  seal({ gseq, oseq, owner }, body) {
    return encodeFrame(this.key, this.header, { gseq, oseq, owner, body });
  }

  // A reserved frame sealed a share at a time (see `bodyInShares`): a list of buffers.
  sealInShares(numbers, { pieces, length }) {
    return sealInShares(this.key, this.header, numbers, pieces, length);
  }

  // Appends frames (each a buffer or a list of them), all or none: a write that fails part way
  // is cut back off the file.
  append(frames) {
    this.open();
    let at = this.size;
    try {
      for (const frame of frames) at += writeAll(this.fd, frame);
    } catch (err) {
      try {
        ftruncateSync(this.fd, this.size);
      } catch {
        this.#close(); // opening again cuts it, once the file can be written again
      }
      throw err;
    }
    if (at === this.size) return;
    this.size = at;
    this.#flushLater();
  }

  // Writes a fresh store holding `items` ({ id, body }, each its owner's first frame) beside the
  // old one and renames it over it, so a crash leaves one whole store or the other.
  rewrite(items) {
    const gseq = this.gseq;
    this.gseq = 0;
    try {
      this.#write(items);
    } catch (err) {
      this.gseq = gseq; // frames still queued for the old file keep their numbers
      throw err;
    }
  }

  // Writes a new file of `items`, numbering their frames on from `gseq`.
  #write(items) {
    this.#locked();
    if (this.key === null) this.#useSalt(randomBytes(SALT_LEN));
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
      let size = writeAll(fd, this.header) + writeAll(fd, keyCheck(this.key, this.header));
      for (const { id, body } of items) size += writeAll(fd, this.frame(id, 0, body));
      fdatasyncSync(fd);
      closeSync(fd);
      fd = null;
      renameSync(tmp, this.path);
      this.#close();
      this.size = size;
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

  // Throws unless this process holds the store's lock (taken when it can be): a store read when
  // its folder could not be written was read without it.
  #locked() {
    const lock = lockStore(this.path);
    if (!lock.taken) throw Object.assign(new Error('store in use'), { code: 'ELOCKED', holder: lock.holder });
  }

  #close() {
    if (this.fd === null) return;
    try {
      closeSync(this.fd);
    } catch {}
    this.fd = null;
  }

  // The rename or append is what a restarted service needs; the flush to the disk, which only a
  // power cut needs, follows in the background so that it does not hold up the reply. One at a
  // time; appends that land meanwhile are covered by one more after it.
  #flushLater() {
    if (this.flushing) {
      this.flushAgain = true;
      return;
    }
    this.flushing = true;
    this.flushAgain = false;
    const fd = this.fd;
    fdatasync(fd, () => {
      this.flushing = false;
      if (this.flushAgain && this.fd !== null) this.#flushLater();
    });
  }

  // A process killed in the middle of a rewrite leaves its temporary file behind; it holds
  // nothing the store does not, so it goes.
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
}

function writeAll(fd, buf) {
  if (Array.isArray(buf)) return buf.reduce((n, b) => n + writeAll(fd, b), 0);
  let off = 0;
  while (off < buf.length) off += writeSync(fd, buf, off, buf.length - off);
  return buf.length;
}

function sleep(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}
