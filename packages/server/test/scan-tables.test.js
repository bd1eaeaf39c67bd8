// Tables on scanned pages: the recognizer's lines, which run across the columns of a table,
// laid out again as the table they come from, so that a value wrapped inside a narrow cell reads
// whole; lines that are no table stay as they were.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withoutRules } from '../src/documents/rules.js';
import { readTables } from '../src/documents/scan-tables.js';

// What the recognizer gives for lines of words: each line [y, [x, word], ...], words 30 px high
// and 14 px wide a character, a line's words joined by a blank, lines by a line break. `slope`
// lowers each word by that many pixels for every 100 px to its right, as on a page scanned askew.
function recognized(lines, slope = 0) {
  let text = '';
  const words = [];
  for (const [y, ...placed] of lines) {
    if (text) text += '\n';
    placed.forEach(([x, word], k) => {
      if (k > 0) text += ' ';
      const top = y + Math.round((x * slope) / 100);
      words.push({
        start: text.length,
        end: text.length + word.length,
        bbox: { x0: x, y0: top, x1: x + word.length * 14, y1: top + 30 },
      });
      text += word;
    });
  }
  return { text, words };
}

const CONTACTS = [
  [100, [50, 'Contacts'], [190, 'of'], [240, 'the'], [300, 'office']],
  [200, [50, 'Lucrezia'], [400, 'lucrezia-'], [760, '+49'], [820, '1590'], [1000, 'DE63'], [1070, '0233']],
  [240, [50, 'Kleinschmidt'], [400, 'kleinschmidt@kanzle'], [740, '|9354044'], [1000, '2606'], [1070, '8088']],
  [280, [400, 'i-hartmann.de'], [1000, '8861'], [1070, '87']],
  [360, [50, 'Yasmin'], [400, 'yasmin.raghunathan'], [660, '|'], [760, '+49'], [820, '1517'], [1000, 'DE87']],
  [400, [50, 'Raghunathan'], [400, '@beispiel.de'], [760, '4799790'], [1000, '2399']],
  [
    480,
    [50, 'The'],
    [110, 'figures'],
    [230, 'are'],
    [290, 'provisional'],
    [460, 'until'],
    [550, 'the'],
    [610, 'audit.'],
  ],
];

test('a table read across its columns comes back as its rows, each cell whole', () => {
  for (const slope of [0, 2]) {
    const { text, words } = readTables(recognized(CONTACTS, slope));
    assert.equal(
      text,
      [
        'Contacts of the office',
        '',
        '| Lucrezia Kleinschmidt | lucrezia-kleinschmidt@kanzlei-hartmann.de | +49 1590 9354044 | DE63 0233 2606 8088 8861 87 |',
        '| --- | --- | --- | --- |',
        '| Yasmin Raghunathan | yasmin.raghunathan@beispiel.de | +49 1517 4799790 | DE87 2399 |',
        '',
        'The figures are provisional until the audit.',
      ].join('\n'),
      `slope ${slope}`,
    );
    // Every word keeps its box and names where its characters now stand.
    const before = recognized(CONTACTS, slope);
    const boxes = new Map(before.words.map((w) => [JSON.stringify(w.bbox), before.text.slice(w.start, w.end)]));
    for (const w of words) {
      const was = boxes.get(JSON.stringify(w.bbox));
      assert.ok(was !== undefined);
      assert.equal(text.slice(w.start, w.end), was.replace(/^\|+|\|+$/g, ''));
    }
  }
});

test('lines that only look like columns stay as they were', () => {
  const cases = [
    // A justified paragraph: wide gaps, but nowhere the same.
    [
      [100, [50, 'The'], [160, 'committee'], [400, 'reviewed'], [560, 'the'], [700, 'figures']],
      [140, [50, 'in'], [200, 'detail'], [300, 'and'], [500, 'agreed'], [690, 'that']],
      [180, [50, 'the'], [110, 'proposal'], [260, 'can'], [330, 'go'], [380, 'ahead.']],
    ],
    // A signature block and a date far to the right: one line of columns only.
    [
      [100, [50, 'Yours'], [150, 'sincerely,'], [700, 'Lyon,'], [800, '12'], [840, 'March'], [1100, '2026']],
      [140, [50, 'Ana'], [110, 'Dlamini']],
    ],
  ];
  for (const lines of cases) {
    const read = recognized(lines);
    assert.deepEqual(readTables(read), read);
  }
});

// A grey page (PGM) of `width` x `height` with the given dark rectangles [x, y, w, h] on paper.
function page(width, height, marks) {
  const head = Buffer.from(`P5\n${width} ${height}\n255\n`, 'latin1');
  const out = new Uint8Array(head.length + width * height).fill(235);
  out.set(head);
  for (const [x, y, w, h] of marks)
    for (let yy = y; yy < y + h; yy++) out.fill(20, head.length + yy * width + x, head.length + yy * width + x + w);
  return { image: out, at: (x, y) => out[head.length + y * width + x] };
}

test("a table's ruling is taken out of a scanned page, and nothing else is", () => {
  // Letters: strokes a few pixels apart; a table: a frame round them, its lines a little askew.
  const letters = Array.from({ length: 40 }, (_, k) => [300 + k * 12, 420, 6, 30]);
  const frame = [
    ...Array.from({ length: 10 }, (_, k) => [250 + k * 100, 400 + (k >> 2), 100, 2]),
    ...Array.from({ length: 10 }, (_, k) => [250 + k * 100, 470 + (k >> 2), 100, 2]),
    [250, 400, 2, 72],
    [1248, 402, 2, 72],
  ];
  const ruled = page(1600, 2000, [...letters, ...frame]);
  const clean = withoutRules(ruled.image);
  const at = (img, x, y) => img[Buffer.from('P5\n1600 2000\n255\n').length + y * 1600 + x];
  for (const [x, y] of [
    [260, 400],
    [900, 402],
    [700, 472],
    [250, 430],
    [1248, 440],
  ]) {
    assert.equal(ruled.at(x, y), 20);
    assert.equal(at(clean, x, y), 235, `${x},${y}`);
  }
  for (const [x, y] of letters) assert.equal(at(clean, x + 3, y + 15), 20);
  // Text alone, however long its lines, keeps every pixel.
  const text = page(1600, 2000, letters).image;
  assert.equal(withoutRules(text), text);
});
