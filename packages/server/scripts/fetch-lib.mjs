// What the fetch scripts share. Every file comes over HTTPS (plain HTTP only from this machine)
// into a temporary name, is hashed as its bytes arrive, and is renamed into place only once its
// digest matches. A model is taken from one commit of its repository, checked against the
// digests the model host publishes for that commit (or those pinned in pins.json, which win),
// and a manifest beside it records what was installed, so a resume or a repair stays on that
// commit and the application can tell a damaged folder from a whole one.
// Progress goes to standard output. A failure ends with its reason as the last line there (the
// application shows that line to the user), the details on standard error, and exit status 1.
import { createHash } from 'node:crypto';
import {
  closeSync,
  createReadStream,
  mkdirSync,
  openSync,
  readFileSync,
  renameSync,
  rmSync,
  statSync,
  statfsSync,
  writeFileSync,
  writeSync,
} from 'node:fs';
import { dirname, join } from 'node:path';
import { get } from './fetch-http.mjs';

const REDIRECTS = 5;
const IDLE_MS = 60_000;
const JSON_LIMIT = 16 * 1024 * 1024;
const LIST_PAGES = 50;
const COMMIT = /^[0-9a-f]{40}$/;

// The record of an installed model, in its folder.
export const MANIFEST = 'oskra-manifest.json';
export const MODEL_HOST = 'the model host';

export class FetchError extends Error {
  // `message` is the reason a user reads; `detail` only goes to the log.
  constructor(message, detail) {
    super(message);
    this.detail = detail;
  }
}

const LOOPBACK = new Set(['127.0.0.1', 'localhost', '[::1]']);

// Plain HTTP only towards this machine (a local mirror, the tests); everything else is HTTPS.
export function checkedUrl(text) {
  let url;
  try {
    url = new URL(text);
  } catch {
    throw new FetchError(`not a valid address: ${text}`);
  }
  if (url.protocol === 'https:' || (url.protocol === 'http:' && LOOPBACK.has(url.hostname))) return url;
  throw new FetchError(`refusing to download over ${url.protocol.replace(':', '')}: ${url.origin}`);
}

// A base address from the environment (for mirrors and tests), without a trailing slash.
export function baseUrl(name, fallback) {
  const value = process.env[name];
  return (value && value.trim() ? value.trim() : fallback).replace(/\/+$/, '');
}

// A digest: { algorithm, value, encoding, blob (hashed as a git blob: "blob <size>\0" first),
// source ("published" or "pinned", as the user is told on a mismatch) }.
export function sha256(hex, source = 'pinned') {
  return { algorithm: 'sha256', value: hex, encoding: 'hex', blob: false, source };
}

// An npm "integrity" field (Subresource Integrity: sha512-<base64>).
export function integrity(sri) {
  const m = /^(sha256|sha384|sha512)-([A-Za-z0-9+/=]+)$/.exec(sri ?? '');
  if (!m) throw new FetchError(`not an integrity value: ${sri}`);
  return { algorithm: m[1], value: m[2], encoding: 'base64', blob: false, source: 'pinned' };
}

// The manifest's form of a digest, and back.
const digestText = (d) => `${d.blob ? 'git-blob-sha1' : d.algorithm}:${d.value}`;
function parseDigest(text, source) {
  const m = /^(sha256|git-blob-sha1):([0-9a-f]+)$/.exec(text ?? '');
  if (!m) return null;
  if (m[1] === 'sha256') return m[2].length === 64 ? sha256(m[2], source) : null;
  return m[2].length === 40 ? { algorithm: 'sha1', value: m[2], encoding: 'hex', blob: true, source } : null;
}

function hasher(digest, size) {
  const hash = createHash(digest.algorithm);
  if (digest.blob) hash.update(`blob ${size}\0`);
  return hash;
}

async function hashFile(path, hash) {
  for await (const chunk of createReadStream(path, { highWaterMark: 1 << 20 })) hash.update(chunk);
  return hash;
}

