// Token numbers: a number of a type names one value in the whole installation, across mappings,
// restarts, Forget and crashes, so that an old text never meets a new mapping's values.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import fc from 'fast-check';
import { Mapping } from '../src/mappings/mapping.js';
import { AHEAD, NUMBERS_FILE, TokenNumbers } from '../src/mappings/numbers.js';
import { MappingRegistry } from '../src/mappings/registry.js';
import { maskText } from '../src/masking/mask.js';
import { parsePolicy } from '../src/masking/policy.js';
import { SERVER, call, fakeEngine, fakeDetect, startBuilt, stopBuilt } from './helpers.js';

const dir = mkdtempSync(join(tmpdir(), 'oskra-numbers-'));
const children = new Set();
after(() => {
  for (const child of children) child.kill('SIGKILL');
  rmSync(dir, { recursive: true, force: true });
});

let n = 0;
const fresh = () => join(dir, `d${++n}`, NUMBERS_FILE);
const onDisk = (path) => JSON.parse(readFileSync(path, 'utf8'));
const RULES = { isCredential: fakeEngine.isCredential, personPseudo: false, linkage: false };
const mask = (mapping, text) =>
  maskText({
    text,
    found: fakeDetect(text),
    mapping,
    policy: parsePolicy(null),
    surrogates: fakeEngine.surrogates,
    rules: RULES,
  }).text;
const tokensIn = (text) => text.match(/⟦[A-Z_]+_[0-9]+⟧/g) ?? [];

