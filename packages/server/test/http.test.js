import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer, request } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { readConfig } from '../src/config.js';
import { createRequestHandler } from '../src/http/app.js';
import { sendJson } from '../src/http/reply.js';
import { MappingRegistry } from '../src/mappings/registry.js';
import { atWork, collectWhenQuiet, collector } from '../src/memory/idle-gc.js';
import { quietTimer } from '../src/memory/quiet.js';
import { borrowScratch } from '../src/memory/scratch.js';
import { startService } from '../src/service.js';
import { call, fakeEngine, freePort, renumbered } from './helpers.js';

const BRIDGE = 'bridge-token-for-tests-000000000';
const AGENT = 'agent-token-for-tests-0000000000';
const SECRET_TEXT = 'write to ana.garcia@example.com about sk-abcdefghijklmnopqrstuvwx';

let port;
let server;
let appToken;
const logLines = [];

before(async () => {
  port = await freePort();
  const config = readConfig({
    OSKRA_PORT: String(port),
    OSKRA_TOKEN: BRIDGE,
    OSKRA_AGENT_TOKEN: AGENT,
    OSKRA_TIER: 'lite',
  });
  let announced = '';
  const ready = new Promise((resolve) => {
    const stdout = {
      write: (s) => {
        announced += s;
        resolve();
      },
    };
    server = startService({ config, engine: fakeEngine, stdout, log: (l) => logLines.push(l), exit: () => {} });
  });
  await ready;
  assert.match(announced, /^OSKRA_TOKEN=[A-Za-z0-9_-]{43}\n$/);
  appToken = announced.slice('OSKRA_TOKEN='.length).trim();
});

after(() => server.close());

// Quiet times that end when the test says: `end()` runs every one due now.
function quietTimes() {
  const real = quietTimer.after;
  const due = new Set();
  quietTimer.after = (ms, fn) => {
    due.add(fn);
    return () => due.delete(fn);
  };
  return {
    end() {
      const now = [...due];
      due.clear();
      for (const fn of now) fn();
    },
    restore: () => (quietTimer.after = real),
  };
}

describe('health', () => {
  test('answers without a token and reports the tier that really runs', async () => {
    const r = await call(port, { method: 'GET', path: '/health' });
    assert.equal(r.status, 200);
    assert.deepEqual(r.body, { tier: 'regex', requestedTier: 'lite' });
    assert.ok(logLines.some((l) => l.includes('tier lite requested')));
  });
});

describe('token rights', () => {
  const routes = {
    '/mask': { body: { text: 'a@b.co' }, app: 200, bridge: 200, agent: 200 },
    '/unmask': { body: { text: 'x', mappingId: 'nope' }, app: 404, bridge: 404, agent: 403 },
    '/mask-file': { body: {}, app: 400, bridge: 403, agent: 403 },
    '/burn-file': { body: {}, app: 400, bridge: 403, agent: 403 },
    '/handover': { body: {}, app: 400, bridge: 403, agent: 403 },
    // Bodies the audit refuses before touching any file: the rights are what is tested here.
    '/scan-history': { body: { tier: 'deep' }, app: 400, bridge: 403, agent: 403 },
    '/sanitize-history': { body: { mode: 'shred' }, app: 400, bridge: 403, agent: 403 },
    '/audit-start': { body: {}, app: 400, bridge: 403, agent: 403 },
    '/audit-runs': { body: {}, app: 200, bridge: 403, agent: 403 },
    '/audit-rotate': { body: { type: 'jwt' }, app: 400, bridge: 403, agent: 403 },
  };
  for (const [path, expect] of Object.entries(routes)) {
    test(path, async () => {
      const tokens = { app: appToken, bridge: BRIDGE, agent: AGENT };
      for (const [holder, token] of Object.entries(tokens)) {
        const r = await call(port, { path, token, body: expect.body });
        assert.equal(r.status, expect[holder], `${holder} on ${path}`);
      }
      for (const token of [undefined, 'wrong', `${BRIDGE}x`, BRIDGE.slice(1)]) {
        const r = await call(port, { path, token, body: expect.body });
        assert.equal(r.status, 401, `token ${token} on ${path}`);
        assert.deepEqual(r.body, { error: 'missing or invalid token' });
      }
    });
  }

  test('an empty bridge or agent token in the environment opens nothing', async () => {
    const r = await call(port, { path: '/mask', headers: { Authorization: 'Bearer ' }, body: { text: 'x' } });
    assert.equal(r.status, 401);
  });
});