function sizeOf(path) {
  try {
    const st = statSync(path);
    return st.isFile() ? st.size : null;
  } catch {
    return null;
  }
}

const mb = (n) => (n / 1048576).toFixed(1);

// Progress lines: "<label>: <n>% (<done> of <total> MB)", one per whole percent.
function progress(label, total, out) {
  let shown = -1;
  return (done) => {
    if (!total) return;
    const pct = Math.min(100, Math.floor((done * 100) / total));
    if (pct === shown) return;
    shown = pct;
    out(`${label}: ${pct}% (${mb(done)} of ${mb(total)} MB)`);
  };
}

const OFFLINE = new Set(['ENOTFOUND', 'EAI_AGAIN', 'EAI_FAIL', 'ENETUNREACH', 'ENETDOWN', 'EHOSTUNREACH']);

// A failed connection as the user can act on it.
function connectionError(err, url, host) {
  if (err instanceof FetchError) return err;
  const code = err?.code ?? '';
  const detail = `${url.host}: ${code || err?.message}`;
  if (OFFLINE.has(code)) return new FetchError('no network connection', detail);
  if (code === 'EIDLE') return new FetchError(`${host} did not answer for ${IDLE_MS / 1000} s`, detail);
  if (code === 'EMALFORMED') return new FetchError(`${host} answered with something other than HTTP`, detail);
  if (code === 'ECONNREFUSED') return new FetchError(`${host} refused the connection`, detail);
  if (/CERT|SSL|TLS|SIGNATURE|ISSUER/.test(code))
    return new FetchError(`${host}'s certificate could not be verified (${code})`, detail);
  return new FetchError(`${host} could not be reached (${code || err?.message})`, detail);
}

// One GET, following redirects (never from HTTPS down to plain HTTP). Resolves with the reply
// once its head has arrived (fetch-http.mjs); its body is read or the reply closed.
async function request(url, { headers = {}, host }) {
  for (let redirects = REDIRECTS; ; redirects--) {
    let reply;
    try {
      reply = await get(url, { 'User-Agent': 'oskra-fetch', ...headers }, { idleMs: IDLE_MS });
    } catch (err) {
      throw connectionError(err, url, host);
    }
    if (reply.status < 300 || reply.status >= 400 || !reply.headers.location) return reply;
    reply.close();
    if (redirects === 0) throw new FetchError(`${host} sent too many redirects for ${url.pathname}`);
    const next = checkedUrl(new URL(reply.headers.location, url).href);
    if (url.protocol === 'https:' && next.protocol !== 'https:')
      throw new FetchError(`refusing a redirect from HTTPS to ${next.protocol.replace(':', '')}`);
    url = next;
  }
}

// A JSON reply of an API; `what` names it in errors.
async function getJson(url, what, host) {
  const res = await request(checkedUrl(url), { host, headers: { Accept: 'application/json' } });
  if (res.status !== 200) {
    res.close();
    throw new FetchError(`${host} answered ${res.status} for ${what}`);
  }
  const chunks = [];
  try {
    // Copied: the reply's buffers are used again for what follows.
    await res.receive({ limit: JSON_LIMIT, onSlot: (bytes) => void chunks.push(Buffer.from(bytes)) });
  } catch (err) {
    if (err.code === 'ETOOLARGE') throw new FetchError(`${host} sent more than ${mb(JSON_LIMIT)} MB for ${what}`);
    throw new FetchError(`the connection to ${host} was cut`, err?.code);
  }
  try {
    return { body: JSON.parse(Buffer.concat(chunks).toString('utf8')), headers: res.headers };
  } catch {
    throw new FetchError(`${host} did not answer with a list for ${what}`);
  }
}

function writeFailure(err, path) {
  const code = err?.code ?? err?.message;
  if (code === 'ENOSPC' || code === 'EDQUOT') return new FetchError('disk full', `cannot write ${path} (${code})`);
  return new FetchError(`cannot write ${path} (${code})`);
}

