// A made-up home folder for the audit benchmark: AI-tool histories (Claude Code, Codex, Gemini,
// Aider), shell histories and credential files, about 1 GB by default, the same bytes for the
// same seed. Credentials of many kinds are planted in them, each on its own line, and ten times
// as many lookalikes (strings with a credential's look that are none), also each on a line of
// their own, so that findings can be told apart by file and line.
//
// Usage: node bench/audit/home.mjs [--size MB] [--seed N] [--out DIR]
//   writes DIR/home (a temporary folder when DIR is not given) and DIR/manifest.json:
//   { planted: [{ src, line, type, tier }], lookalikes: [{ src, line, lines, kind }] }, src as
//   the audit reports it (~/…), `tier` the least depth that must find it.

import { closeSync, mkdirSync, mkdtempSync, openSync, writeFileSync, writeSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { credentialKit } from '../../test/fixtures/audit-home.js';

const MB = 1 << 20;

// sfc32: small, fast and good enough to make test data; the same seed gives the same home.
export function seeded(seed) {
  let a = 0x9e3779b9;
  let b = 0x243f6a88;
  let c = 0xb7e15162;
  let d = seed >>> 0;
  const next = () => {
    a >>>= 0;
    b >>>= 0;
    c >>>= 0;
    d >>>= 0;
    const t = (((a + b) | 0) + d) | 0;
    d = (d + 1) | 0;
    a = b ^ (b >>> 9);
    b = (c + (c << 3)) | 0;
    c = (c << 21) | (c >>> 11);
    c = (c + t) | 0;
    return (t >>> 0) / 4294967296;
  };
  for (let i = 0; i < 16; i++) next();
  const bytes = (n) => {
    const out = Buffer.allocUnsafe(n);
    for (let i = 0; i < n; i += 4) {
      const v = next() * 4294967296;
      out[i] = v & 255;
      if (i + 1 < n) out[i + 1] = (v >>> 8) & 255;
      if (i + 2 < n) out[i + 2] = (v >>> 16) & 255;
      if (i + 3 < n) out[i + 3] = v >>> 24;
    }
    return out;
  };
  const int = (n) => Math.floor(next() * n);
  const one = (list) => list[int(list.length)];
  return { next, bytes, int, one, chance: (p) => next() < p };
}

const WORDS = (
  'the a to of and in is it that for on with as this be are was by we you can not but or from at ' +
  'have if will should would could function file test build run error value config update change ' +
  'check output input server client request response module package import export class method ' +
  'return type string number list array object default option setting user data cache query ' +
  'index route handler component state props render hook effect async await promise callback ' +
  'database table column migration schema model field record session token key secret password ' +
  'deploy release branch commit merge review issue fix bug feature refactor performance memory ' +
  'thread worker queue retry timeout log debug trace warning message event stream buffer parse'
).split(' ');
const FOREIGN = [
  '¿Puedes revisar la configuración del servidor? Creo que falla la conexión.',
  'Die Größe der Datei ist zu groß, bitte prüfe die Einstellungen für den Import.',
  'Le déploiement a échoué à cause d’une dépendance manquante, désolé.',
  'Não consegui reproduzir o erro na função de autenticação.',
  '设置已更新，请重新运行测试。',
  'テストはすべて成功しました 🎉',
  'Готово: миграция базы данных прошла без ошибок.',
  'Done ✅ — the build is green again 🚀',
];
const NAMES = ['alice', 'bob', 'dev', 'maria', 'kenji', 'olu', 'priya', 'sam'];
const PROJECTS = ['webapp', 'api-gateway', 'billing', 'ml-pipeline', 'infra', 'mobile', 'docs-site', 'cli'];
const TOOLS_OUT = ['Bash', 'Read', 'Edit', 'Grep', 'Write'];
const BASE58 = '123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz';
const ALNUM = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';

// Environment names a credential of each kind is usually given.
const ENV_NAMES = {
  aws_access_key: 'AWS_ACCESS_KEY_ID',
  google_api_key: 'GOOGLE_API_KEY',
  github_token: 'GITHUB_TOKEN',
  github_fine_grained_pat: 'GH_TOKEN',
  gitlab_token: 'GITLAB_TOKEN',
  npm_token: 'NPM_TOKEN',
  pypi_token: 'TWINE_PASSWORD',
  anthropic_key: 'ANTHROPIC_API_KEY',
  openai_key: 'OPENAI_API_KEY',
  huggingface_token: 'HF_TOKEN',
  stripe_secret_key: 'STRIPE_SECRET_KEY',
  slack_token: 'SLACK_BOT_TOKEN',
  sendgrid_key: 'SENDGRID_API_KEY',
  groq_key: 'GROQ_API_KEY',
  vault_token: 'VAULT_TOKEN',
  databricks_token: 'DATABRICKS_TOKEN',
};

// The credential kinds planted in histories, and how often each (weights).
const PLANTED = [
  ['aws_pair', 3],
  ['aws_access_key', 1],
  ['github_token', 3],
  ['github_fine_grained_pat', 1],
  ['gitlab_token', 1],
  ['npm_token', 2],
  ['pypi_token', 1],
  ['openai_key', 3],
  ['anthropic_key', 3],
  ['google_api_key', 2],
  ['google_oauth_token', 1],
  ['stripe_secret_key', 2],
  ['stripe_webhook_secret', 1],
  ['slack_token', 2],
  ['slack_webhook', 1],
  ['discord_webhook', 1],
  ['telegram_bot_token', 1],
  ['sendgrid_key', 1],
  ['twilio_api_key', 1],
  ['huggingface_token', 2],
  ['groq_key', 1],
  ['xai_key', 1],
  ['databricks_token', 1],
  ['docker_hub_pat', 1],
  ['doppler_token', 1],
  ['linear_key', 1],
  ['vault_token', 2],
  ['jwt', 2],
  ['private_key', 2],
  ['connection_string', 3],
  ['credentialed_url', 1],
  ['url_credential', 1],
  ['generic_secret', 3],
  ['cohere_key', 1],
  ['mailchimp_key', 1],
  ['classified_secret', 1],
  ['high_entropy_secret', 1],
];
const PLANT_TABLE = PLANTED.flatMap(([type, n]) => Array(n).fill(type));

export function makeBenchHome({ dir, megabytes = 1024, seed = 1 } = {}) {
  const rng = seeded(seed);
  const kit = credentialKit(rng.bytes);
  const { MAKERS, CONTEXT, pick, alnum, hex, awsId, awsSecret } = kit;
  const home = path.join(dir, 'home');
  const planted = [];
  const lookalikes = [];
  const b58 = (n) => pick(BASE58, n);
  const uuid = () => `${hex(8)}-${hex(4)}-4${hex(3)}-${rng.one('89ab')}${hex(3)}-${hex(12)}`;
  const words = (n) => {
    let s = rng.one(WORDS);
    s = s[0].toUpperCase() + s.slice(1);
    for (let i = 1; i < n; i++) s += ` ${rng.one(WORDS)}`;
    return `${s}.`;
  };
  const camel = (n = 2 + rng.int(3)) => {
    let s = rng.one(WORDS);
    for (let i = 1; i < n; i++) {
      const w = rng.one(WORDS);
      s += w[0].toUpperCase() + w.slice(1);
    }
    return s;
  };
  const prose = () => {
    const parts = [];
    for (let i = 1 + rng.int(4); i > 0; i--) parts.push(words(6 + rng.int(14)));
    if (rng.chance(0.06)) parts.push(rng.one(FOREIGN));
    return parts.join(' ');
  };

  // What tools print, as an assistant's history keeps it.
  const code = () => {
    const lines = [];
    for (let i = 2 + rng.int(10); i > 0; i--) {
      const k = rng.int(5);
      if (k === 0) lines.push(`const ${camel()} = await ${camel()}(${camel(1)}, { ${camel(1)}: ${rng.int(500)} });`);
      else if (k === 1) lines.push(`  if (!${camel()}) throw new Error("${words(4)}");`);
      else if (k === 2) lines.push(`export function ${camel()}(${camel(1)}, ${camel(1)} = {}) {`);
      else if (k === 3) lines.push(`    ${camel(1)}.${camel()} = ${camel(1)}?.${camel()} ?? null;`);
      else lines.push(`import { ${camel()}, ${camel()} } from './${camel(1)}/${camel(2)}.js';`);
    }
    return lines.join('\n');
  };
  const gitLog = () => {
    const out = [];
    for (let i = 1 + rng.int(4); i > 0; i--)
      out.push(
        `commit ${hex(40)}\nAuthor: ${rng.one(NAMES)} <${rng.one(NAMES)}@example.com>\nDate:   Tue Mar ${1 + rng.int(28)} 10:${10 + rng.int(49)}:00 2025 +0100\n\n    ${words(6)}`,
      );
    return out.join('\n\n');
  };
  const lockfile = () => {
    const out = [];
    for (let i = 1 + rng.int(4); i > 0; i--) {
      const pkg = camel(1).toLowerCase() + (rng.chance(0.5) ? `-${rng.one(WORDS)}` : '');
      const v = `${rng.int(9)}.${rng.int(20)}.${rng.int(30)}`;
      out.push(
        `    "node_modules/${pkg}": {\n      "version": "${v}",\n      "resolved": "https://registry.npmjs.org/${pkg}/-/${pkg}-${v}.tgz",\n      "integrity": "sha512-${rng.bytes(64).toString('base64')}",\n      "license": "MIT"\n    },`,
      );
    }
    return out.join('\n');
  };
  const stack = () =>
    `${rng.one(['TypeError', 'Error', 'RangeError'])}: ${words(5)}\n` +
    Array.from(
      { length: 3 + rng.int(6) },
      () =>
        `    at ${camel()} (/home/${rng.one(NAMES)}/${rng.one(PROJECTS)}/src/${camel(1)}.js:${1 + rng.int(400)}:${1 + rng.int(60)})`,
    ).join('\n');
  const listing = () =>
    Array.from(
      { length: 3 + rng.int(10) },
      () =>
        `-rw-r--r-- 1 ${rng.one(NAMES)} staff ${rng.int(90000)} Mar ${1 + rng.int(28)} 12:0${rng.int(9)} ${camel(1)}.${rng.one(['js', 'ts', 'py', 'json', 'md'])}`,
    ).join('\n');
  const apiReply = () =>
    JSON.stringify(
      {
        id: uuid(),
        object: rng.one(['list', 'item', 'event']),
        created_at: `2025-0${1 + rng.int(9)}-1${rng.int(9)}T10:00:00Z`,
        etag: `W/"${hex(32)}"`,
        data: Array.from({ length: 1 + rng.int(3) }, () => ({ id: uuid(), name: camel(), count: rng.int(1000) })),
      },
      null,
      2,
    );
  const docker = () =>
    Array.from(
      { length: 2 + rng.int(4) },
      () =>
        `${rng.one(PROJECTS)}/${camel(1).toLowerCase()}   latest   ${hex(12)}   ${1 + rng.int(9)} days ago   ${rng.int(900)}MB\nDigest: sha256:${hex(64)}`,
    ).join('\n');
  const tests = () =>
    Array.from(
      { length: 3 + rng.int(8) },
      () => `  ${rng.chance(0.9) ? '✓' : '✗'} ${words(5 + rng.int(5))} (${rng.int(400)} ms)`,
    ).join('\n');
  const TOOL_OUTPUT = [code, gitLog, lockfile, stack, listing, apiReply, docker, tests];
  const toolOutput = () => rng.one(TOOL_OUTPUT)();
  const command = () =>
    rng.one([
      () => `npm run ${rng.one(['test', 'build', 'lint'])} -- --filter ${camel(1)}`,
      () => `git log --oneline -n ${1 + rng.int(20)}`,
      () => `grep -rn "${camel()}" src/`,
      () => `cat src/${camel(1)}/${camel()}.ts`,
      () => `docker compose logs ${rng.one(PROJECTS)} --tail ${rng.int(200)}`,
      () => `pytest tests/test_${camel(1).toLowerCase()}.py -k ${camel(1)}`,
      () => `ls -la ~/${rng.one(PROJECTS)}/src`,
      () => `kubectl get pods -n ${rng.one(PROJECTS)}`,
      () => `cd ~/${rng.one(PROJECTS)} && make ${rng.one(['build', 'test', 'deploy'])}`,
    ])();

  // A planted credential of `type`, written as people paste it. Returns the message text and
  // what must be reported in it, [type, value] (two for an access key pair).
  const credential = (type) => {
    if (type === 'aws_pair') {
      const id = awsId();
      const secret = awsSecret();
      const text = rng.one([
        () => `aws_access_key_id = ${id}\naws_secret_access_key = ${secret}`,
        () => `Access key ID,Secret access key\n${id},${secret}`,
        () => `here are the deploy creds: ${id} / ${secret}`,
        () => `export AWS_ACCESS_KEY_ID=${id}\nexport AWS_SECRET_ACCESS_KEY=${secret}`,
        () => `{"AccessKeyId": "${id}", "SecretAccessKey": "${secret}"}`,
      ])();
      return {
        text,
        found: [
          ['aws_access_key', id],
          ['aws_access_key', secret],
        ],
      };
    }
    if (type === 'classified_secret') {
      const v = rng.chance(0.5) ? pick(ALNUM, 32) : pick('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz', 32);
      return { text: `the signing key ${v} goes into the new deployment`, found: [[type, v]], tier: 'balanced' };
    }
    if (type === 'high_entropy_secret') {
      const v = `${pick(ALNUM, 20)}${rng.int(10)}${pick(ALNUM, 19)}`;
      return { text: `ran the importer with ${v} yesterday, worked`, found: [[type, v]], tier: 'balanced' };
    }
    if (CONTEXT[type]) {
      const { text, value } = CONTEXT[type]();
      return { text, found: [[type, value]] };
    }
    const raw = MAKERS[type]();
    const v = type.endsWith('webhook') ? `https://${raw}` : raw;
    if (type === 'private_key' || type.endsWith('webhook') || type === 'mailchimp_key')
      return {
        text: rng.chance(0.5) ? `here is the key:\n${v}` : `curl -X POST ${v} -d @payload.json`,
        found: [[type, v]],
      };
    const env = ENV_NAMES[type] ?? 'API_TOKEN';
    const text = rng.one([
      () => `here is my ${type.replace(/_/g, ' ')}: ${v} can you check why it fails?`,
      () => `export ${env}=${v}`,
      () => `${env}="${v}"`,
      () => `const client = new Client({ apiKey: "${v}", timeout: 30 });`,
      () => `curl -H "Authorization: Bearer ${v}" https://api.${rng.one(PROJECTS)}.dev/v1/items`,
      () => `{"token": "${v}", "expires": null}`,
    ])();
    return { text, found: [[type, v]] };
  };

  // Strings with a credential's look that are none, each with the kind of thing it is.
  const LOOKALIKES = [
    ['publishable key', () => `STRIPE_PUBLISHABLE_KEY=pk_live_${alnum(24 + rng.int(76))}`],
    ['publishable key', () => `const stripe = Stripe("pk_test_${alnum(24 + rng.int(76))}");`],
    ['publishable key', () => `{"publishableKey": "pk_live_${alnum(99)}"}`],
    [
      'documentation example',
      () =>
        `${rng.one(['AWS_SECRET_ACCESS_KEY', 'MINIO_SECRET_KEY', 'S3_SECRET', 'secretKey', 'password', 'SECRET'])}=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY`,
    ],
    [
      'documentation example',
      () =>
        'aws_access_key_id = AKIAIOSFODNN7EXAMPLE\naws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY',
    ],
    ['documentation example', () => `{"secretAccessKey": "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"}`],
    ['bad checksum', () => `export GITHUB_TOKEN=ghp_${alnum(30)}${alnum(6)}`],
    ['bad checksum', () => `//registry.npmjs.org/:_authToken=npm_${alnum(36)}`],
    ['placeholder', () => `export OPENAI_API_KEY=\${OPENAI_API_KEY}`],
    ['placeholder', () => `API_KEY=<your-api-key>`],
    ['placeholder', () => `"token": "your-token-here"`],
    ['placeholder', () => `ghp_${'x'.repeat(36)}`],
    ['placeholder', () => `password: ********`],
    ['placeholder', () => `SECRET_KEY=changeme`],
    ['placeholder', () => `https://hooks.slack.com/services/T00000000/B00000000/${'X'.repeat(24)}`],
    ['placeholder', () => `postgres://user:password@localhost:5432/${rng.one(PROJECTS)}`],
    ['placeholder', () => `mysql://root:\${DB_PASSWORD}@db:3306/app`],
    ['commit', () => `fixed in ${hex(40)}`],
    ['commit', () => `git checkout ${hex(40)}`],
    ['commit', () => `"sha": "${hex(40)}"`],
    ['digest', () => `docker pull ${rng.one(PROJECTS)}@sha256:${hex(64)}`],
    ['digest', () => `"integrity": "sha512-${rng.bytes(64).toString('base64')}"`],
    ['digest', () => `checksum ${hex(64)}  ${camel(1)}.tar.gz`],
    ['uuid', () => `"requestId": "${uuid()}"`],
    ['uuid', () => `api_key_id: ${uuid()}`],
    ['id', () => `x-request-id: ${alnum(32)}`],
    ['id', () => `"trace_id": "${hex(32)}"`],
    ['id', () => `"requestId": "req_011C${b58(18)}"`],
    ['id', () => `"tool_use_id": "toolu_01${b58(22)}"`],
    ['identifier', () => `const authTokenRefreshHandler = create${camel(3)}SessionCookieManager();`],
    ['identifier', () => `the secret handler is ${camel(4)}Provider`],
    ['identifier', () => `session key: getUserAccountSettingsFromServerCacheWithRetry`],
    ['identifier', () => `auth: XMLHttpRequestEventTargetPrototype`],
    ['identifier', () => `token = AbstractSingletonProxyFactoryBean.${camel(2)}`],
    ['identifier', () => `API_KEY_ENV_NAME = "${camel(2).toUpperCase()}_API_KEY"`],
    ['path', () => `/usr/lib/x86_64-linux-gnu/lib${camel(1).toLowerCase()}.so.3`],
    ['path', () => `see src/components/${camel(3)}/${camel(3)}.test.tsx:${rng.int(400)}`],
    ['url', () => `https://github.com/${rng.one(NAMES)}/${rng.one(PROJECTS)}/blob/${hex(40)}/src/index.ts`],
    ['url', () => `https://example.com/search?q=${camel(1)}&page=${rng.int(9)}&sort=desc`],
    ['media', () => `data:image/png;base64,${rng.bytes(900).toString('base64')}`],
    [
      'version',
      () => `version ${rng.int(9)}.${rng.int(20)}.${rng.int(9)}-beta.${rng.int(9)}+build.2025010${rng.int(9)}`,
    ],
    [
      'public key',
      () => `ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI${rng.bytes(32).toString('base64')} ${rng.one(NAMES)}@laptop`,
    ],
    [
      'public key',
      () =>
        `-----BEGIN PUBLIC KEY-----\n${rng.bytes(48).toString('base64')}\n${rng.bytes(48).toString('base64')}\n-----END PUBLIC KEY-----`,
    ],
    [
      'certificate',
      () =>
        `-----BEGIN CERTIFICATE-----\n${rng.bytes(48).toString('base64')}\n${rng.bytes(48).toString('base64')}\n-----END CERTIFICATE-----`,
    ],
    ['not a jwt', () => `eyJhbGciOiJIUzI1NiJ9xx.eyJzdWIiOiIxMjM0NTY3ODkwIn0xx.${camel(3)}`],
    ['hash file', () => `dist/assets/index-${hex(8)}.js   ${rng.int(900)}.${rng.int(99)} kB`],
    ['counts', () => `tokens used: ${rng.int(90000)}, secret rotation every ${rng.int(90)} days`],
  ];
  const lookalike = () => {
    const [kind, make] = rng.one(LOOKALIKES);
    return { kind, text: make() };
  };

  // Places credentials and lookalikes along the bytes written: one credential every ~2.4 MB
  // and one lookalike every ~220 KB, wherever the writer is.
  const PLANT_EVERY = 2.4 * MB;
  const LOOK_EVERY = 220 * 1024;
  let written = 0;
  let nextPlant = PLANT_EVERY / 3;
  let nextLook = LOOK_EVERY / 3;
  const due = () => {
    if (written >= nextPlant) {
      nextPlant += PLANT_EVERY * (0.5 + rng.next());
      return 'plant';
    }
    if (written >= nextLook) {
      nextLook += LOOK_EVERY * (0.5 + rng.next());
      return 'look';
    }
    return null;
  };

  // Writes one file line by line: `line(special)` gives the next line's text for a planted
  // credential ({ text, found }), a lookalike ({ kind, text }) or filler (null). A value is
  // placed on the line where it starts (a text that keeps its line breaks spans several).
  const writeFile = (rel, bytes, line, { head = '', tail = '' } = {}) => {
    const full = path.join(home, rel);
    mkdirSync(path.dirname(full), { recursive: true });
    const fd = openSync(full, 'w', 0o600);
    const src = `~/${rel}`;
    let chunk = [];
    let size = 0;
    let lineNo = head ? head.split('\n').length - 1 : 0;
    if (head) writeSync(fd, head);
    const flush = () => {
      if (chunk.length) writeSync(fd, chunk.join(''));
      chunk = [];
    };
    while (size < bytes) {
      const kind = due();
      let text;
      const linesBefore = (at) => text.slice(0, Math.max(0, at)).split('\n').length - 1;
      if (kind === 'plant') {
        const c = credential(rng.one(PLANT_TABLE));
        text = line(c);
        for (const [type, value] of c.found)
          planted.push({
            src,
            line: lineNo + 1 + linesBefore(text.indexOf(value.slice(0, 16))),
            type,
            tier: c.tier ?? 'fast',
          });
      } else if (kind === 'look') {
        const l = lookalike();
        text = line(l);
        lookalikes.push({ src, line: lineNo + 1, lines: text.split('\n').length, kind: l.kind });
      } else text = line(null);
      const l = `${text}\n`;
      lineNo += l.split('\n').length - 1;
      chunk.push(l);
      size += l.length;
      written += l.length;
      if (chunk.length >= 512) flush();
    }
    flush();
    if (tail) writeSync(fd, tail);
    closeSync(fd);
  };

  // Claude Code: one JSON record per line, message and tool records, tool output kept twice.
  const claudeLine = (session, cwd) => (special) => {
    const base = {
      parentUuid: uuid(),
      isSidechain: false,
      userType: 'external',
      cwd,
      sessionId: session,
      version: '1.0.98',
      gitBranch: 'main',
    };
    const stamp = {
      uuid: uuid(),
      timestamp: `2025-0${1 + rng.int(9)}-1${rng.int(9)}T1${rng.int(9)}:2${rng.int(9)}:00.000Z`,
    };
    const k = special ? rng.int(3) : rng.int(4);
    if (k === 0)
      return JSON.stringify({
        ...base,
        type: 'user',
        message: { role: 'user', content: special?.text ?? prose() },
        ...stamp,
      });
    if (k === 1) {
      const id = `toolu_01${b58(22)}`;
      const out = special?.text ?? toolOutput();
      return JSON.stringify({
        ...base,
        type: 'user',
        message: { role: 'user', content: [{ tool_use_id: id, type: 'tool_result', content: out, is_error: false }] },
        ...stamp,
        toolUseResult: { stdout: out, stderr: '', interrupted: false },
      });
    }
    const content =
      k === 3
        ? [
            {
              type: 'tool_use',
              id: `toolu_01${b58(22)}`,
              name: rng.one(TOOLS_OUT),
              input: { command: command(), description: words(4) },
            },
          ]
        : [{ type: 'text', text: special?.text ?? `${prose()}\n\n\`\`\`js\n${code()}\n\`\`\`` }];
    return JSON.stringify({
      ...base,
      type: 'assistant',
      message: {
        id: `msg_01${b58(22)}`,
        type: 'message',
        role: 'assistant',
        model: 'claude-sonnet-4-20250514',
        content,
        stop_reason: null,
        usage: { input_tokens: rng.int(90), cache_read_input_tokens: rng.int(90000), output_tokens: rng.int(900) },
      },
      requestId: `req_011C${b58(18)}`,
      ...stamp,
    });
  };

  // Codex: response items; the shell's arguments and output are JSON inside a JSON string.
  const codexLine = () => (special) => {
    const timestamp = `2025-0${1 + rng.int(9)}-1${rng.int(9)}T10:00:00.000Z`;
    const k = special ? rng.int(3) : rng.int(3);
    let payload;
    if (k === 0)
      payload = {
        type: 'message',
        role: rng.one(['user', 'assistant']),
        content: [{ type: 'input_text', text: special?.text ?? prose() }],
      };
    else if (k === 1)
      payload = {
        type: 'function_call',
        name: 'shell',
        arguments: JSON.stringify({
          command: ['bash', '-lc', special?.text ?? command()],
          workdir: `/home/dev/${rng.one(PROJECTS)}`,
        }),
        call_id: `call_${alnum(24)}`,
      };
    else
      payload = {
        type: 'function_call_output',
        call_id: `call_${alnum(24)}`,
        output: JSON.stringify({
          output: special?.text ?? toolOutput(),
          metadata: { exit_code: 0, duration_seconds: rng.next() },
        }),
      };
    return JSON.stringify({ timestamp, type: 'response_item', payload });
  };

  // Gemini CLI: one JSON document, a list of messages, one message per line.
  const geminiLine = () => {
    let first = true;
    return (special) => {
      const rec = JSON.stringify({
        id: uuid(),
        type: rng.one(['user', 'gemini']),
        content: special?.text ?? (rng.chance(0.5) ? prose() : toolOutput()),
      });
      const out = `${first ? '' : ','}${rec}`;
      first = false;
      return out;
    };
  };

  // Aider and shells: plain lines; a multi-line value keeps its lines.
  const aiderLine = (special) =>
    special
      ? `> ${special.text}`
      : rng.chance(0.3)
        ? `#### ${prose()}`
        : rng.chance(0.5)
          ? prose()
          : `\`\`\`\n${code()}\n\`\`\``;
  const bashLine = (special) => (special ? special.text : command());
  const zshLine = (special) => `: ${1700000000 + rng.int(9e7)}:0;${special ? special.text : command()}`;

  // File sizes: mostly small sessions, some large ones.
  const sizes = (total) => {
    const out = [];
    let left = total;
    while (left > 0) {
      const r = rng.next();
      const size = Math.min(
        left,
        r < 0.7 ? (0.2 + rng.next() * 4) * MB : r < 0.95 ? (4 + rng.next() * 28) * MB : (32 + rng.next() * 128) * MB,
      );
      out.push(size);
      left -= size;
    }
    return out;
  };

  const budget = megabytes * MB;
  for (const size of sizes(budget * 0.66)) {
    const proj = rng.one(PROJECTS);
    const session = uuid();
    writeFile(`.claude/projects/-home-dev-${proj}/${session}.jsonl`, size, claudeLine(session, `/home/dev/${proj}`));
  }
  writeFile('.claude/history.jsonl', budget * 0.01, (special) =>
    JSON.stringify({
      display: special?.text ?? prose(),
      pastedContents: {},
      timestamp: 1.7e12 + rng.int(9e9),
      project: `/home/dev/${rng.one(PROJECTS)}`,
    }),
  );
  for (const size of sizes(budget * 0.15))
    writeFile(`.codex/sessions/2025/0${1 + rng.int(9)}/1${rng.int(9)}/rollout-${uuid()}.jsonl`, size, codexLine());
  for (const size of sizes(budget * 0.05))
    writeFile(`.gemini/tmp/${hex(64)}/chats/session-${uuid()}.json`, size, geminiLine(), { head: '[\n', tail: ']\n' });
  writeFile('.aider.chat.history.md', budget * 0.03, aiderLine, { head: '# aider chat started\n' });
  writeFile('.bash_history', budget * 0.06, bashLine);
  writeFile('.zsh_history', budget * 0.03, zshLine);
  writeFile('.python_history', budget * 0.01, (special) => (special ? special.text : `${camel()}(${rng.int(99)})`));

  // Credential files, each with what it is made to hold.
  const configs = [];
  const config = (rel, lines) => {
    const full = path.join(home, rel);
    mkdirSync(path.dirname(full), { recursive: true });
    const text = [];
    for (const [content, types, kind] of lines) {
      const line = text.length + 1;
      if (types) for (const type of types) planted.push({ src: `~/${rel}`, line, type, tier: 'fast' });
      if (kind) lookalikes.push({ src: `~/${rel}`, line, lines: 1, kind });
      text.push(content);
    }
    writeFileSync(full, `${text.join('\n')}\n`, { mode: 0o600 });
    configs.push(rel);
  };
  const id = awsId();
  config('.aws/credentials', [
    ['[default]'],
    [`aws_access_key_id = ${id}`, ['aws_access_key']],
    [`aws_secret_access_key = ${awsSecret()}`, ['aws_access_key']],
    ['[docs]'],
    ['aws_access_key_id = AKIAIOSFODNN7EXAMPLE', null, 'documentation example'],
    ['aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY', null, 'documentation example'],
  ]);
  config('.aws/config', [['[default]'], ['region = eu-west-1'], ['output = json']]);
  config('.npmrc', [[`//registry.npmjs.org/:_authToken=${MAKERS.npm_token()}`, ['npm_token']]]);
  config('.git-credentials', [[`https://${rng.one(NAMES)}:${MAKERS.github_token()}@github.com`, ['github_token']]]);
  config('.vault-token', [[MAKERS.vault_token(), ['vault_token']]]);
  config('.config/gh/hosts.yml', [
    ['github.com:'],
    [`    oauth_token: ${MAKERS.github_token().replace('ghp_', 'gho_')}`, ['github_token']],
    ['    git_protocol: https'],
  ]);
  config('.kube/config', [
    ['apiVersion: v1'],
    ['users:'],
    ['- name: dev'],
    ['  user:'],
    [`    token: ${MAKERS.jwt()}`, ['jwt']],
  ]);
  config('.pypirc', [['[pypi]'], ['username = __token__'], [`password = ${MAKERS.pypi_token()}`, ['pypi_token']]]);
  const netrc = `N3trc${alnum(10)}`;
  config('.netrc', [[`machine api.example.com login me password ${netrc}`, ['generic_secret']]]);
  config('.env', [
    [`OPENAI_API_KEY=${MAKERS.openai_key()}`, ['openai_key']],
    [`DATABASE_URL=postgres://app:Pg${alnum(14)}9@db.internal:5432/app`, ['connection_string']],
    [`STRIPE_PUBLISHABLE_KEY=pk_live_${alnum(32)}`, null, 'publishable key'],
    ['DEBUG=true'],
  ]);
  config('.env.example', [
    ['OPENAI_API_KEY=sk-your-key-here', null, 'placeholder'],
    ['AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY', null, 'documentation example'],
    ['DATABASE_URL=postgres://user:password@localhost:5432/app', null, 'placeholder'],
  ]);
  return { home, planted, lookalikes, bytes: written };
}

if (process.argv[1] === new URL(import.meta.url).pathname) {
  const arg = (name, fallback) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : fallback;
  };
  const dir = arg('--out', null) ?? mkdtempSync(path.join(os.tmpdir(), 'oskra-audit-home-'));
  mkdirSync(dir, { recursive: true });
  const t0 = performance.now();
  const made = makeBenchHome({ dir, megabytes: Number(arg('--size', 1024)), seed: Number(arg('--seed', 1)) });
  writeFileSync(
    path.join(dir, 'manifest.json'),
    JSON.stringify({ planted: made.planted, lookalikes: made.lookalikes }),
  );
  const kinds = new Set(made.planted.map((p) => p.type));
  console.log(
    `${made.home}: ${(made.bytes / MB).toFixed(0)} MB in ${((performance.now() - t0) / 1000).toFixed(1)} s, ${made.planted.length} planted credentials of ${kinds.size} kinds, ${made.lookalikes.length} lookalikes`,
  );
}
