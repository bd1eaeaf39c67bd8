// The fetch scripts against a loopback stand-in of the model host: one commit per install,
// the host's published digests (or pinned ones), the manifest, refusals that leave nothing
// unchecked behind and end with a reason a user can act on, resume after a cut connection, and
// the OCR packs taken out of their registry tarballs.
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  cpSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { createServer as createNetServer } from 'node:net';
import { createServer as createTlsServer } from 'node:tls';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { get } from '../scripts/fetch-http.mjs';
import { sha256Hex, startModelHost } from './model-host.js';
import { makeLiteModel, makeSpanModel } from './models/make.js';

const here = dirname(fileURLToPath(import.meta.url));
const root = mkdtempSync(join(tmpdir(), 'oskra-fetch-'));
const scripts = join(root, 'scripts');
const REPO = 'onnx-community/gliner_multi_pii-v1';
const LITE = 'Xenova/bert-base-multilingual-cased-ner-hrl';
const sri = (b) => `sha512-${createHash('sha512').update(b).digest('base64')}`;
const flipped = (b) => Buffer.concat([b.subarray(0, -1), Buffer.from([b[b.length - 1] ^ 1])]);

let host;
const ENG_PACK = '/@tesseract.js-data/eng/-/eng-1.0.0.tgz';
const packs = {};
let made; // path -> Buffer of the document model
let pins;
const offline = join(root, 'offline.mjs');

before(async () => {
  // The scripts run from a copy beside the service's own packages.
  cpSync(join(here, '..', 'scripts'), scripts, { recursive: true });
  symlinkSync(join(here, '..', 'node_modules'), join(root, 'node_modules'));
  makeSpanModel(join(root, 'made'));
  makeLiteModel(join(root, 'lite'));
  const read = (dir, paths) => Object.fromEntries(paths.map((p) => [p, readFileSync(join(root, dir, p))]));
  made = read('made', ['onnx/model.onnx', 'tokenizer.json', 'gliner_config.json']);
  // A registry tarball for eng, laid out as the real package is.
  const pack = join(root, 'pack');
  mkdirSync(join(pack, 'package/4.0.0_best_int'), { recursive: true });
  writeFileSync(join(pack, 'package/4.0.0_best_int/eng.traineddata.gz'), 'trained data for eng');
  writeFileSync(join(pack, 'package/package.json'), '{}');
  execFileSync('tar', ['czf', join(root, 'eng.tgz'), '-C', pack, 'package']);
  const tgz = readFileSync(join(root, 'eng.tgz'));
  pins = JSON.parse(readFileSync(join(scripts, 'pins.json'), 'utf8'));
  pins.ocr.packs.eng = sri(tgz);
  packs[ENG_PACK] = tgz;
  setPins();
  host = await startModelHost({
    repos: {
      [REPO]: made,
      [LITE]: read('lite', ['onnx/model_quantized.onnx', 'tokenizer.json', 'config.json']),
    },
    packs,
  });
  // Name lookups that fail as they do on a machine without a network.
  writeFileSync(
    offline,
    "import dns from 'node:dns';\ndns.lookup = (h, o, cb) => (cb ?? o)(Object.assign(new Error('offline'), { code: 'EAI_AGAIN' }));\n",
  );
});

after(async () => {
  await host.close();
  rmSync(root, { recursive: true, force: true });
});

function setPins(files = {}) {
  for (const path of Object.keys(pins.models[REPO].files)) pins.models[REPO].files[path] = files[path] ?? null;
  writeFileSync(join(scripts, 'pins.json'), JSON.stringify(pins));
}

function run(script, env, args = []) {
  return new Promise((resolve) => {
    execFile(
      process.execPath,
      [join(scripts, script), ...args],
      { env: { PATH: process.env.PATH, OSKRA_MODEL_BASE_URL: host.base, OSKRA_OCR_BASE_URL: host.base, ...env } },
      (err, stdout, stderr) => {
        const lines = stdout.trim().split('\n');
        resolve({ code: err ? err.code : 0, stdout, stderr, last: lines[lines.length - 1] });
      },
    );
  });
}