describe('bad requests', () => {
  const cases = [
    ['malformed JSON', { rawBody: '{"text": "ana.garcia@example.com"' }, 400, 'request body is not valid JSON'],
    // Bodies this large are parsed in a worker thread; they fail the same way.
    ['malformed large JSON', { rawBody: `{"text": "${'a'.repeat(3 << 20)}` }, 400, 'request body is not valid JSON'],
    [
      'large body not an object',
      { rawBody: JSON.stringify(['a'.repeat(3 << 20)]) },
      400,
      'request body must be a JSON object',
    ],
    ['large body without text', { rawBody: JSON.stringify({ note: 'é'.repeat(3 << 20) }) }, 400, 'missing field: text'],
    ['empty body', { rawBody: '' }, 400, 'request body is not valid JSON'],
    ['body not an object', { body: ['text'] }, 400, 'request body must be a JSON object'],
    ['missing text', { body: { mappingId: null } }, 400, 'missing field: text'],
    ['text not a string', { body: { text: 42 } }, 400, 'field text must be a string'],
    ['mappingId not a string', { body: { text: 'x', mappingId: 7 } }, 400, 'field mappingId must be a string'],
    ['policy not an object', { body: { text: 'x', policy: 'REDACT' } }, 400, 'field policy must be an object'],
    [
      'unknown policy action',
      { body: { text: 'x', policy: { email: 'HIDE' } } },
      400,
      'policy actions must be one of REDACT, PSEUDO, KEEP',
    ],
    [
      'includeSpans not a boolean',
      { body: { text: 'x', includeSpans: 'yes' } },
      400,
      'field includeSpans must be a boolean',
    ],
    ['unmask without mapping', { path: '/unmask', body: { text: 'x' } }, 400, 'missing field: mappingId'],
    [
      'unmask with unknown mapping',
      { path: '/unmask', body: { text: 'x', mappingId: 'f00' } },
      404,
      /^unknown mapping id/,
    ],
    ['unknown route', { path: '/masks', body: {} }, 404, 'no such endpoint'],
    ['wrong method', { method: 'GET', path: '/mask' }, 405, 'method not allowed (use POST)'],
    ['wrong method on health', { method: 'POST', path: '/health', body: {} }, 405, 'method not allowed (use GET)'],
    ['CORS preflight', { method: 'OPTIONS', path: '/mask' }, 405, 'method not allowed (use POST)'],
  ];
  for (const [name, req, status, error] of cases) {
    test(name, async () => {
      const r = await call(port, { token: appToken, ...req });
      assert.equal(r.status, status);
      if (error instanceof RegExp) assert.match(r.body.error, error);
      else assert.deepEqual(r.body, { error });
      assert.equal(r.headers['access-control-allow-origin'], undefined);
    });
  }

  test('an oversized body is refused with 413, declared or streamed', async () => {
    const big = 'a'.repeat(32 * 1024 * 1024 + 10);
    const declared = await call(port, { token: appToken, rawBody: JSON.stringify({ text: big }) });
    assert.equal(declared.status, 413);
    assert.deepEqual(declared.body, { error: 'request body too large (limit 32 MB)' });
    const chunked = await call(port, {
      token: appToken,
      rawBody: JSON.stringify({ text: big }),
      headers: { 'Transfer-Encoding': 'chunked' },
    });
    assert.equal(chunked.status, 413);
  });

  test('a body nested past the limit is refused at once, small or large, and holds no thread', async () => {
    const nest = (levels) => '{"a":'.repeat(levels) + '1' + '}'.repeat(levels);
    const body = (text, levels) => `{"text":${JSON.stringify(text)},"deep":${nest(levels)}}`;
    const tooDeep = { error: 'request body is nested too deeply (limit 32 levels)' };
    const within = await call(port, { token: appToken, rawBody: body('ana@example.com', 31) });
    assert.equal(within.status, 200, 'the body and 31 levels inside it');
    const small = await call(port, { token: appToken, rawBody: body('ana@example.com', 32) });
    assert.deepEqual([small.status, small.body], [400, tooDeep]);
    // Large ones are parsed in threads, one for each: none may stay taken.
    const large = await Promise.all(
      Array.from({ length: 8 }, () => call(port, { token: appToken, rawBody: body('x'.repeat(70_000), 5000) })),
    );
    for (const r of large) assert.deepEqual([r.status, r.body], [400, tooDeep]);
    const text = 'mail ana@example.com\n'.repeat(5000);
    const after = await call(port, { token: appToken, body: { text } });
    assert.equal(after.status, 200);
    const [token] = /⟦EMAIL_\d+⟧/.exec(after.body.text);
    assert.equal(after.body.text, text.replaceAll('ana@example.com', token));
  });

  // The rest of a body refused by its declared length is read and dropped before the connection
  // closes; the answer does not wait for it.
  test('a declared length past the limit is answered at once', { timeout: 60_000 }, async () => {
    const p = await freePort();
    const handle = createRequestHandler({
      config: readConfig({ OSKRA_PORT: String(p), OSKRA_TOKEN: BRIDGE }),
      registry: new MappingRegistry(),
      engine: fakeEngine,
      documents: null,
      tokens: { app: 'app-token', bridge: BRIDGE, agent: AGENT },
      drainMs: 3_600_000,
    });
    const srv = createServer(handle);
    await new Promise((resolve) => srv.listen(p, '127.0.0.1', resolve));
    const socket = connect(p, '127.0.0.1');
    try {
      const answer = new Promise((resolve, reject) => {
        let got = '';
        socket.on('data', (d) => {
          got += d;
          if (got.includes('\r\n\r\n{')) resolve(got);
        });
        socket.on('error', reject);
      });
      socket.write(
        `POST /mask HTTP/1.1\r\nHost: 127.0.0.1:${p}\r\nAuthorization: Bearer ${BRIDGE}\r\n` +
          `Content-Type: application/json\r\nContent-Length: ${64 * 1024 * 1024}\r\n\r\n{"text":"`,
      );
      const reply = await answer;
      assert.match(reply, /^HTTP\/1\.1 413 /);
      assert.match(reply, /\r\nconnection: close\r\n/i);
      assert.match(reply, /request body too large \(limit 32 MB\)/);
    } finally {
      socket.destroy();
      await new Promise((resolve) => srv.close(resolve));
    }
  });

  test('no error reply and no log line carries the text, a value or a token', async () => {
    const replies = [];
    replies.push(await call(port, { token: appToken, rawBody: `{"text": "${SECRET_TEXT}"` }));
    replies.push(await call(port, { token: appToken, body: { text: SECRET_TEXT, policy: { email: SECRET_TEXT } } }));
    replies.push(
      await call(port, { token: appToken, path: '/unmask', body: { text: SECRET_TEXT, mappingId: SECRET_TEXT } }),
    );
    replies.push(await call(port, { token: SECRET_TEXT, body: { text: SECRET_TEXT } }));
    for (const r of replies) assert.ok(r.status >= 400);
    const seen = JSON.stringify(replies.map((r) => r.body)) + logLines.join('\n');
    for (const needle of ['ana.garcia', 'sk-abc', BRIDGE, AGENT, appToken]) assert.ok(!seen.includes(needle), needle);
  });
});

