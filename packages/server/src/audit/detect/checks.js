// @ts-check
// Format checks that tell a real credential from a string that merely has its shape.

const CRC_TABLE = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();

export function crc32(text) {
  let c = -1;
  for (let i = 0; i < text.length; i++) c = CRC_TABLE[(c ^ text.charCodeAt(i)) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

// The two orders of the base-62 alphabet in use: digits first, then upper or lower case first.
const BASE62 = [
  '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz',
  '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ',
];

export function base62(n, width, alphabet = BASE62[0]) {
  let s = '';
  do {
    s = alphabet[n % 62] + s;
    n = Math.floor(n / 62);
  } while (n > 0);
  return s.padStart(width, '0');
}

// GitHub's and npm's tokens end in six base-62 digits of the CRC-32 of the 30 random characters
// before them, so a typo, a truncation or an invented token fails here.
export function crcTokenValid(body) {
  if (body.length !== 36) return false;
  const crc = crc32(body.slice(0, 30));
  const tail = body.slice(30);
  return BASE62.some((alphabet) => base62(crc, 6, alphabet) === tail);
}

function base64urlDecode(text) {
  try {
    return Buffer.from(text.replace(/-/g, '+').replace(/_/g, '/'), 'base64');
  } catch {
    return null;
  }
}

// A PyPI token is "pypi-" and a macaroon whose location names the index it was issued by.
export function pypiValid(token) {
  const raw = base64urlDecode(token.slice(5));
  if (!raw || raw.length < 32 || raw[0] !== 2) return false;
  const head = raw.subarray(0, 64).toString('latin1');
  return head.includes('pypi.org');
}

function jsonPart(part) {
  const raw = base64urlDecode(part);
  if (!raw) return null;
  try {
    const value = JSON.parse(raw.toString('utf8'));
    return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}

// A JWT's header and payload are JSON objects and the header names its algorithm. Returns null
// for a lookalike, else whether it is still live (no expiry, or one in the future).
export function jwtState(token, now = Date.now()) {
  const [h, p] = token.split('.');
  const header = jsonPart(h);
  if (!header || typeof header.alg !== 'string') return null;
  const payload = jsonPart(p);
  if (!payload) return null;
  const live = typeof payload.exp !== 'number' || payload.exp * 1000 > now;
  return { live };
}

// Documentation keys and placeholders: the provider's own examples, runs of one character,
// counting sequences and filler words standing where random characters should be.
const FILLER =
  /EXAMPLE|example|x{6,}|X{6,}|0{8,}|1234567|abcdefgh|ABCDEFGH|your|YOUR|here|HERE|dummy|DUMMY|fake|FAKE|sample|SAMPLE|test_?key|placeholder|PLACEHOLDER|redacted|REDACTED|\*{3,}|\.{3,}|…/;

export function placeholderLike(random) {
  if (FILLER.test(random)) return true;
  // Random hex repeats its sixteen symbols sooner than random letters and digits do.
  const floor = /^[0-9a-fA-F]+$/.test(random) ? 8 : 12;
  return distinctChars(random) < Math.min(floor, Math.ceil(random.length / 3));
}

function distinctChars(text) {
  const seen = new Set();
  for (let i = 0; i < text.length; i++) seen.add(text.charCodeAt(i));
  return seen.size;
}

// Shannon entropy in bits per character.
export function entropy(text) {
  const counts = new Map();
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    counts.set(c, (counts.get(c) ?? 0) + 1);
  }
  let bits = 0;
  for (const n of counts.values()) {
    const p = n / text.length;
    bits -= p * Math.log2(p);
  }
  return bits;
}
