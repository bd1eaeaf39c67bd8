// A large body's text is decoded from its bytes straight into shared memory, the rest of the body
// field by field: the result, or the error, must be the one JSON.parse gives for the whole body.
import assert from 'node:assert/strict';
import { isAscii } from 'node:buffer';
import { describe, test } from 'node:test';
import { parseSharingText } from '../src/http/body-text.js';
import { parseJsonBytes } from '../src/http/body.js';
import { SharedText } from '../src/workers/shared-text.js';

// `offset`: where the body starts in its shared memory.
function sharedBytes(body, offset = 0) {
  const src = typeof body === 'string' ? Buffer.from(body) : body;
  const buf = Buffer.from(new SharedArrayBuffer(offset + src.length), offset);
  src.copy(buf);
  return buf;
}

// What the whole body's parse gives: its value, or that it is refused.
function whole(buf) {
  try {
    return { value: JSON.parse(isAscii(buf) ? buf.toString('latin1') : buf.toString('utf8')) };
  } catch (err) {
    assert.ok(err instanceof SyntaxError);
    return { refused: true };
  }
}

// The worker's parse, its shared text read back into the body.
function parsed(buf, sharedTextFrom, inPlace) {
  try {
    const { body, text } = parseJsonBytes({ bytes: buf, sharedTextFrom, inPlace });
    if (text) {
      const shared = new SharedText(text.bytes, text.wide);
      assert.equal(text.wide, /[^\u0000-\u00ff]/.test(shared.toString()), 'one byte a character whenever it can be');
      body.text = shared.toString();
    }
    return { value: body };
  } catch (err) {
    assert.ok(err instanceof SyntaxError);
    return { refused: true };
  }
}

function assertSame(body, sharedTextFrom = 0, offset = 0) {
  for (const inPlace of [false, true]) {
    const expected = whole(sharedBytes(body));
    const actual = parsed(sharedBytes(body, offset), sharedTextFrom, inPlace);
    assert.deepStrictEqual(actual, expected, `${inPlace ? 'in place' : 'copied'}: ${String(body).slice(0, 80)}`);
    if (expected.value) assert.deepStrictEqual(Object.keys(actual.value), Object.keys(expected.value));
  }
}

const ESCAPES = [
  '\\n',
  '\\"',
  '\\\\',
  '\\/',
  '\\b\\f\\r\\t',
  '\\u00e9',
  '\\u00FF',
  '\\u2028',
  '\\ud83c\\udf89',
  '\\ud800',
  '\\udc00x',
];