function writeAll(fd, bytes) {
  for (let at = 0; at < bytes.length;) at += writeSync(fd, bytes, at, bytes.length - at);
}

// Writes the reply's body into `part` (appending after `have` bytes), feeding `hash` as the bytes
// arrive. Each buffer the reply fills is hashed and written on this thread, straight away: while
// its bytes are still in this core's cache, with no thread to hand them to and wait for, as curl
// does. Whatever arrived before a cut is kept, so the next attempt resumes from it. Resolves with
// the number of bytes in the part.
async function receive(res, { part, have, hash, size, label, host, out }) {
  const length = Number(res.headers['content-length'] ?? 0);
  const total = size ?? (length ? have + length : 0);
  const show = progress(label, total, out);
  show(have);
  let fd;
  try {
    fd = openSync(part, have ? 'a' : 'w');
  } catch (err) {
    res.close();
    throw writeFailure(err, part);
  }
  let done = have;
  try {
    return (
      have +
      (await res.receive({
        limit: size === null ? Infinity : size - have,
        onBytes: (n) => show((done = have + n)),
        onSlot: (bytes) => {
          hash.update(bytes);
          try {
            writeAll(fd, bytes);
          } catch (err) {
            throw writeFailure(err, part);
          }
        },
      }))
    );
  } catch (err) {
    if (err instanceof FetchError) throw err;
    if (err.code === 'ETOOLARGE') throw new FetchError(`${host} sent more of ${label} than it published`);
    throw new FetchError(
      `the connection to ${host} was cut at ${mb(done)}${total ? ` of ${mb(total)}` : ''} MB of ${label}; retry to resume`,
      err?.code ?? err?.message,
    );
  } finally {
    closeSync(fd);
  }
}

// Downloads `url` to `dest` unless a file with the expected digest is there already. A part left
// by an earlier attempt (`dest`.part) is resumed; a file that does not check out is deleted, so
// nothing unchecked is ever left under `dest`. `size`, when known, is the published size;
// `what` names the file in the host's answers.
export async function download({ url, dest, digest, size = null, label, what = label, host, out = console.log }) {
  if (!digest?.value)
    throw new FetchError(`${label}: no digest to check it against; refusing to install an unchecked file`);
  const target = checkedUrl(url);
  const present = sizeOf(dest);
  if (present !== null) {
    if (
      (size === null || present === size) &&
      (await hashFile(dest, hasher(digest, present))).digest(digest.encoding) === digest.value
    ) {
      out(`${label}: 100% (already present)`);
      return;
    }
    process.stderr.write(`${label}: the installed copy does not match its digest; downloading it again\n`);
    rmSync(dest, { force: true });
  }
  mkdirSync(dirname(dest), { recursive: true });
  const part = `${dest}.part`;
  let have = sizeOf(part) ?? 0;
  if (size !== null && have > size) {
    rmSync(part, { force: true });
    have = 0;
  }
  // The part already here is hashed first; the rest is hashed as it arrives.
  let hash = hasher(digest, size);
  if (have) await hashFile(part, hash);
  if (size === null || have < size) {
    const res = await request(target, { host, headers: have ? { Range: `bytes=${have}-` } : {} });
    const status = res.status;
    const from = Number(/^bytes (\d+)-/.exec(res.headers['content-range'] ?? '')?.[1] ?? -1);
    if (status === 416 && have) {
      res.close(); // nothing more to send: the part is whole, only the check is left
    } else if (status === 200 || (status === 206 && from === have)) {
      if (status === 200 && have) {
        have = 0; // no resume offered: start over
        hash = hasher(digest, size);
      }
      have = await receive(res, { part, have, hash, size, label, host, out });
    } else {
      res.close();
      if (status !== 206) throw new FetchError(`${host} answered ${status} for ${what}`);
      rmSync(part, { force: true });
      throw new FetchError(`${host} resumed ${label} at the wrong place; retry to download it again`);
    }
    if (size !== null && have < size)
      throw new FetchError(
        `the connection to ${host} was cut at ${mb(have)} of ${mb(size)} MB of ${label}; retry to resume`,
      );
  }
  const got = hash.digest(digest.encoding);
  if (got !== digest.value) {
    rmSync(part, { force: true });
    throw new FetchError(
      `${label} did not match its ${digest.source} digest; the download was discarded`,
      `${digestText(digest)} expected, ${digest.blob ? 'git-blob-sha1' : digest.algorithm}:${got} received`,
    );
  }
  renameSync(part, dest);
}

