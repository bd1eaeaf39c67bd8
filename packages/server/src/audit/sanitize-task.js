// Redacts one history file, in a pool thread: every credential and piece of personal data the
// audit finds becomes a token, through the same masking step as /mask. JSON and JSONL files
// are rewritten value by value, so they stay valid JSON.
//
// "copy" writes <stem>.masked<ext> beside the original. "in-place" first writes the original's
// bytes to <file>.oskra-bak, then replaces the file atomically (temporary file, fsync, rename)
// with its mode and owner kept. A file that changes while it is being redacted is left alone.

import {
  closeSync,
  constants,
  existsSync,
  fchmodSync,
  fchownSync,
  fstatSync,
  fsyncSync,
  openSync,
  readFileSync,
  renameSync,
  statSync,
  unlinkSync,
  writeSync,
} from 'node:fs';
import { randomBytes } from 'node:crypto';
import path from 'node:path';
import { Mapping } from '../mappings/mapping.js';
import { maskText } from '../masking/mask.js';
import { parsePolicy } from '../masking/policy.js';
import { scanText } from './detect/scan.js';

const POLICY = parsePolicy(null);
const RULES = { isCredential: () => true, personPseudo: false, linkage: false };
const NO_SURROGATES = { makeSurrogate: () => null, rng: Math.random };

export function sanitizeFile({ file, mode, tier, countries, format }, { cancelled }) {
  const before = statSync(file);
  const original = readFileSync(file);
  const mapping = new Mapping('redaction', Date.now());
  let masked = 0;
  const mask = (text) => {
    if (text.length < 4) return text;
    const found = scanText(text, { tier, pii: true, countries });
    if (!found.length) return text;
    const result = maskText({ text, found, mapping, policy: POLICY, surrogates: NO_SURROGATES, rules: RULES });
    for (const n of Object.values(result.counts)) masked += n;
    return result.text;
  };
  const text = original.toString('utf8');
  const out =
    format === 'jsonl' ? maskJsonLines(text, mask) : format === 'json' ? maskJsonDocument(text, mask) : mask(text);
  if (cancelled()) return null;
  const result = { source: file, masked };
  if (masked === 0) return { ...result, output: file };

  const bytes = Buffer.from(out, 'utf8');
  if (mode === 'copy') {
    const output = maskedName(file);
    writeAtomically(output, bytes, before, { keepOwner: false });
    return { ...result, output };
  }
  const backup = freeName(`${file}.oskra-bak`);
  writeAtomically(backup, original, before, { keepOwner: true, mode: 0o600 });
  const now = statSync(file);
  if (now.size !== before.size || now.mtimeMs !== before.mtimeMs || now.ino !== before.ino) {
    unlinkSync(backup);
    return { ...result, output: file, masked: 0, skipped: 'changed while being redacted' };
  }
  writeAtomically(file, bytes, before, { keepOwner: true });
  return { ...result, output: file, backup };
}

function maskJsonLines(text, mask) {
  return text
    .split('\n')
    .map((line) => {
      if (!line.trim()) return line;
      let value;
      try {
        value = JSON.parse(line);
      } catch {
        return mask(line); // a torn line is not JSON to begin with: mask it as text
      }
      return JSON.stringify(maskStrings(value, mask));
    })
    .join('\n');
}

function maskJsonDocument(text, mask) {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return mask(text);
  }
  const indent = /^[[{]\r?\n([ \t]+)/.exec(text)?.[1] ?? '';
  return JSON.stringify(maskStrings(value, mask), null, indent) + (text.endsWith('\n') ? '\n' : '');
}

// Values are masked, names are not: a name is the file's structure, not what was said.
function maskStrings(value, mask) {
  if (typeof value === 'string') return mask(value);
  if (Array.isArray(value)) return value.map((v) => maskStrings(v, mask));
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = maskStrings(v, mask);
    return out;
  }
  return value;
}

// session.jsonl -> session.masked.jsonl; .bash_history -> .bash_history.masked
export function maskedName(file) {
  const dir = path.dirname(file);
  const base = path.basename(file);
  const dot = base.lastIndexOf('.');
  const name = dot > 0 ? `${base.slice(0, dot)}.masked${base.slice(dot)}` : `${base}.masked`;
  return path.join(dir, name);
}

function freeName(wanted) {
  if (!existsSync(wanted)) return wanted;
  for (let n = 2; ; n++) if (!existsSync(`${wanted}.${n}`)) return `${wanted}.${n}`;
}

// Temporary file in the same folder, created owner-only, filled, flushed to the disk, given
// the original's mode (and owner), then renamed over the target; the folder is flushed too.
function writeAtomically(target, bytes, like, { keepOwner, mode = like.mode & 0o7777 }) {
  const tmp = path.join(path.dirname(target), `.${path.basename(target)}.oskra-tmp-${randomBytes(4).toString('hex')}`);
  const fd = openSync(tmp, constants.O_WRONLY | constants.O_CREAT | constants.O_EXCL, 0o600);
  try {
    for (let at = 0; at < bytes.length;) at += writeSync(fd, bytes, at, bytes.length - at);
    fsyncSync(fd);
    if (keepOwner) {
      const mine = fstatSync(fd);
      if (mine.uid !== like.uid || mine.gid !== like.gid) fchownSync(fd, like.uid, like.gid);
    }
    fchmodSync(fd, mode);
  } catch (err) {
    closeSync(fd);
    unlinkSync(tmp);
    throw err;
  }
  closeSync(fd);
  renameSync(tmp, target);
  const dirFd = openSync(path.dirname(target), 'r');
  try {
    fsyncSync(dirFd);
  } finally {
    closeSync(dirFd);
  }
}
