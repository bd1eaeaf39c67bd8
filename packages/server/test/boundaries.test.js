// Guards on the source itself: where error replies come from, and that nothing calls out.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const SRC = join(dirname(fileURLToPath(import.meta.url)), '..', 'src');

function sources(dir = SRC) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? sources(join(dir, e.name)) : e.name.endsWith('.js') ? [join(dir, e.name)] : [],
  );
}

const files = sources().map((path) => ({ name: relative(SRC, path), code: readFileSync(path, 'utf8') }));

test('every error text and status is made in errors.js', () => {
  for (const { name, code } of files) {
    if (name === 'errors.js') continue;
    assert.ok(!/new ServiceError\(/.test(code), `${name} builds its own error`);
    assert.ok(!/\{ ?error: (?!failure\.message)/.test(code), `${name} writes an error reply by hand`);
  }
});

test('no module opens an outbound connection', () => {
  const outbound =
    /['"](node:)?(https|net|tls|dgram|http2|dns)['"]|\bfetch\(|\brequest\(|\bget\(['"`]https?:|new WebSocket/;
  for (const { name, code } of files) {
    assert.ok(!outbound.test(code), `${name} reaches out`);
  }
});