const fetchFull = (out, env = {}) => run('fetch-full-model.mjs', { OSKRA_MODEL_OUT_DIR: out, ...env });
const model = (out, path) => join(out, REPO, path);
const leftovers = (dir) =>
  existsSync(dir) ? readdirSync(dir, { recursive: true }).filter((f) => String(f).endsWith('.part')) : [];
const cdn = (body) => `/cdn/${sha256Hex(body)}`;
const resolveUrl = (path) => `/${REPO}/resolve/${host.commit(REPO)}/${path}`;

describe('model fetch', () => {
  test('one commit, every file checked against its published digest, a manifest beside the model', async () => {
    const out = join(root, 'ok');
    host.requests.length = 0;
    const r = await fetchFull(out);
    assert.equal(r.code, 0, r.stderr);
    for (const [path, body] of Object.entries(made)) assert.deepEqual(readFileSync(model(out, path)), body);
    assert.match(r.stdout, /^gliner_multi_pii-v1\/onnx\/model\.onnx: 100% \(\d+\.\d of \d+\.\d MB\)$/m);
    // "main" is resolved once; every file comes from the commit it named.
    const commit = host.commit(REPO);
    assert.equal(host.requests.filter(([, url]) => url.includes('/revision/')).length, 1);
    for (const path of Object.keys(made))
      assert.ok(
        host.requests.some(([, url]) => url === resolveUrl(path)),
        path,
      );
    const manifest = JSON.parse(readFileSync(model(out, 'oskra-manifest.json'), 'utf8'));
    assert.deepEqual(manifest, {
      repository: REPO,
      commit,
      files: {
        'onnx/model.onnx': {
          digest: `sha256:${sha256Hex(made['onnx/model.onnx'])}`,
          size: made['onnx/model.onnx'].length,
        },
        'tokenizer.json': {
          digest: `git-blob-sha1:${execFileSync('git', ['hash-object', model(out, 'tokenizer.json')])
            .toString()
            .trim()}`,
          size: made['tokenizer.json'].length,
        },
        'gliner_config.json': manifest.files['gliner_config.json'],
      },
    });

    // A repair stays on the recorded commit without asking the host again, keeps what checks
    // out and fetches again what does not.
    writeFileSync(model(out, 'tokenizer.json'), flipped(made['tokenizer.json']));
    host.requests.length = 0;
    const again = await fetchFull(out);
    assert.equal(again.code, 0, again.stderr);
    assert.match(again.stdout, /onnx\/model\.onnx: 100% \(already present\)/);
    assert.deepEqual(readFileSync(model(out, 'tokenizer.json')), made['tokenizer.json']);
    assert.deepEqual(
      host.requests.map(([, url]) => url),
      [resolveUrl('tokenizer.json')],
    );
  });

  test('refusals end with their reason as the last progress line and leave nothing unchecked', async () => {
    const cases = [
      [
        'tampered large file',
        () => host.serve(REPO, 'onnx/model.onnx', flipped(made['onnx/model.onnx'])),
        'gliner_multi_pii-v1/onnx/model.onnx did not match its published digest; the download was discarded',
      ],
      [
        'tampered small file',
        () => host.serve(REPO, 'tokenizer.json', flipped(made['tokenizer.json'])),
        'gliner_multi_pii-v1/tokenizer.json did not match its published digest; the download was discarded',
      ],
      [
        'a host that publishes no digest',
        () => (host.publishDigests = false),
        `the model host publishes no digest for ${REPO}/onnx/model.onnx; refusing to install an unchecked file`,
      ],
      [
        'a pinned digest the file does not match',
        () => setPins({ 'tokenizer.json': sha256Hex(Buffer.from('what the release pinned')) }),
        'gliner_multi_pii-v1/tokenizer.json did not match its pinned digest; the download was discarded',
      ],
      [
        'a missing file',
        () => host.once.set(resolveUrl('tokenizer.json'), 404),
        `the model host answered 404 for ${REPO}/tokenizer.json`,
      ],
      [
        'no network connection',
        () => {},
        'no network connection',
        { OSKRA_MODEL_BASE_URL: 'https://models.example', NODE_OPTIONS: `--import=${offline}` },
      ],
      [
        'plain HTTP elsewhere',
        () => {},
        'refusing to download over http: http://mirror.example',
        {
          OSKRA_MODEL_BASE_URL: 'http://mirror.example',
        },
      ],
      [
        'disk full',
        (out) => {
          mkdirSync(model(out, 'onnx'), { recursive: true });
          symlinkSync('/dev/full', `${model(out, 'onnx/model.onnx')}.part`);
        },
        'disk full',
      ],
    ];
    for (const [name, setUp, reason, env = {}] of cases) {
      const out = join(root, name.replace(/ /g, '-'));
      setUp(out);
      const r = await fetchFull(out, env);
      for (const [path, body] of Object.entries(made)) host.serve(REPO, path, body);
      host.publishDigests = true;
      host.once.clear();
      setPins();
      assert.equal(r.code, 1, name);
      assert.equal(r.last, reason, name);
      assert.match(r.stderr, /^error: /m, name);
      for (const path of Object.keys(made))
        if (existsSync(model(out, path)))
          assert.deepEqual(readFileSync(model(out, path)), made[path], `${name}: ${path} is in place unchecked`);
      if (name !== 'disk full') assert.deepEqual(leftovers(out), [], name);
    }
  });

  test('a cut connection fails, and the next run resumes where it stopped', async () => {
    const out = join(root, 'resume');
    const body = made['onnx/model.onnx'];
    host.once.set(cdn(body), 'cut');
    const first = await fetchFull(out);
    assert.equal(first.code, 1);
    assert.match(
      first.last,
      /^the connection to the model host was cut at .* of gliner_multi_pii-v1\/onnx\/model\.onnx; retry to resume$/,
    );
    assert.equal(existsSync(model(out, 'onnx/model.onnx')), false);
    const kept = readFileSync(`${model(out, 'onnx/model.onnx')}.part`).length;
    assert.ok(kept > 0 && kept < body.length);
    host.requests.length = 0;
    const second = await fetchFull(out);
    assert.equal(second.code, 0, second.stderr);
    assert.deepEqual(
      host.requests.filter(([, url]) => url === cdn(body)),
      [['GET', cdn(body), `bytes=${kept}-`]],
    );
    assert.deepEqual(readFileSync(model(out, 'onnx/model.onnx')), body);
  });

  test('a pinned digest wins over the published one', async () => {
    // The host publishes the digest of other bytes than it serves; the release pinned the served ones.
    const served = Buffer.from('{"pinned": true}');
    host.serve(REPO, 'gliner_config.json', served);
    setPins({ 'gliner_config.json': sha256Hex(served) });
    const out = join(root, 'pinned');
    const r = await fetchFull(out);
    host.serve(REPO, 'gliner_config.json', made['gliner_config.json']);
    setPins();
    assert.equal(r.code, 0, r.stderr);
    assert.deepEqual(readFileSync(model(out, 'gliner_config.json')), served);
    const manifest = JSON.parse(readFileSync(model(out, 'oskra-manifest.json'), 'utf8'));
    assert.equal(manifest.files['gliner_config.json'].digest, `sha256:${sha256Hex(served)}`);
  });

  test('the release step installs the lite model the same way; a missing output folder is named', async () => {
    const out = join(root, 'release');
    const r = await run('package-lite-model.mjs', {}, [out]);
    assert.equal(r.code, 0, r.stderr);
    assert.ok(existsSync(join(out, LITE, 'onnx/model_quantized.onnx')));
    assert.equal(JSON.parse(readFileSync(join(out, LITE, 'oskra-manifest.json'), 'utf8')).commit, host.commit(LITE));
    const unset = await run('fetch-pf-model.mjs', {});
    assert.equal(unset.last, 'OSKRA_MODEL_OUT_DIR is not set');
  });
});