describe('host header', () => {
  const cases = [
    [(p) => `127.0.0.1:${p}`, 200],
    [(p) => `localhost:${p}`, 200],
    [(p) => `LocalHost:${p}`, 200],
    [() => '127.0.0.1', 403],
    [(p) => `127.0.0.1:${p + 1}`, 403],
    [(p) => `evil.example:${p}`, 403],
    [(p) => `127.0.0.1.evil.example:${p}`, 403],
    [(p) => `[::1]:${p}`, 403],
  ];
  for (const [host, status] of cases) {
    test(`Host ${host('PORT')} → ${status}`, async () => {
      const r = await call(port, { method: 'GET', path: '/health', headers: { Host: host(port) } });
      assert.equal(r.status, status);
      if (status === 403) assert.match(r.body.error, /^host not allowed/);
    });
  }
});

describe('masking over HTTP', () => {
  test('one mapping across calls, restored exactly, spans describe the input', async () => {
    const source = 'Mail ana@example.com or +34 612 345 678.';
    const first = await call(port, { token: BRIDGE, body: { text: source, includeSpans: true } });
    assert.equal(first.status, 200);
    assert.equal(renumbered(first.body.text), 'Mail ⟦EMAIL_1⟧ or ⟦PHONE_1⟧.');
    assert.deepEqual(first.body.counts, { email: 1, phone: 1 });
    for (const s of first.body.spans) assert.equal(source.slice(s.start, s.end), s.surface);
    assert.deepEqual(
      first.body.spans.map((s) => s.type),
      ['email', 'phone'],
    );

    const { mappingId } = first.body;
    const second = await call(port, { token: AGENT, body: { text: 'ana@example.com, bo@example.com', mappingId } });
    assert.equal(second.body.mappingId, mappingId);
    assert.equal(
      renumbered(`${first.body.text}\n${second.body.text}`),
      'Mail ⟦EMAIL_1⟧ or ⟦PHONE_1⟧.\n⟦EMAIL_1⟧, ⟦EMAIL_2⟧',
    );
    assert.equal(second.body.spans, undefined);

    const back = await call(port, {
      token: appToken,
      path: '/unmask',
      body: { text: `${second.body.text} / ${first.body.text}`, mappingId },
    });
    assert.deepEqual(back.body, {
      text: 'ana@example.com, bo@example.com / Mail ana@example.com or +34 612 345 678.',
      restored: 4,
      unrestored: 0,
    });
    // bo's token as an AI tool may rewrite it, and a token this mapping never issued.
    const bo = second.body.text.split(', ')[1];
    const rewritten = await call(port, {
      token: BRIDGE,
      path: '/unmask',
      body: { text: `[${bo.slice(1, -1).toLowerCase()}] wrote to ⟦EMAIL_999999⟧`, mappingId },
    });
    assert.deepEqual(rewritten.body, { text: 'bo@example.com wrote to ⟦EMAIL_999999⟧', restored: 1, unrestored: 1 });
  });

  test('text beyond ASCII survives the trip, raw or escaped', async () => {
    const text = 'Zürich ✉ 東京 🎉 ana@example.com \ud800 "quoted"';
    for (const rawBody of [
      JSON.stringify({ text }),
      JSON.stringify({ text }).replace(/[^\x00-\x7f]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`),
    ]) {
      const masked = await call(port, { token: appToken, rawBody });
      assert.equal(renumbered(masked.body.text), 'Zürich ✉ 東京 🎉 ⟦EMAIL_1⟧ \ud800 "quoted"');
      const back = await call(port, {
        token: appToken,
        path: '/unmask',
        body: { text: masked.body.text, mappingId: masked.body.mappingId },
      });
      assert.equal(back.body.text, text);
    }
  });

  test('large texts sent at once each come back whole and as their own', async () => {
    // Large bodies and replies go through buffers kept between requests: none may leak into another.
    // Sent with their length declared (copied into one buffer as they arrive) and without it
    // (chunks joined at the end); each is parsed in a worker thread and its text left where that
    // thread decodes it, in a kept buffer held for its request (the body's own, or the one for a
    // text beyond Latin-1), or, while another holds that one, in a buffer of its own.
    const texts = [
      ['Ärger', 8000],
      ['東京', 8000],
      ['plain', 80000],
      ['"Ärger"\t\\', 110000],
    ].map(([word, n], i) => `${word} ${i}: mail ana${i}@example.com.\n`.repeat(n));
    // Each on a connection of its own: a kept-alive one left idle past the service's keep-alive
    // time while a slow round runs may be closed just as it is taken again.
    const once = { Connection: 'close' };
    const send = (text, declared) => {
      const rawBody = JSON.stringify({ text });
      return call(port, {
        token: appToken,
        rawBody,
        headers: declared ? { ...once, 'Content-Length': Buffer.byteLength(rawBody) } : once,
      });
    };
    for (let round = 0; round < 4; round++) {
      const masked = await Promise.all(texts.map((text) => send(text, round % 2 === 1)));
      masked.forEach((r, i) =>
        assert.equal(renumbered(r.body.text), texts[i].replaceAll(`ana${i}@example.com`, '⟦EMAIL_1⟧')),
      );
      const back = await call(port, {
        token: appToken,
        path: '/unmask',
        body: { text: masked[1].body.text, mappingId: masked[1].body.mappingId },
        headers: once,
      });
      assert.equal(back.body.text, texts[1]);
    }
  });

  test('an unknown mapping id on /mask starts a new mapping under a fresh id', async () => {
    const r = await call(port, { token: appToken, body: { text: 'ana@example.com', mappingId: 'gone-after-restart' } });
    assert.equal(r.status, 200);
    assert.notEqual(r.body.mappingId, 'gone-after-restart');
    assert.equal(renumbered(r.body.text), '⟦EMAIL_1⟧');
  });
});

describe('reply buffer', () => {
  test('a large reply to a client that has gone away does not keep the reply buffer taken', async () => {
    const served = new Promise((resolve) => {
      const srv = createServer((req, res) => {
        req.resume();
        res.once('close', () => {
          sendJson(res, 200, { text: 'x'.repeat(200_000) });
          srv.close();
          resolve();
        });
      });
      srv.listen(0, '127.0.0.1', () => {
        const req = request({ host: '127.0.0.1', port: srv.address().port, method: 'POST', path: '/mask' });
        req.on('error', () => {});
        req.end('{}', () => setTimeout(() => req.destroy(), 50));
      });
    });
    await served;
    const scratch = borrowScratch('reply', 16);
    assert.ok(scratch, 'the reply buffer is still marked in use');
    scratch.release();
  });

  test('a reply buffer still in use when the quiet time ends is let go once the reply is out', () => {
    const quiet = quietTimes();
    try {
      const slow = borrowScratch('reply', 1024 * 1024);
      quiet.end(); // while a slow client is still reading
      slow.release();
      quiet.end();
      const next = borrowScratch('reply', 16);
      assert.equal(next.buf.length, 16, 'the megabyte is still kept');
      next.release();
    } finally {
      quiet.restore();
    }
  });
});

describe('collection after large requests', () => {
  test('waits for the work under way, then collects and follows up a few times', () => {
    const quiet = quietTimes();
    const real = collector.collect;
    let collected = 0;
    collector.collect = () => collected++;
    try {
      const done = atWork();
      collectWhenQuiet();
      quiet.end();
      assert.equal(collected, 0, 'not while a request is under way');
      done();
      quiet.end();
      assert.equal(collected, 1);
      for (let i = 0; i < 5; i++) quiet.end();
      assert.equal(collected, 4, 'three follow-ups, then nothing until the next large request');
    } finally {
      collector.collect = real;
      quiet.restore();
    }
  });
});

describe('what the agent token may restore follows the unmask mode', () => {
  const unmaskRoot = mkdtempSync(join(tmpdir(), 'oskra-unmask-'));
  after(() => rmSync(unmaskRoot, { recursive: true, force: true }));

  async function serviceIn(mode) {
    const p = await freePort();
    const env = { OSKRA_PORT: String(p), OSKRA_TOKEN: BRIDGE, OSKRA_AGENT_TOKEN: AGENT, OSKRA_UNMASK_ROOT: unmaskRoot };
    if (mode) env.OSKRA_AGENT_UNMASK_MODE = mode;
    const ready = new Promise((resolve) => {
      const srv = startService({
        config: readConfig(env),
        engine: fakeEngine,
        stdout: { write: resolve },
        log: () => {},
        exit: () => {},
      });
      after(() => srv.close());
    });
    await ready;
    return p;
  }

  const cases = [
    [undefined, { status: 403, error: /unmask mode "local"/ }],
    ['local', { status: 403, error: /unmask mode "local"/ }],
    ['receipt', { status: 200, receipt: true }],
    ['full', { status: 200, text: true }],
  ];
  for (const [mode, expected] of cases) {
    test(`mode ${mode ?? '(unset)'}`, async () => {
      const p = await serviceIn(mode);
      const masked = await call(p, { token: AGENT, body: { text: SECRET_TEXT } });
      const ask = { path: '/unmask', body: { text: masked.body.text, mappingId: masked.body.mappingId } };
      const r = await call(p, { token: AGENT, ...ask });
      assert.equal(r.status, expected.status);
      if (expected.error) assert.match(r.body.error, expected.error);
      if (expected.text) assert.equal(r.body.text, SECRET_TEXT);
      if (expected.receipt) {
        assert.deepEqual(Object.keys(r.body).sort(), ['path', 'restored', 'unrestored'], 'no real value in the reply');
        assert.equal(dirname(r.body.path), unmaskRoot);
        assert.equal(readFileSync(r.body.path, 'utf8'), SECRET_TEXT);
        assert.equal(statSync(r.body.path).mode & 0o777, 0o600);
      }
      // The bridge token is not an AI tool's: it restores in every mode.
      assert.equal((await call(p, { token: BRIDGE, ...ask })).body.text, SECRET_TEXT);
    });
  }
});
