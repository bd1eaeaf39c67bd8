import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import {
  appendFileSync,
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  statSync,
  utimesSync,
  writeFileSync,
} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { readConfig } from '../src/config.js';
import { scanBytes, scanText } from '../src/audit/detect/scan.js';
import { AuditJobs } from '../src/audit/jobs.js';
import { TEMP_MARK, clearRedactionLeftovers, journalOf } from '../src/audit/leftovers.js';
import { sanitizeFile } from '../src/audit/sanitize-task.js';
import { openStore } from '../src/audit/store.js';
import { startService } from '../src/service.js';
import { WorkerPool } from '../src/workers/pool.js';
import { CONTEXT, MAKERS, credentialKit, lookalikes, makeAuditHome } from './fixtures/audit-home.js';
import { call, fakeEngine, freePort } from './helpers.js';

const tmp = (name) => mkdtempSync(path.join(os.tmpdir(), `oskra-${name}-`));

describe('credential formats', () => {
  const made = [
    ...Object.entries(MAKERS).map(([type, make]) => {
      const value = make();
      const text = type === 'slack_webhook' || type === 'discord_webhook' ? `https://${value}` : value;
      return { type, value, text };
    }),
    ...Object.entries(CONTEXT).map(([type, make]) => ({ type, ...make() })),
  ];

  test('each type is found by its format, with a preview that hides it', () => {
    for (const { type, value, text } of made) {
      const found = scanText(`see ${text} here`, { tier: 'fast' });
      assert.deepEqual(
        found.map((f) => f.type),
        [type],
        type,
      );
      const [f] = found;
      assert.ok(value.includes(f.value) && f.value.length >= Math.min(value.length, 8), type);
      assert.ok(f.preview.includes('…') && !f.preview.includes(f.value), `${type}: ${f.preview}`);
    }
  });

  test('lookalikes are not reported at either depth', () => {
    for (const tier of ['fast', 'balanced']) {
      for (const l of lookalikes())
        assert.deepEqual(scanText(`note: ${l}\n`, { tier }), [], `${tier}: ${l.slice(0, 40)}`);
    }
  });

  test('values inside JSON strings are read like plain text', () => {
    const key = MAKERS.openai_key();
    const line = JSON.stringify({ content: `set it:\nOPENAI_API_KEY=${key}\nand db_password="hunter2x!"` });
    const found = scanText(line, { tier: 'fast', json: true });
    assert.deepEqual(
      found.map((f) => [f.type, f.value]),
      [
        ['openai_key', key],
        ['generic_secret', 'hunter2x!'],
      ],
    );
  });

  test('credentials known by their surroundings, read from the bytes', () => {
    const kit = credentialKit();
    const id = MAKERS.aws_access_key();
    const secret = kit.awsSecret();
    // A fixed string of random letters: a fresh draw now and then splits into pieces that read as
    // words ("pTJrQompZybx…" did), which balanced mode rightly spares, and the row would flip.
    const letters = 'qXvTzKwNbRmYpLcJdHgFsVtWkZxQnMrB';
    const token = MAKERS.github_token();
    const codex = (command) => JSON.stringify({ arguments: JSON.stringify({ command: ['bash', '-lc', command] }) });
    // A key block in a command's arguments: its line breaks escaped twice.
    const keyLine = codex(`cat > id_rsa <<EOF\n${kit.pem()}\nEOF`);
    const batch = `hvb.${kit.alnum(120)}`;
    // [text, tier, JSON, what is found: [type, value]]
    const rows = [
      [
        `Access key ID,Secret access key\n${id},${secret}`,
        'fast',
        false,
        [
          ['aws_access_key', id],
          ['aws_access_key', secret],
        ],
      ],
      [
        `deploy creds: ${id} / ${secret}`,
        'fast',
        false,
        [
          ['aws_access_key', id],
          ['aws_access_key', secret],
        ],
      ],
      [`${id} then, far from it, ${'word '.repeat(60)}${secret}`, 'fast', false, [['aws_access_key', id]]],
      [`${id} at commit ${kit.hex(40)}`, 'fast', false, [['aws_access_key', id]]],
      [
        `ASIA${id.slice(4)}\n${secret}`,
        'fast',
        false,
        [
          ['aws_access_key', `ASIA${id.slice(4)}`],
          ['aws_access_key', secret],
        ],
      ],
      [`${id} wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY`, 'balanced', false, [['aws_access_key', id]]],
      [`VAULT_TOKEN=${batch}`, 'fast', false, [['vault_token', batch]]],
      [`the signing key ${letters} goes here`, 'balanced', false, [['classified_secret', letters]]],
      [`the signing key ${letters} goes here`, 'fast', false, []],
      [codex('export DB_PASSWORD="Tr0ub4dor&3x"'), 'fast', true, [['generic_secret', 'Tr0ub4dor&3x']]],
      [codex('echo password: ********'), 'fast', true, []],
      [
        keyLine,
        'fast',
        true,
        [['private_key', keyLine.slice(keyLine.indexOf('-----BEGIN'), keyLine.lastIndexOf('-----') + 5)]],
      ],
      ['contraseña: Señor-9xqZ2', 'fast', false, [['generic_secret', 'Señor-9xqZ2']]],
      [`Größe geprüft ✓ — ${token}`, 'fast', false, [['github_token', token]]],
    ];
    for (const [text, tier, json, expected] of rows) {
      const found = scanBytes(Buffer.from(text), { tier, json });
      assert.deepEqual(
        found.map((f) => [f.type, f.value]),
        expected,
        `${tier}: ${text.slice(0, 60)}`,
      );
    }
  });

  test('shapes people write credentials in, and our own tokens, which are never a finding', () => {
    const kit = credentialKit();
    const id = MAKERS.aws_access_key();
    // Both cases and a digit, as the check for a random key wants; the rest drawn.
    const secret = `/Ab3${kit.awsSecret().slice(4)}`;
    const pg = 'Vq7#mLp2!xR9tz';
    const django = 'django-insecure-9x#k2m!p@q8z$w4v&r7t^y1u*i3o(e5a)s6d-f0g_h=j+lb';
    const history = (text) => JSON.stringify({ type: 'user', message: { content: text } });
    // [text, JSON, what is found at both depths: [type, value]]
    const rows = [
      [`DATABASE_URL=postgres://shop_app:${pg}@db.internal:5432/shop`, false, [['connection_string', pg]]],
      [`psql "postgres://shop_app:${pg}@db.internal/shop" -c 'select 1'`, false, [['connection_string', pg]]],
      [`mysql://app:Pw9?xK2!mQ7z@10.0.0.5:3306/app?ssl=true`, false, [['connection_string', 'Pw9?xK2!mQ7z']]],
      [`DJANGO_SECRET_KEY=${django}`, false, [['generic_secret', django]]],
      [`SECRET_KEY = '${django}'`, false, [['generic_secret', django]]],
      [
        `${id}=${secret}`,
        false,
        [
          ['aws_access_key', id],
          ['aws_access_key', secret],
        ],
      ],
      [
        `docker run -e AWS_ACCESS_KEY_ID=${id} -e AWS_SECRET_ACCESS_KEY=${secret} app`,
        false,
        [
          ['aws_access_key', id],
          ['aws_access_key', secret],
        ],
      ],
      [
        `${id}/${secret}`,
        false,
        [
          ['aws_access_key', id],
          ['aws_access_key', secret],
        ],
      ],
      [
        history(`here are the keys:\n${id}\n${secret}\n`),
        true,
        [
          ['aws_access_key', id],
          ['aws_access_key', secret],
        ],
      ],
      [
        history(`id\t${id}\tsecret\t${secret}`),
        true,
        [
          ['aws_access_key', id],
          ['aws_access_key', secret],
        ],
      ],
      // What a redaction left: tokens, also where a name of a secret stands before one.
      ['STRIPE_SECRET_KEY=⟦STRIPE_SECRET_KEY_1⟧', false, []],
      ['DATABASE_URL=postgres://shop_app:⟦PASSWORD_1⟧@db.internal/shop', false, []],
      ['API_KEY=⟦GITHUB_FINE_GRAINED_PAT_12⟧ and the session token ⟦HIGH_ENTROPY_SECRET_3⟧', false, []],
      [history('export OPENAI_API_KEY=⟦OPENAI_KEY_1⟧\npassword: "⟦PASSWORD_2⟧"'), true, []],
      [`postgres://⟦PERSON_1⟧:${pg}@db.internal/shop`, false, [['connection_string', pg]]],
    ];
    for (const tier of ['fast', 'balanced']) {
      for (const [text, json, expected] of rows) {
        const found = scanBytes(Buffer.from(text), { tier, json, pii: true });
        assert.deepEqual(
          found.map((f) => [f.type, f.value]),
          expected,
          `${tier}: ${text.slice(0, 70)}`,
        );
      }
    }
  });

  test('persons and postal addresses in AI histories, as redaction masks them', () => {
    const lines = [
      { type: 'user', message: { content: 'Write to Mrs Eileen Fitzgerald, 3 Orchard Lane, Leeds LS6 2QT.\nThanks' } },
      { type: 'assistant', message: { content: [{ type: 'text', text: 'Hola Marta, soy Jordi Puig Serra. ✓' }] } },
    ];
    const bytes = Buffer.from(`${lines.map((l) => JSON.stringify(l)).join('\n')}\n`);
    for (const tier of ['fast', 'balanced']) {
      const found = scanBytes(bytes, { tier, pii: true, json: true });
      assert.deepEqual(
        found.map((f) => [f.kind, f.type, f.value]),
        [
          ['pii', 'person', 'Eileen Fitzgerald'],
          ['pii', 'address', '3 Orchard Lane, Leeds LS6 2QT'],
          ['pii', 'person', 'Marta'],
          ['pii', 'person', 'Jordi Puig Serra'],
        ],
        tier,
      );
      for (const f of found) assert.equal(bytes.toString('utf8', f.start, f.end), f.value);
    }
    // Not where personal data is not asked for.
    assert.deepEqual(scanBytes(bytes, { pii: false, json: true }), []);
  });

  test('personal data only when asked, never where a credential stands', () => {
    const text = 'mail lucia.garcia@correo.es or use postgres://app:Pg7xQ2mLw9kR@db.internal/app';
    assert.deepEqual(
      scanText(text).map((f) => f.kind),
      ['secret'],
    );
    assert.deepEqual(
      scanText(text, { pii: true }).map((f) => `${f.kind}:${f.type}`),
      ['pii:email', 'secret:connection_string'],
    );
    // Lines with other characters are decoded for the engine; offsets stay those of the bytes.
    const token = MAKERS.github_token();
    const bytes = Buffer.from(
      `Größe ✓ — José: lucia.garcia@correo.es\nplain ${token} +34 612 345 678\nÜber: ana@example.org`,
    );
    const found = scanBytes(bytes, { pii: true });
    assert.deepEqual(
      found.map((f) => [f.type, f.value]),
      [
        ['email', 'lucia.garcia@correo.es'],
        ['github_token', token],
        ['phone', '+34 612 345 678'],
        ['email', 'ana@example.org'],
      ],
    );
    for (const f of found) assert.equal(bytes.toString('utf8', f.start, f.end), f.value);
  });
});