describe('token numbers', () => {
  test('run on across mappings, past what a mapping read back holds, and are saved before use', () => {
    const path = fresh();
    const numbers = new TokenNumbers(path);
    numbers.load();
    const reg = new MappingRegistry({ numbers });
    const a = reg.create();
    assert.equal(mask(a, 'a@x.org b@x.org a@x.org'), '⟦EMAIL_1⟧ ⟦EMAIL_2⟧ ⟦EMAIL_1⟧');
    assert.deepEqual(onDisk(path), { version: 1, used: { EMAIL: 2 + AHEAD } }, 'distinct values, and some ahead');
    assert.equal(mask(reg.create(), 'c@x.org +34 612 345 678'), '⟦EMAIL_3⟧ ⟦PHONE_1⟧');
    // A mapping from elsewhere (a store older than the file, or handed over) raises them, and
    // numbers on with the rest once it masks again, however it came in.
    const old = Mapping.fromSnapshot({ id: 'old', createdAt: 0, usedAt: 0, counters: { EMAIL: 40 }, entries: [] });
    reg.mappings.set(old.id, old);
    assert.equal(mask(reg.acquire(old.id), 'old@x.org'), '⟦EMAIL_41⟧');
    assert.equal(mask(reg.create(), 'd@x.org'), '⟦EMAIL_42⟧');
    assert.equal(statSync(path).mode & 0o777, 0o600);
    assert.ok(!readFileSync(path, 'utf8').includes('x.org'), 'no value in the file');

    // A new process of the same installation numbers on past what the file holds.
    const { used } = onDisk(path);
    const next = new TokenNumbers(path);
    next.load();
    assert.equal(
      mask(new Mapping('m', 0, next), 'e@x.org +34 612 345 679'),
      `⟦EMAIL_${used.EMAIL + 1}⟧ ⟦PHONE_${used.PHONE + 1}⟧`,
    );
  });

  test('masks deciding at once never take a number past what the file holds, nor one twice', () => {
    // Masks promise what they may need, take some of it in any order among each other, and end.
    const step = fc.record({ mask: fc.integer({ min: 0, max: 3 }), act: fc.constantFrom('promise', 'take', 'end') });
    fc.assert(
      fc.property(fc.array(step, { maxLength: 60 }), fc.integer({ min: 1, max: 80 }), (steps, size) => {
        const path = fresh();
        const numbers = new TokenNumbers(path);
        const grants = new Map();
        const taken = [];
        for (const { mask, act } of steps) {
          if (act === 'promise' && !grants.has(mask)) grants.set(mask, numbers.promise(new Map([['EMAIL', size]])));
          else if (act === 'take' && grants.has(mask)) {
            if ((grants.get(mask).get('EMAIL') ?? 0) === 0) continue; // a mask takes no more than it was promised
            taken.push(numbers.take('EMAIL', grants.get(mask)));
            assert.ok(taken.at(-1) <= onDisk(path).used.EMAIL, 'saved before it is given');
          } else if (act === 'end' && grants.has(mask)) {
            numbers.settle(grants.get(mask));
            grants.delete(mask);
          }
        }
        assert.equal(new Set(taken).size, taken.length);
        assert.deepEqual(
          taken,
          [...taken].sort((a, b) => a - b),
        );
      }),
      { seed: 3636, numRuns: 60 },
    );
    // Saved ahead: a mask that needs no more than the file holds writes nothing.
    const path = fresh();
    const numbers = new TokenNumbers(path);
    numbers.settle(numbers.promise(new Map([['EMAIL', 1]])));
    const before = readFileSync(path, 'utf8');
    writeFileSync(path, before.replace('"EMAIL"', '"EMAIL" ')); // marks the file: a save would rewrite it
    numbers.settle(numbers.promise(new Map([['EMAIL', AHEAD]])));
    assert.notEqual(readFileSync(path, 'utf8'), before, 'not written again');
    numbers.promise(new Map([['EMAIL', AHEAD + 2]]));
    assert.equal(onDisk(path).used.EMAIL, AHEAD + 2 + AHEAD, 'more than the file holds is saved first');
  });

  test('a token shape the mapping keeps from issuing is passed over within what was promised', () => {
    const path = fresh();
    const numbers = new TokenNumbers(path);
    const m = new Mapping('m', 0, numbers);
    assert.equal(mask(m, 'Pasted ⟦EMAIL_1⟧ and EMAIL_2, then a@x.org'), 'Pasted ⟦EMAIL_1⟧ and EMAIL_2, then ⟦EMAIL_3⟧');
    assert.equal(onDisk(path).used.EMAIL, 3 + AHEAD, 'one value, and the two shapes ahead of it');
  });

  test('two services of one data folder save the higher numbers of both', () => {
    const path = fresh();
    const one = new TokenNumbers(path);
    const two = new TokenNumbers(path);
    one.promise(new Map([['EMAIL', 7]]));
    two.promise(new Map([['PHONE', 2]]));
    assert.deepEqual(onDisk(path).used, { EMAIL: 7 + AHEAD, PHONE: 2 + AHEAD });
    assert.equal(two.take('EMAIL'), 7 + AHEAD + 1);
  });

  test('a damaged file is said and written anew; a folder that cannot be written refuses the mask', () => {
    const path = fresh();
    mkdirSync(join(path, '..'), { recursive: true });
    writeFileSync(path, '{"version":1,"used":{"EMAIL":"x"}}');
    const logs = [];
    const numbers = new TokenNumbers(path);
    numbers.load((l) => logs.push(l));
    assert.match(logs[0], /token numbers file is damaged/);
    numbers.promise(new Map([['EMAIL', 1]]));
    assert.deepEqual(onDisk(path).used, { EMAIL: 1 + AHEAD });

    const blocker = join(dir, 'a-file');
    writeFileSync(blocker, '');
    const blocked = new TokenNumbers(join(blocker, NUMBERS_FILE));
    const m = new Mapping('m', 0, blocked);
    const reg = new MappingRegistry({ numbers: blocked });
    assert.throws(() => mask(m, 'a@x.org'), {
      status: 500,
      message:
        'could not save the token numbers in the data folder (ENOTDIR: a file stands where the data folder should be), so nothing was masked; restoring still works',
    });
    assert.equal(m.size, 0, 'nothing was decided');
    assert.match(reg.problem(), /token numbers could not be saved \(ENOTDIR/);
  });

  test('a file that cannot be read refuses masks until it can be, rather than number from 1', () => {
    const path = fresh();
    mkdirSync(path, { recursive: true }); // read as a folder: EISDIR, as for a file it may not read
    const numbers = new TokenNumbers(path);
    const logs = [];
    numbers.load((l) => logs.push(l));
    assert.match(logs[0], /token numbers file could not be read \(EISDIR\)/);
    assert.throws(() => numbers.promise(new Map([['EMAIL', 1]])), /\(EISDIR\), so nothing was masked/);
    rmSync(path, { recursive: true });
    writeFileSync(path, '{"version":1,"used":{"EMAIL":9}}');
    numbers.promise(new Map([['EMAIL', 1]]));
    assert.equal(numbers.take('EMAIL'), 10);
  });
});

describe('through the service, as the application runs it', () => {
  before(() => assert.ok(existsSync(SERVER), 'build the service first (npm run build)'));

  const ITALIAN =
    'Gentile Signora Giulia Bianchi, le scrivo da giulia.bianchi@example.it; il Dott. Marco Rossi risponde al +39 347 123 4567.';
  const SPANISH = 'Ticket 4411: Jordi Vilanova Casals, jordi.vilanova@example.es, DNI 12345678Z, +34 612 345 678.';

  test('after Forget, a restart or a crash, an old text meets none of the new mapping’s values', async () => {
    const data = join(dir, 'data');
    const env = {
      OSKRA_AUDIT_DB: join(data, 'audit.db'),
      OSKRA_PERSIST_PATH: join(data, 'mappings.enc'),
      OSKRA_PERSIST_PASS: 'k'.repeat(44),
    };
    const post = (svc, path, body) => call(svc.port, { token: svc.token, path, body });

    let svc = await startBuilt(env, children);
    const italian = await post(svc, '/mask', { text: ITALIAN });
    assert.ok(tokensIn(italian.body.text).length >= 3);
    // Forget: the store goes and the service is started again.
    await stopBuilt(svc);
    rmSync(env.OSKRA_PERSIST_PATH);
    svc = await startBuilt(env, children);
    const spanish = await post(svc, '/mask', { text: SPANISH });
    const seen = new Set(tokensIn(italian.body.text));
    for (const token of tokensIn(spanish.body.text)) assert.ok(!seen.has(token), `${token} given twice`);
    const excerpt = italian.body.text.slice(0, italian.body.text.indexOf(';'));
    const back = await post(svc, '/unmask', { text: excerpt, mappingId: spanish.body.mappingId });
    assert.deepEqual(back.body, { text: excerpt, restored: 0, unrestored: tokensIn(excerpt).length });

    // A crash straight after a reply (of a large text, decided a share at a time): the numbers
    // it gave were saved before it was sent.
    const large = Array.from({ length: 3000 }, (_, i) => `línea ${i}: otro${i}@example.es`).join('\n');
    const more = await post(svc, '/mask', { text: large, mappingId: spanish.body.mappingId });
    assert.equal(new Set(tokensIn(more.body.text)).size, 3000);
    svc.child.kill('SIGKILL');
    await svc.exited;
    svc = await startBuilt({ ...env, OSKRA_PERSIST_PATH: '', OSKRA_PERSIST_PASS: '' }, children);
    const after = await post(svc, '/mask', { text: 'nuevo@example.es' });
    const last = (text) => Math.max(...tokensIn(text).map((t) => Number(/_([0-9]+)⟧/.exec(t)[1])));
    assert.ok(last(after.body.text) > last(more.body.text), `${after.body.text} after ${more.body.text}`);
    await stopBuilt(svc);
    assert.equal(statSync(join(data, NUMBERS_FILE)).mode & 0o777, 0o600);
  });
});
