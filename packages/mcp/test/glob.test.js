import { test } from 'node:test';
import assert from 'node:assert/strict';

import { globMatch, ignoredBy, matchSubjects } from '../src/glob.js';
import { DEFAULT_IGNORE } from '../src/pairing.js';

test('glob patterns match whole paths with * inside a segment and ** across segments', () => {
  const cases = [
    ['.env*', '.env', true],
    ['.env*', '.env.local', true],
    ['.env*', 'config/.env', false],
    ['.env*', 'x.env', false],
    ['**/*.pem', 'a.pem', true],
    ['**/*.pem', 'certs/a.pem', true],
    ['**/*.pem', 'deep/er/certs/a.pem', true],
    ['**/*.pem', 'a.pem.txt', false],
    ['**/*.pem', 'certs/apem', false],
    ['**/id_rsa*', 'id_rsa', true],
    ['**/id_rsa*', '.ssh/id_rsa.pub', true],
    ['*.key', 'a.key', true],
    ['*.key', 'dir/a.key', false],
    ['secrets/**', 'secrets/a', true],
    ['secrets/**', 'secrets/a/b/c', true],
    ['secrets/**', 'other/secrets/a', false],
    ['src/**/test.js', 'src/test.js', true],
    ['src/**/test.js', 'src/a/b/test.js', true],
    ['src/**/test.js', 'src/a/btest.js', false],
    ['file?.txt', 'file1.txt', true],
    ['file?.txt', 'file/.txt', false],
    ['[ab].txt', 'a.txt', true],
    ['[ab].txt', 'c.txt', false],
    ['[!ab].txt', 'c.txt', true],
    ['[!ab].txt', 'a.txt', false],
    ['a+b(1).txt', 'a+b(1).txt', true],
    ['a+b(1).txt', 'aab1.txt', false],
    ['$HOME.txt', '$HOME.txt', true],
    ['*.PEM', 'a.pem', false],
    ['\\*.txt', '*.txt', true],
    ['\\*.txt', 'a.txt', false],
    ['[unclosed', '[unclosed', true],
  ];
  for (const [pattern, subject, expected] of cases) {
    assert.equal(globMatch(pattern, subject), expected, `${pattern} ~ ${subject}`);
  }
});

test('a file is judged by its path relative to the working folder, its name and where a link leads', () => {
  const cwd = '/work/project';
  assert.equal(ignoredBy(DEFAULT_IGNORE, matchSubjects('config/.env.production', cwd)), '.env*');
  assert.equal(ignoredBy(DEFAULT_IGNORE, matchSubjects('/work/project/keys/server.key', cwd)), '**/*.key');
  assert.equal(ignoredBy(DEFAULT_IGNORE, matchSubjects('../elsewhere/id_rsa', cwd)), '**/id_rsa*');
  assert.equal(ignoredBy(DEFAULT_IGNORE, matchSubjects('notes/plan.md', cwd)), null);
  assert.equal(ignoredBy(['docs/private/**'], matchSubjects('./docs/private/a.md', cwd)), 'docs/private/**');
  // An innocent name that links to a key file is judged by the key file too.
  assert.equal(ignoredBy(DEFAULT_IGNORE, matchSubjects('notes.txt', cwd, '/home/u/.ssh/id_rsa')), '**/id_rsa*');
});
