// @ts-check
import { createCipheriv, createDecipheriv, createHmac, randomBytes } from 'node:crypto';
import { crc32 } from 'node:zlib';
import { inShares } from '../workers/shares.js';

// The mapping store is a log of encrypted frames behind a short file header. A change appends
// one frame, so saving costs what changed, not the whole store.
//
// File:  "OSKM" | version 2 | scrypt salt (16) | key check: nonce (12) + tag (16) of nothing.
// Frame: "OSKF" | length (u32) | frame number (u32) | owner's frame number (u32) | owner (16)
//        | CRC-32 of the 32 bytes before it | nonce (12) | tag (16) | AES-256-GCM ciphertext.
//
// The owner is a keyed digest of the mapping id: frames of one mapping can be told apart without
// showing its id. The file header and the frame's first 36 bytes are authenticated with the
// ciphertext; the CRC lets a reader trust a header whose ciphertext is damaged (that mapping
// alone is lost) and find the next frame after a damaged header. Frame numbers run without gaps
// through the file and through each owner's frames, so any frame that went missing shows.

export const MAGIC = Buffer.from('OSKM');
export const LOG_VERSION = 2;
export const SALT_LEN = 16;
export const FILE_HEADER_LEN = MAGIC.length + 1 + SALT_LEN;
const NONCE_LEN = 12;
const TAG_LEN = 16;
const KEY_CHECK_LEN = NONCE_LEN + TAG_LEN;
export const FRAMES_START = FILE_HEADER_LEN + KEY_CHECK_LEN;

const FRAME_MAGIC = Buffer.from('OSKF');
const OWNER_LEN = 16;
const CRC_AT = 32;
const HEAD_LEN = CRC_AT + 4;
export const FRAME_OVERHEAD = HEAD_LEN + NONCE_LEN + TAG_LEN;
const MAX_FRAME = 1 << 30;

export function fileHeader(salt) {
  return Buffer.concat([MAGIC, Buffer.from([LOG_VERSION]), salt]);
}

export function keyCheck(key, header) {
  const nonce = randomBytes(NONCE_LEN);
  const cipher = createCipheriv('aes-256-gcm', key, nonce);
  cipher.setAAD(header);
  cipher.final();
  return Buffer.concat([nonce, cipher.getAuthTag()]);
}

export function keyMatches(key, header, check) {
  try {
    const decipher = createDecipheriv('aes-256-gcm', key, check.subarray(0, NONCE_LEN));
    decipher.setAAD(header);
    decipher.setAuthTag(check.subarray(NONCE_LEN, KEY_CHECK_LEN));
    decipher.final();
    return true;
  } catch {
    return false;
  }
}

export function ownerOf(key, id) {
  return createHmac('sha256', key).update(`owner:${id}`).digest().subarray(0, OWNER_LEN);
}

// One frame holding `body` (JSON text), as one buffer ready to be written.
export function encodeFrame(key, header, { gseq, oseq, owner, body }, nonce = randomBytes(NONCE_LEN)) {
  const seal = new FrameSeal(key, header, { gseq, oseq, owner }, Buffer.byteLength(body, 'utf8'), nonce);
  seal.update(body);
  return Buffer.concat(seal.finish());
}

// The same frame from its body in pieces (text of whole characters, or UTF-8 bytes), sealed a
// share at a time with turns of the loop between; `length` is their length in bytes. Returns
// its buffers.
export async function sealInShares(key, header, numbers, pieces, length, nonce = randomBytes(NONCE_LEN)) {
  const seal = new FrameSeal(key, header, numbers, length, nonce);
  await inShares(
    pieces.length,
    (from, to) => {
      for (let i = from; i < to; i++) seal.update(pieces[i]);
    },
    1,
  );
  return seal.finish();
}

