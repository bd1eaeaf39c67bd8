import { test } from 'node:test';
import assert from 'node:assert/strict';
import { detect } from '../src/detect/index.js';

const found = (text, ocr) => detect(text, { names: false, ocr }).map((s) => `${s.type}:${text.slice(s.start, s.end)}`);

// [text, what is found in text read from an image, what is found in typed text (null: not
// asserted)]
const CASES = [
  // The check letter read as a digit: Z as 2, S as 5, B as 8, O as 0.
  ['NIF 123456782', ['dni_nif:123456782'], []],
  ['DNI: 12345678-2.', ['dni_nif:12345678-2'], []],
  ['NIE Y76543325 (Madrid)', ['nie:Y76543325'], []],
  ['NIE Y7654354 2', ['nie:Y7654354 2'], []],
  ['Codice fiscale RSSMRA85T10A5625', ['codice_fiscale_it:RSSMRA85T10A5625'], []],
  ['C.F. FRNNNL75S55D6120', ['codice_fiscale_it:FRNNNL75S55D6120'], []],
  ['CIF B1234567O', [], []],
  ['NIF: 57251176)', ['dni_nif:57251176)'], []],
  ['NIF 123456787', ['dni_nif:123456787'], []],
  // IBANs: check digits read as letters, an account's digit read as a letter or back.
  // (Typed, what their digits read as is the plain rules' business.)
  ['to GBO5 LOYD 5155 1476 3235 76.', ['iban:GBO5 LOYD 5155 1476 3235 76'], []],
  ['cuenta ES91 21O0 0418 4502 0005 1332, gracias', ['iban:ES91 21O0 0418 4502 0005 1332'], null],
  ['IBAN GB29 NWBK 6O16 1331 926B 19', ['iban:GB29 NWBK 6O16 1331 926B 19'], null],
  ['| DEGS 7483 2467 3282 5569 40 |', ['iban:DEGS 7483 2467 3282 5569 40'], null],
  ['cuenta ES92 21O0 0418 4502 0005 1332', found('cuenta ES92 21O0 0418 4502 0005 1332', false), null],
  // Digits of the number read as letters.
  ['DNI 1234S678Z', ['dni_nif:1234S678Z'], []],
  ['DNI I2345678Z', ['dni_nif:I2345678Z'], []],
  ['CIF 8I2345674', ['cif:8I2345674'], []],
  // Written right, the plain rules find them either way.
  ['DNI 12345678Z', ['dni_nif:12345678Z'], ['dni_nif:12345678Z']],
  ['NIE X1234567L', ['nie:X1234567L'], ['nie:X1234567L']],
  // The check does not hold after the swap: nothing.
  ['NIF 123456783', [], []],
  ['Ref 123456785', [], []],
  // Too much of the word would have to be misread.
  ['code IZ345SB8Z', [], []],
  // A phone stays a phone, even one whose digits would make a valid DNI (61234567B).
  ['móvil 612345678', ['phone:612345678'], ['phone:612345678']],
  ['Tel. +34 612345678', ['phone:+34 612345678'], ['phone:+34 612345678']],
  ['Pedido 612345678', ['dni_nif:612345678'], []],
  ['NIF 912215348', ['dni_nif:912215348'], []],
  // Only the usual confusions are undone (H for 4 is not one of them).
  ['NIE X123H567L', [], []],
  // Words are not numbers.
  ['ASSOCIAZIONE', [], []],
  ['order 12345678 2 items', ['dni_nif:12345678 2'], []],
];

test('identifiers ending in a check letter are read through the usual misreads only in text from an image', () => {
  for (const [text, ocr, typed] of CASES) {
    assert.deepEqual(found(text, true), ocr, `from an image: ${text}`);
    if (typed !== null) assert.deepEqual(found(text, false), typed, `typed: ${text}`);
  }
});

test('the misread rules follow the chosen countries', () => {
  assert.deepEqual(
    detect('NIF 123456782', { names: false, ocr: true, countries: ['IT'] }).map((s) => s.type),
    [],
  );
  assert.deepEqual(
    detect('NIF 123456782', { names: false, ocr: true, countries: ['ES'] }).map((s) => s.type),
    ['dni_nif'],
  );
});