describe('OCR fetch', () => {
  test('installs the worker and the packs out of their checked tarballs; a top-up installs packs only', async () => {
    const out = join(root, 'ocr');
    const r = await run('fetch-ocr-models.mjs', { OSKRA_OCR_OUT_DIR: out, OSKRA_OCR_LANGS: 'eng' });
    assert.equal(r.code, 0, r.stderr);
    assert.equal(readFileSync(join(out, 'lang/eng.traineddata.gz'), 'utf8'), 'trained data for eng');
    assert.ok(readFileSync(join(out, 'worker.min.js')).length > 1000);
    assert.match(r.stdout, /^eng language pack: 100% /m);
    assert.deepEqual(readdirSync(join(out, 'lang')), ['eng.traineddata.gz']);

    const only = join(root, 'ocr-only');
    const r2 = await run('fetch-ocr-models.mjs', {
      OSKRA_OCR_OUT_DIR: only,
      OSKRA_OCR_LANGS: 'eng',
      OSKRA_OCR_LANGS_ONLY: '1',
    });
    assert.equal(r2.code, 0);
    assert.equal(existsSync(join(only, 'worker.min.js')), false);
    assert.equal(existsSync(join(only, 'lang/eng.traineddata.gz')), true);
  });

  test('an unknown code, a tampered tarball or a missing pack fails plainly', async () => {
    const ocr = (dir, langs) =>
      run('fetch-ocr-models.mjs', { OSKRA_OCR_OUT_DIR: join(root, dir), OSKRA_OCR_LANGS: langs });
    assert.equal((await ocr('x1', 'eng,xx')).last, 'unknown OCR language: xx');
    const good = packs[ENG_PACK];
    packs[ENG_PACK] = Buffer.concat([good, Buffer.from('x')]);
    const tampered = await ocr('x2', 'eng');
    packs[ENG_PACK] = good;
    assert.equal(tampered.last, 'eng language pack did not match its pinned digest; the download was discarded');
    assert.equal(existsSync(join(root, 'x2/lang/eng.traineddata.gz')), false);
    assert.deepEqual(leftovers(join(root, 'x2')), []);
    const missing = await ocr('x3', 'spa');
    assert.equal(missing.code, 1);
    assert.equal(missing.last, 'the package registry answered 404 for @tesseract.js-data/spa 1.0.0');
  });
});

