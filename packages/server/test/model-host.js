// A loopback stand-in of the model host (and of the npm registry's OCR packs) that speaks what
// the fetch scripts use: a revision resolved to its commit, one file listing per folder with
// each file's published digest (the SHA-256 of a large file, the git blob id of a small one),
// files served from that commit, large ones through a redirect to a content address as the real
// host does, and byte ranges for resumes. Used by the fetch tests, the download benchmark and
// the application's end-to-end run.
import { createHash } from 'node:crypto';
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createTlsServer } from 'node:https';

const LARGE = /\.(onnx|onnx_data|bin|safetensors)$/;

export const gitBlobId = (bytes) => createHash('sha1').update(`blob ${bytes.length}\0`).update(bytes).digest('hex');
export const sha256Hex = (bytes) => createHash('sha256').update(bytes).digest('hex');
const commitOf = (repo) => createHash('sha1').update(`made ${repo}`).digest('hex');

// `repos`: { repo: { path: Buffer | { file, sha256 } } } (a file on disk for large made models);
// `packs`: { url path: Buffer }; `tls`: { key, cert } to answer over HTTPS. Resolves with the
// running host:
//   base            its address
//   commit(repo)    the commit "main" resolves to
//   serve(repo, path, bytes)  serves other bytes than the ones whose digest is published
//   publishDigests  false: the listing carries no digests
//   once            url path -> 'cut' (half the bytes, then the connection is dropped), an
//                   HTTP status, or an address to redirect to, for the next request only
//   requests        [method, url path, range] of every request
export async function startModelHost({ repos = {}, packs = {}, tls = null } = {}) {
  const files = new Map(); // `${repo}\n${path}` -> { served, size, sha256, oid, large }
  const byContent = new Map(); // sha256 -> file
  for (const [repo, list] of Object.entries(repos)) {
    for (const [path, body] of Object.entries(list)) {
      const onDisk = !Buffer.isBuffer(body);
      const size = onDisk ? statSync(body.file).size : body.length;
      const f = {
        served: body,
        size,
        large: onDisk || LARGE.test(path),
        sha256: onDisk ? body.sha256 : sha256Hex(body),
        oid: onDisk ? null : gitBlobId(body),
      };
      files.set(`${repo}\n${path}`, f);
      byContent.set(f.sha256, f);
    }
  }
  const host = {
    base: '',
    publishDigests: true,
    once: new Map(),
    requests: [],
    commit: commitOf,
    serve(repo, path, bytes) {
      files.get(`${repo}\n${path}`).served = bytes;
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  };

  const repoOf = (rest) => Object.keys(repos).find((r) => rest.startsWith(`${r}/`));
  const json = (res, status, body) => {
    const text = JSON.stringify(body);
    res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) });
    res.end(text);
  };

  function listing(repo, dir) {
    const out = [];
    const dirs = new Set();
    for (const [key, f] of files) {
      const [r, path] = key.split('\n');
      if (r !== repo) continue;
      const inside = dir ? (path.startsWith(`${dir}/`) ? path.slice(dir.length + 1) : null) : path;
      if (inside === null) continue;
      if (inside.includes('/')) {
        dirs.add(`${dir ? `${dir}/` : ''}${inside.split('/')[0]}`);
        continue;
      }
      const entry = { type: 'file', path, size: f.size };
      if (host.publishDigests) {
        entry.oid =
          f.oid ?? gitBlobId(Buffer.from(`version https://git-lfs.github.com/spec/v1\noid sha256:${f.sha256}\n`));
        if (f.large) entry.lfs = { oid: f.sha256, size: f.size, pointerSize: 134 };
      }
      out.push(entry);
    }
    return [...[...dirs].map((path) => ({ type: 'directory', path, oid: '0'.repeat(40), size: 0 })), ...out];
  }

  function send(req, res, f, extra = {}) {
    const body = f.served;
    const size = Buffer.isBuffer(body) ? body.length : statSync(body.file).size;
    const m = /^bytes=(\d+)-$/.exec(req.headers.range ?? '');
    const from = m ? Number(m[1]) : 0;
    if (m && from >= size) return res.writeHead(416, { 'Content-Range': `bytes */${size}` }).end();
    const headers = { ...extra, 'Content-Length': size - from, 'Accept-Ranges': 'bytes' };
    if (m) headers['Content-Range'] = `bytes ${from}-${size - 1}/${size}`;
    res.writeHead(m ? 206 : 200, headers);
    const cut = host.once.get(req.url) === 'cut';
    if (cut) host.once.delete(req.url);
    if (Buffer.isBuffer(body)) {
      if (!cut) return res.end(body.subarray(from));
      res.write(body.subarray(from, from + ((size - from) >> 1)));
      return setTimeout(() => res.destroy(), 20);
    }
    const stream = createReadStream(body.file, { start: from, highWaterMark: 1 << 20 });
    if (cut) {
      let sent = 0;
      stream.on('data', (chunk) => {
        sent += chunk.length;
        if (sent > (size - from) / 2) {
          stream.destroy();
          res.destroy();
        }
      });
    }
    stream.pipe(res);
  }

  const server = (tls ? (handler) => createTlsServer(tls, handler) : createServer)((req, res) => {
    const url = decodeURIComponent(req.url.split('?')[0]);
    host.requests.push([req.method, req.url, req.headers.range ?? null]);
    const once = host.once.get(req.url);
    if (typeof once === 'number') {
      host.once.delete(req.url);
      return res.writeHead(once).end();
    }
    if (once?.includes('://')) {
      host.once.delete(req.url);
      return res.writeHead(302, { Location: once }).end();
    }
    let m;
    if (packs[url]) return res.writeHead(200, { 'Content-Length': packs[url].length }).end(packs[url]);
    if ((m = /^\/cdn\/([0-9a-f]{64})$/.exec(url)) && byContent.has(m[1])) return send(req, res, byContent.get(m[1]));
    if (url.startsWith('/api/models/')) {
      const rest = url.slice('/api/models/'.length);
      const repo = repoOf(rest);
      if (!repo) return json(res, 404, { error: 'Repository not found' });
      const [kind, rev, ...dir] = rest.slice(repo.length + 1).split('/');
      if (kind === 'revision' && (rev === 'main' || rev === commitOf(repo)))
        return json(res, 200, { id: repo, sha: commitOf(repo) });
      if (kind === 'tree' && rev === commitOf(repo)) return json(res, 200, listing(repo, dir.join('/')));
      return json(res, 404, { error: 'Revision not found' });
    }
    const repo = repoOf(url.slice(1));
    m = repo && /^resolve\/([^/]+)\/(.+)$/.exec(url.slice(repo.length + 2));
    const f = m && m[1] === commitOf(repo) ? files.get(`${repo}\n${m[2]}`) : null;
    if (!f) return res.writeHead(404).end();
    if (f.large) {
      res.writeHead(302, { Location: `/cdn/${f.sha256}`, 'X-Linked-Etag': `"${f.sha256}"`, 'X-Linked-Size': f.size });
      return res.end();
    }
    send(req, res, f, { ETag: `"${f.oid}"` });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  host.base = `${tls ? 'https' : 'http'}://127.0.0.1:${server.address().port}`;
  return host;
}