// A script's main: runs `work`; any failure ends it with the reason as the last line of
// standard output, the details on standard error, and exit status 1.
export function main(work) {
  const fail = (err) => {
    const known = err instanceof FetchError;
    process.stdout.write(`${known ? err.message : 'the download stopped on an unexpected error (see the log)'}\n`);
    const detail = known ? (err.detail ? `${err.message} (${err.detail})` : err.message) : (err?.stack ?? err);
    process.stderr.write(`error: ${detail}\n`);
    process.exit(1);
  };
  process.on('uncaughtException', fail);
  process.on('unhandledRejection', fail);
  work().then(() => process.exit(0), fail);
}

export function requiredDir(name) {
  const value = process.env[name];
  if (!value) throw new FetchError(`${name} is not set`);
  return value;
}

// The revisions and digests pinned for this build, from pins.json beside the scripts.
export function pins() {
  return JSON.parse(readFileSync(new URL('./pins.json', import.meta.url), 'utf8'));
}

// The manifest of `dir` when it is one of `repo`'s, else null.
export function readManifest(dir, repo) {
  let m;
  try {
    m = JSON.parse(readFileSync(join(dir, MANIFEST), 'utf8'));
  } catch {
    return null;
  }
  if (m?.repository !== repo || !COMMIT.test(m.commit ?? '') || typeof m.files !== 'object' || !m.files) return null;
  for (const f of Object.values(m.files))
    if (!parseDigest(f?.digest) || !Number.isSafeInteger(f?.size) || f.size < 0) return null;
  return m;
}

function writeManifest(dir, manifest) {
  const text = `${JSON.stringify(manifest, null, 2)}\n`;
  const path = join(dir, MANIFEST);
  try {
    if (readFileSync(path, 'utf8') === text) return;
  } catch {
    // not there yet
  }
  mkdirSync(dir, { recursive: true });
  try {
    writeFileSync(`${path}.part`, text);
    renameSync(`${path}.part`, path);
  } catch (err) {
    throw writeFailure(err, path);
  }
}

async function resolveCommit(base, repo, revision) {
  const { body } = await getJson(
    `${base}/api/models/${repo}/revision/${encodeURIComponent(revision)}`,
    `revision ${revision} of ${repo}`,
    MODEL_HOST,
  );
  if (!COMMIT.test(body?.sha ?? '')) throw new FetchError(`${MODEL_HOST} named no commit for ${repo} at ${revision}`);
  return body.sha;
}

// What the host publishes for a file of its listing: its SHA-256 for a large (LFS) file, its git
// blob id for a small one; null when it publishes neither.
function publishedDigest(entry) {
  if (entry.lfs) return /^[0-9a-f]{64}$/.test(entry.lfs.oid ?? '') ? sha256(entry.lfs.oid, 'published') : null;
  return /^[0-9a-f]{40}$/.test(entry.oid ?? '')
    ? { algorithm: 'sha1', value: entry.oid, encoding: 'hex', blob: true, source: 'published' }
    : null;
}