// A certificate for 127.0.0.1, for the HTTPS peers below.
let tlsFiles;
function makeCertificate() {
  if (tlsFiles) return tlsFiles;
  const dir = join(root, 'tls');
  mkdirSync(dir);
  execFileSync(
    'openssl',
    [
      'req',
      '-x509',
      '-newkey',
      'ec',
      '-pkeyopt',
      'ec_paramgen_curve:prime256v1',
      '-nodes',
      '-days',
      '2',
      '-subj',
      '/CN=127.0.0.1',
      '-addext',
      'subjectAltName=IP:127.0.0.1',
      '-keyout',
      join(dir, 'key.pem'),
      '-out',
      join(dir, 'cert.pem'),
    ],
    { stdio: 'ignore' },
  );
  tlsFiles = {
    path: join(dir, 'cert.pem'),
    key: readFileSync(join(dir, 'key.pem')),
    cert: readFileSync(join(dir, 'cert.pem')),
  };
  return tlsFiles;
}

// The reader's buffers in these tests: small, so that a body of a few MiB fills many of them and,
// with a caller that holds each one a while, reading stops and starts again many times.
const SLOT = 64 << 10;
const SLOTS = 3;

// The receiving end on its own, against a peer that writes its answer in pieces of odd sizes, so
// that heads, chunk lines and bodies break at many places; over TCP and over TLS (whose socket
// goes on delivering for a while after it was asked to stop).
describe('reading a reply into reused buffers', () => {
  const PIECES = [1, 3, 7, 61, 509, 4099, 131071, 1048573];
  const body = Buffer.alloc(3 * 1048576 + 12345);
  for (let i = 0; i + 4 <= body.length; i += 4) body.writeUInt32LE((i * 2654435761) >>> 0, i);
  const chunked = (sizes) => {
    const parts = [];
    for (let at = 0, k = 0; at < body.length; k++) {
      const n = Math.min(sizes[k % sizes.length], body.length - at);
      parts.push(
        Buffer.from(`${n.toString(16)}${k % 3 ? '' : ';step=1'}\r\n`),
        body.subarray(at, (at += n)),
        Buffer.from('\r\n'),
      );
    }
    return Buffer.concat([...parts, Buffer.from('0\r\nX-Check: 1\r\n\r\n')]);
  };

  // Serves `answer` (a Buffer) to each connection in pieces, then `end`: 'end' or 'keep'.
  async function peer(answer, { end = 'end', tls = false } = {}) {
    const serve = (socket) => {
      socket.once('data', async () => {
        for (let at = 0, k = 0; at < answer.length && !socket.destroyed; k++) {
          const n = PIECES[k % PIECES.length];
          socket.write(answer.subarray(at, (at += n)));
          await new Promise((resolve) => setImmediate(resolve));
        }
        if (end === 'end') socket.end();
      });
      socket.on('error', () => {});
    };
    const server = tls
      ? createTlsServer({ key: makeCertificate().key, cert: makeCertificate().cert }, serve)
      : createNetServer(serve);
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const scheme = tls ? 'https' : 'http';
    return { url: new URL(`${scheme}://127.0.0.1:${server.address().port}/file`), close: () => server.close() };
  }

  // Reads `answer` holding each buffer a little, and checks that nothing writes into a buffer
  // while it is held.
  async function read(answer, { end, limit, tls } = {}) {
    const p = await peer(answer, { end, tls });
    const got = [];
    let overwritten = 0;
    try {
      const reply = await get(p.url, {}, { idleMs: 5000, slot: SLOT, slots: SLOTS, ca: tls && makeCertificate().cert });
      const result = await reply
        .receive({
          limit,
          onSlot: (bytes) => {
            const copy = Buffer.from(bytes);
            got.push(copy);
            return new Promise((resolve) =>
              setTimeout(() => {
                if (!bytes.equals(copy)) overwritten++;
                resolve();
              }, 1),
            );
          },
        })
        .then(
          (n) => ({ n }),
          (err) => ({ err }),
        );
      return { reply, ...result, overwritten, bytes: Buffer.concat(got) };
    } finally {
      p.close();
    }
  }

  test('a length, chunks or the end of the connection: the body comes out whole', async () => {
    const head = (lines) => Buffer.from(`${lines.join('\r\n')}\r\n\r\n`);
    const cases = [
      ['a length', Buffer.concat([head(['HTTP/1.1 200 OK', `Content-Length: ${body.length}`]), body])],
      [
        'an interim answer first',
        Buffer.concat([
          head(['HTTP/1.1 100 Continue']),
          head(['HTTP/1.1 200 OK', `content-length: ${body.length}`]),
          body,
        ]),
      ],
      [
        'chunks',
        Buffer.concat([head(['HTTP/1.1 200 OK', 'Transfer-Encoding: chunked']), chunked([1, 70000, 3, 2 << 20])]),
      ],
      [
        'chunks over a length',
        Buffer.concat([head(['HTTP/1.1 200 OK', 'Content-Length: 9', 'Transfer-Encoding: chunked']), chunked([4096])]),
      ],
      ['the end of the connection', Buffer.concat([head(['HTTP/1.0 200 OK']), body])],
    ];
    for (const tls of [false, true])
      for (const [name, answer] of cases) {
        const label = `${name}${tls ? ' over TLS' : ''}`;
        const r = await read(answer, { end: name === 'chunks' ? 'keep' : 'end', tls });
        assert.equal(r.err, undefined, label);
        assert.equal(r.reply.status, 200, label);
        assert.equal(r.n, body.length, label);
        assert.ok(r.bytes.equals(body), label);
        assert.equal(r.overwritten, 0, `${label}: a held buffer was written to`);
      }
  });

  test('a cut, a broken chunk or a body longer than allowed fails, after handing over what came', async () => {
    const cut = body.subarray(0, 1048576 + 17);
    const cases = [
      [
        'a cut',
        Buffer.concat([Buffer.from(`HTTP/1.1 200 OK\r\nContent-Length: ${body.length}\r\n\r\n`), cut]),
        'ECUT',
        cut,
      ],
      [
        'a broken chunk',
        Buffer.from(`HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\n`),
        'EMALFORMED',
        Buffer.from('hello'),
      ],
      [
        'a chunk longer than its size',
        Buffer.from(`HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello!\r\n0\r\n\r\n`),
        'EMALFORMED',
        Buffer.from('hello'),
      ],
      [
        'too long',
        Buffer.concat([Buffer.from(`HTTP/1.1 200 OK\r\nContent-Length: ${body.length}\r\n\r\n`), body]),
        'ETOOLARGE',
        cut,
      ],
    ];
    for (const [name, answer, code, handed] of cases) {
      const r = await read(answer, { limit: name === 'too long' ? cut.length : undefined });
      assert.equal(r.err?.code, code, name);
      assert.ok(r.bytes.equals(handed), `${name}: ${r.bytes.length} bytes handed over, ${handed.length} expected`);
    }
    const p = await peer(Buffer.from('SSH-2.0-OpenSSH\r\n\r\n'));
    await assert.rejects(get(p.url, {}, { idleMs: 5000 }), { code: 'EMALFORMED' });
    p.close();
  });
});

