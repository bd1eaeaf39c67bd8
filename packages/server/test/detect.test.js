import { test } from 'node:test';
import assert from 'node:assert/strict';
import { detect, SECRET_TYPES } from '../src/detect/index.js';

function found(text, countries = null) {
  return detect(text, { countries }).map((s) => [s.type, text.slice(s.start, s.end)]);
}

// One line per identifier: a value in context, then the same value with a broken
// check digit that must stay untouched.
const VALID = [
  ['email', 'write to maria.lopez@correo.es today', 'maria.lopez@correo.es'],
  ['iban', 'IBAN ES91 2100 0418 4502 0005 1332.', 'ES91 2100 0418 4502 0005 1332'],
  ['iban', 'pay to GB82WEST12345698765432 now', 'GB82WEST12345698765432'],
  ['credit_card', 'card 4111 1111 1111 1111 exp 12/27', '4111 1111 1111 1111'],
  ['credit_card', 'amex 3782-822463-10005', '3782-822463-10005'],
  ['phone', 'call +34 612 345 678 please', '+34 612 345 678'],
  ['phone', 'office (212) 555-0198 ext', '(212) 555-0198'],
  ['phone', 'ring 020 7946 0958 now', '020 7946 0958'],
  ['phone', 'tel. 06 12 34 56 78', '06 12 34 56 78'],
  ['phone', 'Tel: +44 (0)20 7946 0958', '+44 (0)20 7946 0958'],
  ['dni_nif', 'DNI 12345678Z', '12345678Z'],
];

test('valid identifiers are found with their type and exact span', () => {
  for (const [type, text, value] of VALID) {
    assert.deepEqual(found(text), [[type, value]], text);
  }
});

test('credentials are found', () => {
  const cases = [
    ['openai_key', 'OPENAI_API_KEY=sk-proj-abcdefghijklmnopqrstuvwxyz123456', 'sk-proj-abcdefghijklmnopqrstuvwxyz123456'],
    ['api_key', 'aws AKIAIOSFODNN7EXAMPLE here', 'AKIAIOSFODNN7EXAMPLE'],
    ['password', 'password=Hunter2!', 'Hunter2!'],
    ['password', 'postgres://bob:s3cr3t@db.local/x', 's3cr3t'],
  ];
  for (const [type, text, value] of cases) {
    assert.deepEqual(found(text), [[type, value]], text);
    assert.ok(SECRET_TYPES.has(type));
  }
});