describe('a body parsed with its text in shared memory', () => {
  // [case, body, handled by the scan itself (else: given to JSON.parse whole)]
  const cases = [
    ['plain', '{"text":"hello","policy":{"default":"REDACT"}}', true],
    [
      'text last, other fields of every kind',
      '{"a":1.5e3,"b":[1,{"c":"]}\\""}],"n":null,"t":true,"f":false,"z":-0,"text":"x"}',
      true,
    ],
    ['whitespace everywhere', ' \n{ \t"text" \r: "x" ,\n"k" : [ 1 , 2 ] }\n ', true],
    ['empty object', '{}', true],
    ['no text', '{"note":"x"}', true],
    ['text not a string', '{"text":42}', true],
    ['duplicate text, last wins', '{"text":"first","a":1,"text":"second"}', true],
    ['duplicate text, last not a string', '{"text":"first","text":{"x":1}}', true],
    ['text key escaped', '{"te\\u0078t":"x"}', true],
    ['__proto__ stays a field', '{"__proto__":{"polluted":1},"text":"x"}', true],
    ['escapes at the start, middle and end', `{"text":"${ESCAPES.join('a')}b${ESCAPES.join('')}"}`, true],
    ['every escape alone', ESCAPES.map((e) => `{"text":"${e}"}`), true],
    ['two-byte UTF-8 within Latin-1', '{"text":"café, naïve, ÿ\\u00e9"}', true],
    ['wide text: three- and four-byte UTF-8', '{"text":"a東京🎉b\\u00e9\\n"}', true],
    ['wide only at the very end', [`{"text":"${'é'.repeat(50)}\\u0100"}`, '{"text":"ÿĀ"}'], true],
    ['wide field other than text', '{"policy":{"名":"東京"},"text":"plain"}', true],
    ['empty text', '{"text":""}', true],
    ['invalid UTF-8 in the text', Buffer.from([...Buffer.from('{"text":"a'), 0xff, 0xc3, ...Buffer.from('"}')]), false],
    [
      'an encoded surrogate',
      Buffer.from([...Buffer.from('{"text":"a'), 0xed, 0xa0, 0x80, ...Buffer.from('"}')]),
      false,
    ],
    ['raw control character', '{"text":"a\u0001b"}', false],
    ['raw line break', '{"text":"a\nb"}', false],
    ['bad escapes', ['{"text":"\\x"}', '{"text":"\\u12G4"}', '{"text":"\\u12"}', '{"text":"\\'], false],
    ['truncated', ['{"text":"abc', '{"text":"abc"', '{"text":"abc",', '{"text":', '{"text"', '{', ''], false],
    ['trailing garbage', ['{"text":"x"}x', '{"text":"x"}{}', '{"text":"x",}'], false],
    [
      'malformed other field',
      ['{"a":[1,,2],"text":"x"}', '{"a":tru,"text":"x"}', '{"a":01,"text":"x"}', '{"a" 1}'],
      false,
    ],
    ['unbalanced nesting', ['{"a":[1}],"text":"x"}', '{"a":{"b":1,"text":"x"}'], false],
    ['single quotes', "{'text':'x'}", false],
    ['byte order mark', '\ufeff{"text":"x"}', false],
    ['not an object', ['["text"]', '"text"', '42', 'null'], false],
  ];

  test('gives what the whole body parse gives, handling what it can', () => {
    for (const [name, bodies, handled] of cases)
      for (const body of [bodies].flat()) {
        assert.doesNotThrow(() => assertSame(body), name);
        const scanned = parseSharingText(sharedBytes(body), { sharedTextFrom: 0 });
        assert.equal(scanned !== null, handled, `${name}: ${String(body).slice(0, 60)}`);
      }
  });

  test('a short text stays a string; a long one one byte a character in the body where it can', () => {
    const one = sharedBytes('{"text":"caf\\u00e9 \\"x\\"","n":1}');
    const r = parseSharingText(one, { sharedTextFrom: 4, inPlace: true });
    assert.equal(r.text.bytes.buffer, one.buffer, 'decoded over the body');
    assert.equal(new SharedText(r.text.bytes, false).toString(), 'café "x"');
    assert.deepEqual(r.body, { text: null, n: 1 });

    const copied = sharedBytes('{"text":"caf\\u00e9"}');
    const before = Buffer.from(copied);
    const c = parseSharingText(copied, { sharedTextFrom: 4 });
    assert.notEqual(c.text.bytes.buffer, copied.buffer);
    assert.deepEqual(copied, before, 'a borrowed buffer is left as it came');

    const wide = sharedBytes('{"text":"東京 and more"}');
    assert.notEqual(parseSharingText(wide, { sharedTextFrom: 4, inPlace: true }).text.bytes.buffer, wide.buffer);

    assert.deepEqual(parseSharingText(sharedBytes('{"text":"caf\\u00e9"}'), { sharedTextFrom: 5, inPlace: true }), {
      body: { text: 'café' },
      text: null,
    });
  });

  test('a long text is read four bytes at a time: whatever stops that is seen in any place of a word', () => {
    // Each byte that ends a run of plain ASCII, and its neighbours that do not, at every place in
    // and around a word, with the body at every place in its memory. A raw quote or control
    // character makes a body JSON.parse refuses: so must the scan.
    const STOPS = ['\\"', '\\n', '\u0001', '\u001f', '"', ' ', '!', '#', '[', ']', '\u007f', 'é', '東', '🎉'];
    for (const stop of STOPS)
      for (let at = 0; at < 9; at++)
        for (let offset = 0; offset < 4; offset++)
          assertSame(`{"text":"${'abcdefghijkl'.slice(0, at)}${stop}mnopqrstuvwxyz0123456789","n":1}`, 4, offset);
  });

  test('random bodies, whole and broken, give what the whole body parse gives', () => {
    let s = 12345;
    const rnd = (n) => (s = (s * 16807) % 2147483647) % n;
    const PIECES = [...ESCAPES, 'a', 'plain text ', 'é', 'ÿ', 'Ā', '東', '🎉', ' ', '\\u0041', '"', '\\', '\u0007'];
    const string = () => `"${Array.from({ length: rnd(12) }, () => PIECES[rnd(PIECES.length)]).join('')}"`;
    const value = (depth) =>
      [
        string,
        () => String(rnd(1000) - 500),
        () => ['true', 'false', 'null', '1e5', '-0.25'][rnd(5)],
        () => (depth > 2 ? '[]' : `[${Array.from({ length: rnd(3) }, () => value(depth + 1)).join(',')}]`),
        () =>
          depth > 2 ? '{}' : `{${Array.from({ length: rnd(3) }, () => `${string()}:${value(depth + 1)}`).join(',')}}`,
      ][rnd(5)]();
    const ws = () => [' ', '', '\n', '\t', ''][rnd(5)];
    const KEYS = ['"text"', '"text"', '"policy"', '"mappingId"', '"te\\u0078t"', '"__proto__"'];
    for (let round = 0; round < 1500; round++) {
      const fields = Array.from({ length: 1 + rnd(4) }, () => {
        const key = KEYS[rnd(KEYS.length)];
        return `${ws()}${key}${ws()}:${ws()}${key.includes('t') && rnd(3) ? string() : value(0)}${ws()}`;
      });
      let bytes = Buffer.from(`${ws()}{${fields.join(',')}}${ws()}`);
      const broken = rnd(3);
      if (broken === 1) bytes = bytes.subarray(0, rnd(bytes.length));
      if (broken === 2) {
        bytes = Buffer.from(bytes);
        bytes[rnd(bytes.length)] = [0x22, 0x5c, 0x7d, 0x2c, 0xff, 0x80, 0xc3, 0x01, 0x20][rnd(9)];
      }
      assertSame(bytes, rnd(2) ? 0 : 3);
    }
  });
});