describe('model fetch over HTTPS', () => {
  let tlsHost;
  let cert;
  before(async () => {
    const files = makeCertificate();
    cert = files.path;
    // Larger than all the buffers the reader fills in turn.
    const large = Buffer.alloc(9 * 1048576 + 333, 'model weights ');
    tlsHost = await startModelHost({
      repos: { [REPO]: { ...made, 'onnx/model.onnx': large } },
      tls: { key: files.key, cert: files.cert },
    });
    tlsHost.large = large;
  });
  after(() => tlsHost.close());

  test('installs from a host this machine trusts; refuses an unknown certificate and a way down to HTTP', async () => {
    const fetchTls = (out, env = {}) => fetchFull(join(root, out), { OSKRA_MODEL_BASE_URL: tlsHost.base, ...env });
    const ok = await fetchTls('tls-ok', { NODE_EXTRA_CA_CERTS: cert });
    assert.equal(ok.code, 0, ok.stderr);
    assert.ok(readFileSync(model(join(root, 'tls-ok'), 'onnx/model.onnx')).equals(tlsHost.large));
    assert.deepEqual(readFileSync(model(join(root, 'tls-ok'), 'tokenizer.json')), made['tokenizer.json']);

    const unknown = await fetchTls('tls-unknown');
    assert.equal(unknown.code, 1);
    assert.match(unknown.last, /^the model host's certificate could not be verified \(\w+\)$/);
    // A trusted certificate, but for another name than the one asked for.
    const otherName = await fetchTls('tls-other-name', {
      NODE_EXTRA_CA_CERTS: cert,
      OSKRA_MODEL_BASE_URL: tlsHost.base.replace('127.0.0.1', 'localhost'),
    });
    assert.equal(otherName.last, "the model host's certificate could not be verified (ERR_TLS_CERT_ALTNAME_INVALID)");

    tlsHost.once.set(resolveUrl('tokenizer.json'), `${host.base}${resolveUrl('tokenizer.json')}`);
    const down = await fetchTls('tls-down', { NODE_EXTRA_CA_CERTS: cert });
    assert.equal(down.last, 'refusing a redirect from HTTPS to http');
    assert.equal(existsSync(model(join(root, 'tls-down'), 'tokenizer.json')), false);
  });
});