describe('audit service over a fixture home', () => {
  let fixture;
  let port;
  let server;
  let token;
  let dbDir;
  const logLines = [];

  async function start() {
    port = await freePort();
    const config = readConfig({ OSKRA_PORT: String(port), OSKRA_AUDIT_DB: path.join(dbDir, 'audit.db') });
    let announced = '';
    await new Promise((resolve) => {
      server = startService({
        config,
        engine: fakeEngine,
        stdout: {
          write: (s) => {
            announced += s;
            resolve();
          },
        },
        log: (l) => logLines.push(l),
        exit: () => {},
      });
    });
    token = announced.trim().slice('OSKRA_TOKEN='.length);
  }
  const post = async (p, body = {}) => {
    const r = await call(port, { path: p, token, body });
    assert.equal(r.status, 200, `${p}: ${JSON.stringify(r.body)}`);
    return r.body;
  };
  async function scan(request) {
    const job = await post('/audit-start', request);
    for (let i = 0; i < 600; i++) {
      const jobs = await post('/audit-jobs');
      const mine = jobs.find((j) => j.id === job.id);
      if (mine.status !== 'running') {
        assert.equal(mine.status, 'done', JSON.stringify(mine));
        return post('/audit-run', { id: mine.runId });
      }
      await sleep(50);
    }
    throw new Error('scan did not finish');
  }
  const secretCounts = (state) =>
    Object.fromEntries(state.groups.filter((g) => g.kind === 'secret').map((g) => [g.type, g.count]));
  const expected = (pick) => {
    const counts = {};
    for (const p of fixture.planted.filter(pick)) counts[p.type] = (counts[p.type] ?? 0) + 1;
    return counts;
  };

  before(async () => {
    fixture = makeAuditHome();
    process.env.HOME = fixture.home;
    dbDir = tmp('audit-db');
    await start();
  });
  after(() => server.close());

  test('modules list the sources present, with their targets and counts', async () => {
    const modules = await post('/audit-modules');
    const byId = Object.fromEntries(modules.map((m) => [m.id, m]));
    assert.deepEqual(Object.keys(byId), ['ai-assistants', 'shell-history', 'config-files', 'clipboard', 'folders']);
    assert.deepEqual(byId['ai-assistants'].targets, [
      { id: 'claude-code', label: 'Claude Code', count: 1 },
      { id: 'codex', label: 'Codex CLI', count: 1 },
      { id: 'aider', label: 'Aider', count: 1 },
    ]);
    assert.deepEqual(
      byId['shell-history'].targets.map((t) => t.id),
      ['bash', 'zsh', 'fish'],
    );
    assert.equal(byId.clipboard.present, true);
    assert.equal(byId['config-files'].acceptsFolders, true);
  });

  test('each module finds exactly the planted credentials, and nothing of the lookalikes', async () => {
    const cases = [
      [{ modules: ['ai-assistants'] }, (p) => p.module === 'ai-assistants'],
      [{ modules: ['shell-history'] }, (p) => p.module === 'shell-history'],
      [
        {
          modules: ['config-files'],
          targets: { 'config-files': ['cloud', 'packages', 'git', 'containers', fixture.project] },
        },
        (p) => p.module === 'config-files',
      ],
      [{ modules: ['clipboard'] }, (p) => p.module === 'clipboard'],
      [
        { modules: ['folders'], targets: { folders: [fixture.project] } },
        (p) => p.file.startsWith(fixture.project) && !p.tier,
      ],
      [
        { modules: ['folders'], targets: { folders: [fixture.project] }, tier: 'balanced' },
        (p) => p.file.startsWith(fixture.project),
      ],
    ];
    const left = {};
    for (const [request, pick] of cases) {
      const state = await scan({ sinceDays: null, tier: 'fast', ...request });
      assert.deepEqual(secretCounts(state), expected(pick), JSON.stringify(request));
      for (const g of state.groups) for (const loc of g.locations) assert.match(loc.preview, /…/);
      for (const { src, why } of state.notRewritten) left[src] ??= why;
      // Every file of a finding is named once the redaction leaves it; the histories it rewrites are not.
      const srcs = new Set(state.groups.flatMap((g) => g.locations.map((l) => l.src)));
      const named = new Set(state.notRewritten.map((n) => n.src));
      for (const src of srcs) assert.equal(named.has(src), request.modules[0] !== 'ai-assistants', src);
    }
    assert.match(left['~/.bash_history'], /^shell history, which a running shell writes back/);
    assert.match(left['~/.aws/credentials'], /^a configuration file/);
    assert.match(left['~/work/app/.env'], /^a configuration file/);
    assert.match(left['~/.local/share/gpaste/history.xml'], /^a clipboard manager's store/);
    assert.match(left['~/work/app/notes.txt'], /^a file in a folder you chose/);
  });

  test('personal data is grouped apart, with its sources', async () => {
    const state = await scan({ modules: ['ai-assistants'] });
    const pii = state.groups
      .filter((g) => g.kind === 'pii')
      .map((g) => g.type)
      .sort();
    assert.deepEqual(pii, ['credit_card', 'email', 'iban', 'phone']);
    assert.deepEqual(state.tools, ['Claude Code']);
    assert.equal(state.piiTotal, 4);
  });

  test('no value is stored in the clear', async () => {
    await scan({ modules: ['ai-assistants'] });
    const bytes = ['audit.db', 'audit.db-wal']
      .filter((f) => existsSync(path.join(dbDir, f)))
      .map((f) => readFileSync(path.join(dbDir, f)).toString('latin1'));
    for (const { value } of fixture.planted) for (const b of bytes) assert.ok(!b.includes(value), value);
  });

  test('a second run shows what is new since the first, and rotation marks cover known values only', async () => {
    const first = await scan({ modules: ['shell-history'] });
    appendFileSync(path.join(fixture.home, '.bash_history'), `export GH=${MAKERS.github_token()}\n`);
    const second = await scan({ modules: ['shell-history'] });
    assert.equal(second.previousScannedAt, first.scannedAt);
    assert.equal(second.totalDelta, 1);
    const gh = second.groups.find((g) => g.type === 'github_token');
    assert.equal(gh.delta, 1);
    assert.equal(second.groups.find((g) => g.type === 'aws_access_key').delta, 0);

    const marked = await post('/audit-rotate', { type: 'github_token', rotated: true });
    assert.deepEqual([marked.type, marked.rotated, marked.values >= 2], ['github_token', true, true]);
    assert.deepEqual((await post('/audit-run', { id: null })).rotated, ['github_token']);
    appendFileSync(path.join(fixture.home, '.bash_history'), `export GH2=${MAKERS.github_token()}\n`);
    assert.deepEqual((await scan({ modules: ['shell-history'] })).rotated, []);
  });

  test('bad requests are refused before a job starts', async () => {
    const cases = [
      [{ modules: ['nope'] }, 'unknown scan source'],
      [{ modules: ['folders'] }, 'Add a folder to scan first.'],
      [
        { modules: ['folders'], targets: { folders: ['/no/such/dir'] } },
        'a chosen folder does not exist or is not a folder',
      ],
      [{ modules: ['shell-history'], targets: { 'shell-history': ['/tmp'] } }, 'unknown target for this source'],
      [{ modules: ['shell-history'], sinceDays: -1 }, 'sinceDays must be a whole number of days, or null'],
      [{ modules: ['shell-history'], tier: 'deep' }, 'tier must be "fast" or "balanced"'],
    ];
    for (const [body, error] of cases) {
      const r = await call(port, { path: '/audit-start', token, body });
      assert.deepEqual([r.status, r.body], [400, { error }], JSON.stringify(body));
    }
  });

  test('runs survive a restart of the service', async () => {
    const runs = await post('/audit-runs');
    const latest = await post('/audit-run', { id: null });
    server.close();
    await start();
    assert.deepEqual(await post('/audit-runs'), runs);
    assert.deepEqual(await post('/audit-run', { id: null }), latest);
    assert.deepEqual(await post('/audit-jobs'), []);
  });
});

describe('audit database', () => {
  test('the database, its journal files and its key are owner-only, also after an older version', async () => {
    const file = path.join(tmp('audit-modes'), 'data', 'audit.db');
    const modes = () =>
      Object.fromEntries(
        ['data', 'audit.db', 'audit.db-wal', 'audit.db-shm', 'audit.db.key'].map((name) => {
          const at = name === 'data' ? path.dirname(file) : `${file}${name.slice('audit.db'.length)}`;
          return [name, (statSync(at).mode & 0o777).toString(8)];
        }),
      );
    const owner = {
      data: '700',
      'audit.db': '600',
      'audit.db-wal': '600',
      'audit.db-shm': '600',
      'audit.db.key': '600',
    };
    const fresh = openStore(file);
    assert.deepEqual(modes(), owner);
    fresh.close();
    // As an earlier version left them: readable by everyone.
    chmodSync(path.dirname(file), 0o755);
    for (const suffix of ['', '.key']) chmodSync(file + suffix, 0o644);
    const again = openStore(file);
    assert.deepEqual(modes(), { ...owner, data: '755' }, 'the folder is left to the application');
    again.close();
  });

  test('a damaged database is set aside and a new one started', async () => {
    const dir = tmp('audit-damaged');
    const file = path.join(dir, 'audit.db');
    writeFileSync(file, 'SQLite format 3\0'.padEnd(4096, 'garbage'));
    const lines = [];
    const store = openStore(file, { log: (l) => lines.push(l), now: () => 42 });
    assert.deepEqual(await store.runs(), []);
    store.close();
    assert.ok(readdirSync(dir).includes('audit.db.damaged-42'));
    assert.match(
      lines[0],
      /^audit database could not be read \(.+\); moved aside to audit\.db\.damaged-42, starting a new one$/,
    );
  });
});

describe('audit database, large runs', () => {
  test('a run is written and read back a share at a time, and never seen half-written', async () => {
    const store = openStore(':memory:');
    const findings = Array.from({ length: 20_000 }, (_, i) => ({
      type: i % 4 ? 'email' : 'github_token',
      kind: i % 4 ? 'pii' : 'secret',
      high: i % 4 === 0,
      fingerprint: `f${i}`,
      preview: 'a…b',
      tool: 'Claude Code',
      src: '~/s.jsonl',
      line: i + 1,
      count: 2,
    }));
    let turns = 0;
    let counting = true;
    const tick = () => {
      if (!counting) return;
      turns++;
      setImmediate(tick);
    };
    setImmediate(tick);
    const run = { scannedAt: 1, modules: ['ai-assistants'], tier: 'fast', sinceDays: null, sessions: 1, tools: ['x'] };
    const saving = store.saveRun({ ...run, findings });
    const listed = store.runs(); // asked while it is written: answered once it is whole
    const id = await saving;
    const whileSaving = turns;
    assert.deepEqual(
      (await listed).map((r) => [r.id, r.total]),
      [[id, 40_000]],
    );
    const again = await store.saveRun({ ...run, scannedAt: 2, findings: findings.slice(0, 10_000) });
    const state = await store.state(again);
    counting = false;
    assert.ok(whileSaving > 2 && turns > whileSaving + 2, `${whileSaving} then ${turns} turns of the loop`);
    assert.deepEqual(
      state.groups.map((g) => [g.type, g.count, g.locations.length, g.delta]),
      [
        ['github_token', 5000, 5, 0],
        ['email', 15_000, 5, 0],
      ],
    );
    assert.equal(state.totalDelta, -20_000);
    store.close();
  });
});

describe('cancelling a scan', () => {
  test('stops within a second and saves no run', async () => {
    const home = tmp('audit-cancel');
    const line = `${JSON.stringify({ message: { content: 'nothing secret in this line, only words and words and more words '.repeat(12) } })}\n`;
    writeFileSync(path.join(home, '.bash_history'), line.repeat(Math.ceil((48 << 20) / line.length)));
    const pool = new WorkerPool({ size: 1 });
    const store = openStore(':memory:');
    const jobs = new AuditJobs({ store, home, pool });
    try {
      const job = await jobs.start({ modules: ['shell-history'], tier: 'balanced' });
      await sleep(300);
      assert.equal(jobs.list()[0].status, 'running');
      const asked = Date.now();
      const stopped = await jobs.cancel(job.id);
      assert.equal(stopped.status, 'cancelled');
      assert.ok(Date.now() - asked < 1000, `${Date.now() - asked} ms`);
      assert.deepEqual(await store.runs(), []);
    } finally {
      await pool.close();
    }
  });
});

describe('redacting histories', () => {
  let fixture;
  let port;
  let server;
  let token;
  const data = tmp('redact-data');
  const session = () => path.join(fixture.home, '.claude/projects/-home-user-app/5f0c.jsonl');
  const codex = () => path.join(fixture.home, '.codex/sessions/2025/01/02/rollout-1.jsonl');
  const backup = () => path.join(fixture.home, '.claude/history.jsonl.oskra-bak');
  const redact = (body) => call(port, { path: '/sanitize-history', token, body });
  const leftAround = (dir) => readdirSync(dir).filter((n) => /oskra-(?:tmp|bak)|\.masked\./.test(n));

  before(async () => {
    fixture = makeAuditHome();
    process.env.HOME = fixture.home;
    // A backup that an earlier version kept of a history it redacted in place.
    writeFileSync(backup(), `${JSON.stringify({ display: 'my key is ghp_0123456789abcdefghijklmnopqrstuvwxyz' })}\n`);
    // Written a while ago: a file touched in the last moments counts as being written.
    const past = new Date(Date.now() - 60_000);
    for (const f of [session(), codex(), backup()]) utimesSync(f, past, past);
    port = await freePort();
    await new Promise((resolve) => {
      let out = '';
      server = startService({
        config: readConfig({ OSKRA_PORT: String(port), OSKRA_AUDIT_DB: path.join(data, 'audit.db') }),
        engine: fakeEngine,
        stdout: {
          write: (s) => {
            out += s;
            token = out.trim().slice(12);
            resolve();
          },
        },
        log: () => {},
        exit: () => {},
      });
    });
  });
  after(() => server.close());

  const assertClean = (file) => {
    const text = readFileSync(file, 'utf8');
    for (const line of text.split('\n').filter(Boolean)) JSON.parse(line);
    for (const p of fixture.planted.filter((x) => x.file === session() || x.file === codex()))
      assert.ok(!text.includes(p.value), `${p.type} left in ${path.basename(file)}`);
    for (const p of fixture.personal) assert.ok(!text.includes(p.value), p.type);
  };

  test('copies go into the data folder under the histories own names; the tool folders stay as they were', async () => {
    const before = readFileSync(session());
    const r = await redact({ mode: 'copy' });
    assert.equal(r.status, 200);
    const copies = path.join(data, 'redacted-histories');
    const mirror = (f) => path.join(copies, path.relative(fixture.home, f).replace(/^\./, ''));
    assert.deepEqual(
      r.body
        .filter((o) => o.masked > 0)
        .map((o) => [o.output, o.outDir])
        .sort(),
      [session(), codex(), backup()].map((f) => [mirror(f), copies]).sort(),
    );
    for (const f of [session(), codex()]) assertClean(mirror(f));
    assert.deepEqual(readFileSync(session()), before);
    for (const f of [session(), codex()]) assert.deepEqual(leftAround(path.dirname(f)), []);
    assert.equal(statSync(mirror(session())).mode & 0o777, 0o600);
  });

  test('in place: no copy of the original is kept, mode kept, JSONL valid, a file being written is skipped', async () => {
    chmodSync(session(), 0o640);
    const writer = spawn('sh', ['-c', 'exec 3>>"$0"; sleep 30', codex()], { stdio: 'ignore' });
    try {
      await sleep(200);
      const codexBefore = readFileSync(codex());
      const r = await redact({ mode: 'in-place', tier: 'balanced' });
      assert.equal(r.status, 200);
      const mine = r.body.find((o) => o.source === session());
      assert.ok(mine.masked > 0 && !('backup' in mine));
      assert.equal(statSync(session()).mode & 0o777, 0o640);
      assertClean(session());
      assert.deepEqual(leftAround(path.dirname(session())), []);
      assert.ok(!readFileSync(backup(), 'utf8').includes('ghp_'), 'an earlier backup is redacted too');
      const skipped = r.body.find((o) => o.source === codex());
      assert.deepEqual([skipped.masked, skipped.skipped], [0, 'being written by its tool']);
      assert.deepEqual(readFileSync(codex()), codexBefore);
    } finally {
      writer.kill();
    }
  });

  test('a scan after the redaction finds nothing in what it rewrote: its tokens are no findings', async () => {
    const post = async (p, body) => {
      const r = await call(port, { path: p, token, body });
      assert.equal(r.status, 200, JSON.stringify(r.body));
      return r.body;
    };
    // A .env pasted into a session: names of secrets stand before the values redaction masks.
    const pasted = path.join(fixture.home, '.claude/projects/-home-user-shop/1a2b.jsonl');
    const env = [
      `STRIPE_SECRET_KEY=${MAKERS.stripe_secret_key()}`,
      'DATABASE_URL=postgres://shop_app:Vq7#mLp2!xR9tz@db.internal:5432/shop',
      `export AWS_SECRET_ACCESS_KEY=${credentialKit().awsSecret()} # for ${MAKERS.aws_access_key()}`,
    ].join('\n');
    mkdirSync(path.dirname(pasted), { recursive: true });
    writeFileSync(pasted, `${JSON.stringify({ type: 'user', message: { content: `my .env:\n${env}` } })}\n`);
    const past = new Date(Date.now() - 60_000);
    utimesSync(pasted, past, past);
    const r = await redact({ mode: 'in-place', tier: 'balanced' });
    assert.equal(r.body.find((o) => o.source === pasted)?.masked, 4);
    for (const tier of ['fast', 'balanced']) {
      const job = await post('/audit-start', {
        modules: ['ai-assistants'],
        targets: { 'ai-assistants': ['claude-code'] },
        tier,
      });
      let state = null;
      while (!state) {
        const mine = (await post('/audit-jobs', {})).find((j) => j.id === job.id);
        if (mine.status === 'running') await sleep(50);
        else state = await post('/audit-run', { id: mine.runId });
      }
      assert.deepEqual(
        state.groups.map((g) => `${g.type}: ${g.locations.map((l) => l.preview).join(', ')}`),
        [],
        tier,
      );
    }
  });
});

describe('redacting one history', () => {
  const dir = tmp('redact-file');
  let n = 0;
  const redactFile = (text, { format = 'jsonl', limits, mode = 'in-place' } = {}) => {
    const file = path.join(dir, `h${++n}.${format === 'text' ? 'md' : format}`);
    writeFileSync(file, text);
    const r = sanitizeFile({ file, mode, tier: 'fast', countries: null, format, limits }, { cancelled: () => false });
    return { ...r, text: readFileSync(file, 'utf8'), bytes: readFileSync(file) };
  };
  // Lines a parse and a stringify would change; nothing in them is to be masked.
  const UNTOUCHED = [
    '{"n":12345678901234567890,"f":1.0,"e":1e5,"k":"a","k":"b","__proto__":{"x":1},"u":"caf\\u00e9"}',
    '{ "spaced" : [ 1 , 2 ] }\r',
    '',
  ];

  test('changes only what it masks: other lines byte for byte, values replaced inside their line', () => {
    const masked = [
      [
        '{"message":{"content":"mail ana.lopez@example.com\\nthanks","n":1.0}}',
        '{"message":{"content":"mail ⟦EMAIL_1⟧\\nthanks","n":1.0}}',
      ],
      // What the Text panel masks too: a token in a provider's shape with a bad checksum.
      ['{"t":"use ghp_abcdefghijklmnopqrstuvwxyz0123456789 now","e":1e5}', '{"t":"use ⟦API_KEY_1⟧ now","e":1e5}'],
      [
        '{"db":"postgres://admin:s3cretPass99@db.example.com/app"}',
        '{"db":"postgres://admin:⟦CONNECTION_STRING_1⟧@db.example.com/app"}',
      ],
      ['cut short {"x":"bob@example.org', 'cut short {"x":"⟦EMAIL_2⟧'],
      // Names and addresses as the Text panel finds them in the value's own text.
      [
        '{"message":{"content":"Hola Marta, soy Jordi Puig Serra.\\nTe llamo mañana.","n":1.0}}',
        '{"message":{"content":"Hola ⟦PERSON_1⟧, soy ⟦PERSON_2⟧.\\nTe llamo mañana.","n":1.0}}',
      ],
      [
        '{"to":"Dear Ms Okafor, your parcel goes to 221B Baker Street, London NW1 6XE.","e":1e5}',
        '{"to":"Dear Ms ⟦PERSON_3⟧, your parcel goes to ⟦ADDRESS_1⟧.","e":1e5}',
      ],
    ];
    const source = [...UNTOUCHED, ...masked.map(([line]) => line)].join('\n');
    const expected = [...UNTOUCHED, ...masked.map(([, line]) => line)].join('\n');
    // Read in chunks much smaller than a line, as a large file is.
    for (const limits of [undefined, { chunk: 7 }]) {
      const r = redactFile(source, { limits });
      assert.equal(r.text, expected);
      assert.equal(r.masked, 8);
      assert.deepEqual(
        readdirSync(dir).filter((f) => f.includes('oskra')),
        [],
      );
    }
    const doc = '{\n  "a": 1.0,\n  "note": "key sk-proj-abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV"\n}\n';
    assert.equal(redactFile(doc, { format: 'json' }).text, '{\n  "a": 1.0,\n  "note": "key ⟦OPENAI_KEY_1⟧"\n}\n');
  });

  test('every byte outside a masked value stays as it was, also bytes that are not UTF-8', () => {
    const bin = (...parts) =>
      Buffer.concat(parts.map((p) => (typeof p === 'string' ? Buffer.from(p) : Buffer.from(p))));
    const token = Buffer.from('⟦EMAIL_1⟧');
    // [format, source, expected]: a value beside an invalid byte, a cut sequence, Latin-1 text.
    const rows = [
      [
        'jsonl',
        bin('{"m":"\xff mail ', 'ana@example.com', ' caf', [0xe9], '"}\n'),
        bin('{"m":"\xff mail ', token, ' caf', [0xe9], '"}\n'),
      ],
      [
        'jsonl',
        bin('not json ', [0xff], ' ana@example.com ', [0xe2, 0x9f], '\n'),
        bin('not json ', [0xff], ' ', token, ' ', [0xe2, 0x9f], '\n'),
      ],
      [
        'text',
        bin('Ma', [0xf1], 'ana: ana@example.com ', [0xc0, 0xaf], ' ✓\r\n'),
        bin('Ma', [0xf1], 'ana: ', token, ' ', [0xc0, 0xaf], ' ✓\r\n'),
      ],
      [
        'json',
        bin('{\n  "a": "', [0xfe], '",\n  "b": "ana@example.com ', [0xff, 0xfe], '"\n}\n'),
        bin('{\n  "a": "', [0xfe], '",\n  "b": "', token, ' ', [0xff, 0xfe], '"\n}\n'),
      ],
    ];
    for (const [format, source, expected] of rows) {
      for (const limits of [undefined, { chunk: 5 }]) {
        const file = path.join(dir, `b${++n}.${format === 'text' ? 'md' : format}`);
        writeFileSync(file, source);
        const r = sanitizeFile(
          { file, mode: 'in-place', tier: 'fast', countries: null, format, limits },
          { cancelled: () => false },
        );
        assert.equal(r.masked, 1, format);
        assert.deepEqual(readFileSync(file), expected, `${format}: ${readFileSync(file).toString('latin1')}`);
      }
    }
  });

  test('a redacted history redacted again finds nothing new, and issues none of its tokens again', () => {
    const once = redactFile(
      '{"a":"ana@example.com"}\n{"db":"postgres://admin:s3cretPass99@db.example.com/app"}\n' +
        '{"m":"Hola Marta, soy Jordi Puig Serra; vivo en Calle Mayor 12, 3º B, 28013 Madrid."}\n',
    );
    assert.equal(once.masked, 5);
    const file = path.join(dir, `h${n}.jsonl`);
    const again = sanitizeFile(
      { file, mode: 'in-place', tier: 'balanced', countries: null, format: 'jsonl' },
      { cancelled: () => false },
    );
    assert.equal(again.masked, 0);
    assert.deepEqual(readFileSync(file), once.bytes);
    // A new value before a line holding ⟦EMAIL_1⟧ gets a token of its own.
    const grown = redactFile(`{"new":"bob@example.org"}\n${once.text}`);
    assert.equal(grown.text, `{"new":"⟦EMAIL_2⟧"}\n${once.text}`);
  });

  test('a history larger than what may be read at once is streamed; one that cannot be is said too large', () => {
    const line = (i) => JSON.stringify({ i, text: `note ${i} to user${i}@example.com` });
    const lines = Array.from({ length: 200 }, (_, i) => line(i));
    const r = redactFile(`${lines.join('\n')}\n`, { limits: { chunk: 1024, maxLine: 4096 } });
    assert.equal(r.masked, 200);
    assert.deepEqual(r.text.split('\n').slice(0, 2), [
      '{"i":0,"text":"note 0 to ⟦EMAIL_1⟧"}',
      '{"i":1,"text":"note 1 to ⟦EMAIL_2⟧"}',
    ]);
    const long = `${line(0)}\n${JSON.stringify({ text: `x${' '.repeat(5000)} ana@example.com` })}\n`;
    const refused = redactFile(long, { limits: { chunk: 1024, maxLine: 4096 } });
    assert.deepEqual([refused.masked, refused.skipped], [0, 'too large to redact (a line of more than 4096 bytes)']);
    assert.equal(refused.text, long);
    const doc = redactFile('{"a":"ana@example.com"}', { format: 'json', limits: { maxDocument: 10 } });
    assert.deepEqual(
      [doc.skipped, doc.text],
      ['too large to redact (a JSON document of more than 10 bytes)', '{"a":"ana@example.com"}'],
    );
  });

  test('temporary files of a redaction cut short are removed at the next start, and nothing else', async () => {
    const data = tmp('redact-journal');
    const tool = tmp('redact-tool');
    const temp = path.join(tool, `.s.jsonl${TEMP_MARK}0a1b2c3d`);
    const history = path.join(tool, 's.jsonl');
    for (const f of [temp, history]) writeFileSync(f, 'x');
    const dead = spawn(process.execPath, ['-e', '0']);
    await new Promise((resolve) => dead.on('exit', resolve));
    writeFileSync(journalOf(data, dead.pid), `${temp}\n${history}\n`);
    writeFileSync(journalOf(data, process.ppid), `${history}\n`); // a live process: its redaction may be under way
    const logs = [];
    await clearRedactionLeftovers(data, { log: (l) => logs.push(l) });
    assert.equal(existsSync(temp), false);
    assert.equal(existsSync(history), true);
    assert.deepEqual(readdirSync(data), [path.basename(journalOf(data, process.ppid))]);
    assert.deepEqual(logs, ['removed 1 temporary files of history redactions that did not finish']);
  });
});