// The host's listing of the folders that hold `paths`, at `commit`: path -> { digest, size }.
async function publishedFiles(base, repo, commit, paths) {
  const files = new Map();
  for (const dir of new Set(paths.map((p) => (p.includes('/') ? dirname(p) : '')))) {
    let url = `${base}/api/models/${repo}/tree/${commit}${dir ? `/${dir}` : ''}`;
    for (let page = 0; url && page < LIST_PAGES; page++) {
      const { body, headers } = await getJson(url, `the file list of ${repo}`, MODEL_HOST);
      if (!Array.isArray(body)) throw new FetchError(`${MODEL_HOST} did not answer with a list for ${repo}`);
      for (const e of body)
        if (e?.type === 'file' && typeof e.path === 'string')
          files.set(e.path, { digest: publishedDigest(e), size: e.lfs?.size ?? e.size });
      const next = /<([^>]+)>;\s*rel="next"/.exec(headers.link ?? '')?.[1];
      url = next ? new URL(next, url).href : null;
    }
  }
  return files;
}

// Fails early when the bytes still to come cannot fit.
function checkSpace(dir, needed) {
  let free;
  try {
    const st = statfsSync(dir);
    free = st.bavail * st.bsize;
  } catch {
    return;
  }
  if (needed > free)
    throw new FetchError(`disk full: ${mb(needed)} MB are needed in ${dir} and ${mb(free)} MB are free`);
}

// Downloads the files pinned for one model repository into `outDir`/<repo>/, all from one commit:
// the one an earlier download recorded, else the one pins.json names, else the one the pinned
// revision resolves to now. `OSKRA_MODEL_BASE_URL` points at a mirror of the host.
export async function fetchModel(repo, outDir, out = console.log) {
  const pin = pins().models[repo];
  if (!pin) throw new FetchError(`pins.json names no model ${repo}`);
  const revision = pin.revision || 'main';
  const base = baseUrl('OSKRA_MODEL_BASE_URL', 'https://huggingface.co');
  const dir = join(outDir, repo);
  const paths = Object.keys(pin.files);
  const installed = readManifest(dir, repo);
  const commit =
    installed && (!COMMIT.test(revision) || revision === installed.commit)
      ? installed.commit
      : COMMIT.test(revision)
        ? revision
        : await resolveCommit(base, repo, revision);
  const recorded = installed?.commit === commit ? installed.files : {};
  const listed = paths.every((p) => recorded[p]) ? null : await publishedFiles(base, repo, commit, paths);

  const plan = [];
  for (const path of paths) {
    const entry = listed?.get(path);
    if (listed && !entry) throw new FetchError(`${MODEL_HOST} lists no ${path} in ${repo} at ${commit.slice(0, 12)}`);
    const digest = pin.files[path]
      ? sha256(pin.files[path])
      : recorded[path]
        ? parseDigest(recorded[path].digest, 'published')
        : entry.digest;
    if (!digest)
      throw new FetchError(
        `${MODEL_HOST} publishes no digest for ${repo}/${path}; refusing to install an unchecked file`,
      );
    const size = recorded[path]?.size ?? entry?.size;
    if (!Number.isSafeInteger(size) || size < 0)
      throw new FetchError(`${MODEL_HOST} publishes no size for ${repo}/${path}`);
    plan.push({ path, digest, size });
  }
  const record = () =>
    writeManifest(dir, {
      repository: repo,
      commit,
      files: Object.fromEntries(plan.map((f) => [f.path, { digest: digestText(f.digest), size: f.size }])),
    });
  record();
  checkSpace(
    dir,
    plan.reduce((n, f) => {
      const dest = join(dir, f.path);
      return n + (sizeOf(dest) === f.size ? 0 : Math.max(0, f.size - (sizeOf(`${dest}.part`) ?? 0)));
    }, 0),
  );
  const name = repo.split('/').pop();
  for (const f of plan) {
    const dest = join(dir, f.path);
    await download({
      url: `${base}/${repo}/resolve/${commit}/${f.path}`,
      dest,
      digest: f.digest,
      // The published size belongs to the published digest; a pinned file is held to its digest.
      size: f.digest.source === 'pinned' ? null : f.size,
      label: `${name}/${f.path}`,
      what: `${repo}/${f.path}`,
      host: MODEL_HOST,
      out,
    });
    f.size = sizeOf(dest);
  }
  record();
}
