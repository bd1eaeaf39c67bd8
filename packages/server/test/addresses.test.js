// Postal addresses beside other values: what is found in an address alone is found with a phone
// number, an e-mail address, a name or a sentence written before or after it.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import fc from 'fast-check';
import { ADDRESSES_DEV } from '../bench/quality/addresses-dev.mjs';
import { parse } from '../bench/quality/names.mjs';
import { detect } from '../src/detect/index.js';

const ADDRESSES = ADDRESSES_DEV.flatMap((d) => {
  const { text, spans } = parse(d);
  return spans.filter((s) => s.type === 'address').map((s) => text.slice(s.start, s.end));
});

const digits = (n) => fc.array(fc.integer({ min: 0, max: 9 }), { minLength: n, maxLength: n }).map((a) => a.join(''));
// What stands between a value and its neighbour as people write it (a name right after a town
// with nothing between them reads as more of the town).
const JOIN = fc.constantFrom(' ', ', ', '. ', ' - ', ' — ', '; ', '\n', ' (', ' | ');
const NAME_JOIN = fc.constantFrom(', ', '. ', ' - ', ' — ', '; ', '\n', ' (', ' | ');

// [neighbour, what stands between it and the address]
const NEIGHBOUR = fc.oneof(
  fc.tuple(
    fc
      .tuple(fc.constantFrom('Tel. ', 'Telefon ', 'tlf ', 'phone: ', ''), digits(3), digits(3), digits(3))
      .map(([label, a, b, c]) => `${label}6${a.slice(1)} ${b} ${c}`),
    JOIN,
  ),
  fc.tuple(
    fc
      .tuple(fc.constantFrom('ana.ruiz', 'j.smith', 'kontakt', 'm.rossi'), fc.constantFrom('example.org', 'correo.es'))
      .map(([user, host]) => `${user}@${host}`),
    JOIN,
  ),
  fc.tuple(
    fc.constantFrom('Ana Ruiz', 'Mr Tom Hardy', 'Jürgen Krüger', 'Chiara Benedetti', 'Siobhán Kearney'),
    NAME_JOIN,
  ),
  fc.tuple(
    fc.constantFrom('We open at nine.', 'Bitte zweimal klingeln.', 'Llamar antes de subir.', 'Merci de sonner.'),
    JOIN,
  ),
);
const addresses = (text) => detect(text, { countries: null, mentions: true }).filter((f) => f.type === 'address');

// How many characters of [start, end) the findings cover.
const covered = (found, start, end) =>
  found.reduce((n, f) => n + Math.max(0, Math.min(f.end, end) - Math.max(f.start, start)), 0);

describe('addresses beside other values', () => {
  test('an address found alone is found with a neighbour before or after it', () => {
    fc.assert(
      fc.property(fc.constantFrom(...ADDRESSES), NEIGHBOUR, fc.boolean(), (address, [neighbour, join], after) => {
        const alone = addresses(address);
        fc.pre(alone.length > 0);
        const text = after ? `${address}${join}${neighbour}` : `${neighbour}${join}${address}`;
        const at = after ? 0 : neighbour.length + join.length;
        const found = addresses(text);
        // Every line found alone keeps at least its half, and nothing found for the address
        // reaches into the neighbour.
        for (const f of alone) {
          const n = covered(found, at + f.start, at + f.end);
          assert.ok(2 * n >= f.end - f.start, `${JSON.stringify(text)}: ${address.slice(f.start, f.end)}`);
        }
        const neighbourAt = after ? address.length + join.length : 0;
        assert.equal(covered(found, neighbourAt, neighbourAt + neighbour.length), 0, JSON.stringify(text));
      }),
      { seed: 38, numRuns: 400 },
    );
  });
});
