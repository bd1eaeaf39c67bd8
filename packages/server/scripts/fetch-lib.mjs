// What the fetch scripts share: one file downloaded over HTTPS into a temporary name, resumed
// when a part is already there, checked against its pinned digest, and only then renamed into
// place; progress on standard output, failures on standard error with a non-zero exit.
import { createHash } from 'node:crypto';
import { createReadStream, createWriteStream, mkdirSync, readFileSync, renameSync, rmSync, statSync } from 'node:fs';
import { get as httpGet } from 'node:http';
import { get as httpsGet } from 'node:https';
import { dirname } from 'node:path';

const REDIRECTS = 5;
const IDLE_MS = 60_000;

export class FetchError extends Error {}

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

// `digest`: { algorithm: 'sha256' | 'sha512', value, encoding: 'hex' | 'base64' }.
export function sha256(hex) {
  return { algorithm: 'sha256', value: hex, encoding: 'hex' };
}

// An npm "integrity" field (Subresource Integrity: sha512-<base64>).
export function integrity(sri) {
  const m = /^(sha256|sha384|sha512)-([A-Za-z0-9+/=]+)$/.exec(sri ?? '');
  if (!m) throw new FetchError(`not an integrity value: ${sri}`);
  return { algorithm: m[1], value: m[2], encoding: 'base64' };
}

async function digestOf(path, algorithm, encoding) {
  const hash = createHash(algorithm);
  for await (const chunk of createReadStream(path)) hash.update(chunk);
  return hash.digest(encoding);
}

function exists(path) {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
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

// One GET, following redirects (never from HTTPS down to plain HTTP). Resolves with the response.
function request(url, headers, redirects = REDIRECTS) {
  return new Promise((resolve, reject) => {
    const get = url.protocol === 'https:' ? httpsGet : httpGet;
    const req = get(url, { headers: { 'User-Agent': 'oskra-fetch', ...headers } }, (res) => {
      const status = res.statusCode ?? 0;
      if (status >= 300 && status < 400 && res.headers.location) {
        res.resume();
        if (redirects === 0) return reject(new FetchError(`too many redirects for ${url.pathname}`));
        let next;
        try {
          next = checkedUrl(new URL(res.headers.location, url).href);
        } catch (err) {
          return reject(err);
        }
        if (url.protocol === 'https:' && next.protocol !== 'https:') {
          return reject(new FetchError(`refusing a redirect from HTTPS to ${next.protocol.replace(':', '')}`));
        }
        return request(next, headers, redirects - 1).then(resolve, reject);
      }
      resolve(res);
    });
    req.setTimeout(IDLE_MS, () => req.destroy(new FetchError(`no answer from ${url.host} for ${IDLE_MS / 1000} s`)));
    req.on('error', (err) =>
      reject(err instanceof FetchError ? err : new FetchError(`${url.host}: ${err.code ?? err.message}`)),
    );
  });
}

// Downloads `url` to `dest` unless a file with the pinned digest is there already. A part left
// by an earlier attempt (`dest`.part) is resumed; a part that does not check out is deleted, so
// the next attempt starts clean. Nothing ever appears under `dest` unchecked.
export async function download({ url, dest, digest, label, out = console.log }) {
  if (!digest?.value) throw new FetchError(`no pinned digest for ${label}; refusing to install an unchecked file`);
  const target = checkedUrl(url);
  if (exists(dest) && (await digestOf(dest, digest.algorithm, digest.encoding)) === digest.value) {
    out(`${label}: 100% (already present)`);
    return;
  }
  mkdirSync(dirname(dest), { recursive: true });
  const part = `${dest}.part`;
  let have = exists(part) ? statSync(part).size : 0;

  const res = await request(target, have ? { Range: `bytes=${have}-` } : {});
  const status = res.statusCode ?? 0;
  if (status === 416 && have) {
    res.resume(); // the part is whole already: only the check is left
  } else {
    if (status !== 200 && status !== 206) {
      res.resume();
      throw new FetchError(`${label}: the server answered ${status} for ${target.pathname}`);
    }
    if (status === 200) have = 0; // no resume offered: start over
    const length = Number(res.headers['content-length'] ?? 0);
    const total = length ? have + length : 0;
    const show = progress(label, total, out);
    show(have);
    let done = have;
    // What arrived before a cut is written out before the failure is reported, so the next
    // attempt resumes from it.
    await new Promise((resolve, reject) => {
      const file = createWriteStream(part, { flags: have ? 'a' : 'w' });
      let failure = null;
      const cut = (err) => {
        if (failure) return;
        failure = err;
        res.unpipe(file);
        file.end();
      };
      res.on('data', (chunk) => {
        done += chunk.length;
        show(done);
      });
      res.on('aborted', () => cut(new FetchError(`${label}: the connection was cut at ${mb(done)} MB`)));
      res.on('error', (err) => cut(new FetchError(`${label}: ${err.code ?? err.message}`)));
      file.on('error', (err) => reject(new FetchError(`${label}: cannot write ${part} (${err.code ?? err.message})`)));
      file.on('close', () => (failure ? reject(failure) : resolve()));
      res.pipe(file);
    });
    if (length && done !== total)
      throw new FetchError(`${label}: the connection was cut at ${mb(done)} of ${mb(total)} MB`);
  }
  const got = await digestOf(part, digest.algorithm, digest.encoding);
  if (got !== digest.value) {
    rmSync(part, { force: true });
    throw new FetchError(
      `${label}: checksum mismatch (${digest.algorithm} expected ${digest.value}, got ${got}); the download was discarded`,
    );
  }
  renameSync(part, dest);
}

// A script's main: runs `work`, and turns any failure into one line on standard error and exit
// status 1.
export function main(work) {
  work().then(
    () => process.exit(0),
    (err) => {
      process.stderr.write(`error: ${err instanceof FetchError ? err.message : (err?.stack ?? err)}\n`);
      process.exit(1);
    },
  );
}

export function requiredDir(name) {
  const value = process.env[name];
  if (!value) throw new FetchError(`${name} is not set`);
  return value;
}

// The digests pinned for this build, from pins.json beside the scripts.
export function pins() {
  return JSON.parse(readFileSync(new URL('./pins.json', import.meta.url), 'utf8'));
}

// Downloads the pinned files of one model repository into `outDir`/<repo>/.
// `OSKRA_MODEL_BASE_URL` points at a mirror of the repositories.
export async function fetchPinnedModel(repo, outDir, out = console.log) {
  const { revision, files } = pins().models[repo];
  const base = baseUrl('OSKRA_MODEL_BASE_URL', 'https://huggingface.co');
  for (const [path, hex] of Object.entries(files)) {
    await download({
      url: `${base}/${repo}/resolve/${revision}/${path}`,
      dest: `${outDir}/${repo}/${path}`,
      digest: hex ? sha256(hex) : null,
      label: `${repo.split('/').pop()}/${path}`,
      out,
    });
  }
}