// The head is authenticated with the ciphertext, so it (and with it the body's length) is known
// before the first byte of the body is sealed.
class FrameSeal {
  constructor(key, header, { gseq, oseq, owner }, length, nonce) {
    this.head = Buffer.alloc(HEAD_LEN);
    FRAME_MAGIC.copy(this.head, 0);
    this.head.writeUInt32LE(length, 4);
    this.head.writeUInt32LE(gseq >>> 0, 8);
    this.head.writeUInt32LE(oseq >>> 0, 12);
    owner.copy(this.head, 16);
    this.head.writeUInt32LE(crc32(this.head.subarray(0, CRC_AT)), CRC_AT);
    this.nonce = nonce;
    this.length = length;
    this.fed = 0;
    this.cipher = createCipheriv('aes-256-gcm', key, nonce);
    this.cipher.setAAD(Buffer.concat([header, this.head]));
    this.sealed = [];
  }

  update(text) {
    const out = this.cipher.update(text, 'utf8');
    this.fed += out.length;
    this.sealed.push(out);
  }

  finish() {
    const last = this.cipher.final();
    this.fed += last.length;
    if (this.fed !== this.length) throw new Error('frame body is not the length it was sealed under');
    return [this.head, this.nonce, this.cipher.getAuthTag(), ...this.sealed, last];
  }
}

function headAt(buf, at) {
  if (at + HEAD_LEN > buf.length) return null;
  if (buf[at] !== 0x4f || !buf.subarray(at, at + 4).equals(FRAME_MAGIC)) return null;
  if (buf.readUInt32LE(at + CRC_AT) !== crc32(buf.subarray(at, at + CRC_AT))) return null;
  const length = buf.readUInt32LE(at + 4);
  if (length > MAX_FRAME) return null;
  return {
    length,
    gseq: buf.readUInt32LE(at + 8),
    oseq: buf.readUInt32LE(at + 12),
    owner: buf.toString('hex', at + 16, at + 16 + OWNER_LEN),
  };
}

// Reads every frame of a store's bytes. Returns the frames in file order, each with its body
// text or null when it did not decrypt; `end`, where the last whole frame ends; `torn`, whether
// bytes after it are the beginning of a frame whose write never finished; `lastLoss`, the number
// of frames read before the last place where frames of unknown owners went missing (a damaged
// header, a gap in the frame numbers), or -1.
export function readFrames(buf, key, header) {
  const frames = [];
  let at = FRAMES_START;
  let lastLoss = -1;
  let torn = false;
  let nextGseq = 0;
  while (at < buf.length) {
    const head = headAt(buf, at);
    if (head && at + FRAME_OVERHEAD + head.length > buf.length) {
      torn = true; // its header made it to the disk, the rest did not
      break;
    }
    if (!head) {
      const next = findNext(buf, at + 1);
      if (next === -1) {
        // Zeros or a piece too short to hold a header are what an interrupted write leaves.
        if (buf.length - at < HEAD_LEN || isZero(buf.subarray(at))) torn = true;
        else lastLoss = frames.length;
        break;
      }
      lastLoss = frames.length;
      at = next;
      continue;
    }
    if (head.gseq !== nextGseq) lastLoss = frames.length;
    nextGseq = head.gseq + 1;
    const end = at + FRAME_OVERHEAD + head.length;
    frames.push({ ...head, body: open(buf, at, end, key, header) });
    at = end;
  }
  return { frames, end: at, torn, lastLoss, nextGseq };
}

function findNext(buf, from) {
  for (let i = buf.indexOf(FRAME_MAGIC, from); i !== -1; i = buf.indexOf(FRAME_MAGIC, i + 1)) {
    const head = headAt(buf, i);
    if (head && i + FRAME_OVERHEAD + head.length <= buf.length) return i;
  }
  return -1;
}

function isZero(bytes) {
  for (const b of bytes) if (b !== 0) return false;
  return true;
}

function open(buf, at, end, key, header) {
  try {
    const decipher = createDecipheriv('aes-256-gcm', key, buf.subarray(at + HEAD_LEN, at + HEAD_LEN + NONCE_LEN));
    decipher.setAAD(Buffer.concat([header, buf.subarray(at, at + HEAD_LEN)]));
    decipher.setAuthTag(buf.subarray(at + HEAD_LEN + NONCE_LEN, at + FRAME_OVERHEAD));
    return Buffer.concat([decipher.update(buf.subarray(at + FRAME_OVERHEAD, end)), decipher.final()]).toString('utf8');
  } catch {
    return null;
  }
}
