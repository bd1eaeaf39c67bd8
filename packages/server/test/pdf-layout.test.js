// Pages read as a reader reads them: table cells as units, lines of a paragraph or a cell
// joined, a value cut at a line's end found whole; and what such values leave on a burned copy.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { readConfig } from '../src/config.js';
import { readingText } from '../src/documents/layout.js';
import { openPdf, pageText, renderPage } from '../src/documents/pdf.js';
import { Ocr } from '../src/documents/ocr.js';
import { engine } from '../src/engine.js';
import { startService } from '../src/service.js';
import { stampPdf, type3Pdf } from './pdf-layout-fixtures.js';
import { call, freePort } from './helpers.js';

// A run as the page reader gives it: left end `s`, baseline `p` (up the page), type height 9.
const run = (str, s, p, width, height = 9) => ({ str, s, p, width, height, angle: 0, rtl: false });

describe('the lines of a cell or a paragraph are joined as they were written', () => {
  // Two columns of cells (at 50 and 150), one header row, one row of cells of two lines each.
  const table = (first, second) =>
    readingText([
      run('Email', 50, 700, 25),
      run('Phone', 150, 700, 26),
      run(first[0], 50, 685, first[1]),
      run(first[2], 50, 674.6, first[3]),
      run(second[0], 150, 685, second[1]),
      run(second[2], 150, 674.6, second[3]),
    ]).text;
  const cases = [
    [
      'an address cut inside a narrow cell is joined without a blank',
      table(['ana.longname@exam', 95, 'ple.com', 30], ['+34 612', 30, '345 678', 30]),
      '| Email | Phone |\n| --- | --- |\n| ana.longname@example.com | +34 612 345 678 |',
    ],
    [
      'two words of a full cell stay two words',
      table(['Administration', 95, 'office', 30], ['none', 20, 'given', 22]),
      '| Email | Phone |\n| --- | --- |\n| Administration office | none given |',
    ],
    [
      'a value wrapped after a hyphen keeps it, with nothing between',
      table(['ana-maria-', 45, 'lopez@example.com', 80], ['a', 5, 'b', 5]),
      '| Email | Phone |\n| --- | --- |\n| ana-maria-lopez@example.com | a b |',
    ],
    [
      'a wrapped paragraph line goes on with a blank, an address block keeps its lines',
      readingText(
        [
          run('Priya Montefiori', 50, 760, 70),
          run('Calle Larios, 149', 50, 749.6, 72),
          run('29005 Málaga', 50, 739.2, 55),
          run('Please pay the amount into the account GB33 BUKB 2020', 50, 700, 490),
          run('1555 5555 55 before the end of the month.', 50, 689.6, 180),
        ],
        { pageWidth: 595 },
      ).text,
      'Priya Montefiori\nCalle Larios, 149\n29005 Málaga\n\nPlease pay the amount into the account GB33 BUKB 2020 1555 5555 55 before the end of the month.',
    ],
    [
      'a bullet drawn with a private-use glyph reads as a dash',
      readingText([
        run('\uf095', 60, 700, 4),
        run('First point', 78, 700, 50),
        run('\uf0b7', 60, 689, 4),
        run('Second', 78, 689, 30),
      ]).text,
      '- First point\n- Second',
    ],
    [
      'cells that their text fills, as close as words, are still told apart',
      readingText([
        run('Phone', 50, 700, 26),
        run('IBAN', 120, 700, 20),
        run('+44 7842 951116', 50, 685, 65),
        run('GB69 MIDL 7569', 120, 685, 66),
        run('8839 9500 01', 120, 674.6, 50),
      ]).text,
      '| Phone | IBAN |\n| --- | --- |\n| +44 7842 951116 | GB69 MIDL 7569 8839 9500 01 |',
    ],
  ];
  for (const [name, text, expected] of cases) test(name, () => assert.equal(text, expected));

  test('every piece of the text knows its run', () => {
    const { text, pieces } = readingText([run('ana.longname@exam', 50, 685, 95), run('ple.com', 50, 674.6, 30)]);
    for (const p of pieces) assert.equal(text.slice(p.start, p.end), p.str);
    assert.deepEqual(
      pieces.map((p) => p.str),
      ['ana.longname@exam', 'ple.com'],
    );
  });
});

const work = mkdtempSync(path.join(tmpdir(), 'oskra-layout-'));
const ocrDir = path.join(work, 'tesseract');
mkdirSync(path.join(ocrDir, 'lang'), { recursive: true });
const engData = createRequire(import.meta.url).resolve('@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz');
copyFileSync(engData, path.join(ocrDir, 'lang', 'eng.traineddata.gz'));

let service;
let post;
before(async () => {
  const port = await freePort();
  await new Promise((resolve) => {
    const config = readConfig({ OSKRA_PORT: String(port), OSKRA_OCR_ASSETS_DIR: ocrDir, OSKRA_OCR_LANGS: 'eng' });
    let token = '';
    const stdout = {
      write: (s) => {
        token = s.trim().slice('OSKRA_TOKEN='.length);
        post = (p, body) => call(port, { path: p, token, body, headers: { Connection: 'close' } });
        resolve(undefined);
      },
    };
    service = startService({ config, engine, stdout, log: () => {}, exit: () => {} });
  });
});
after(() => {
  service?.close();
  rmSync(work, { recursive: true, force: true });
});

const fixture = (name) => readFileSync(new URL(`./fixtures/pdf-layout/${name}`, import.meta.url));
const truth = (name) => JSON.parse(fixture(`${name}.truth.json`).toString('utf8'));
const folded = (s) => s.toLowerCase().replace(/[\s|*\\]/g, '');

// The painted copy's first page, as OCR reads it.
async function ocrOf(bytes) {
  const doc = await openPdf(new Uint8Array(bytes));
  const ocr = new Ocr({ assetsDir: ocrDir, langs: ['eng'] });
  try {
    const page = await doc.getPage(1);
    assert.equal((await pageText(page)).text, '', 'no text layer survives');
    const { canvas } = await renderPage(page, 200);
    return (await ocr.recognize(await canvas.encode('png'))).text;
  } finally {
    await ocr.close();
    await doc.destroy();
  }
}

// How many pixels of an area of the copy's first page (page units, top-left origin) are not
// painted black.
async function unpainted(bytes, [x0, y0, x1, y1]) {
  const doc = await openPdf(new Uint8Array(bytes));
  try {
    const { canvas, scale } = await renderPage(await doc.getPage(1), 72);
    const { data, width } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let light = 0;
    for (let y = Math.round(y0 * scale); y < Math.round(y1 * scale); y++)
      for (let x = Math.round(x0 * scale); x < Math.round(x1 * scale); x++) if (data[(y * width + x) * 4] > 80) light++;
    return light;
  } finally {
    await doc.destroy();
  }
}

describe('values laid out as word processors lay them out are masked and burned whole', () => {
  const files = [
    ['a stamp whose appearance draws the text', 'stamp.pdf', stampPdf],
    ['a Type3 font of uneven advances', 'type3.pdf', type3Pdf],
  ];
  for (const [name, file, make] of files) {
    test(name, async () => {
      const { values, keep = [], ocr = true } = truth(file);
      const source = await make();
      const dataBase64 = Buffer.from(source).toString('base64');
      const masked = await post('/mask-file', { filename: file, dataBase64 });
      assert.equal(masked.status, 200, JSON.stringify(masked.body));
      for (const v of values) assert.ok(!folded(masked.body.text).includes(folded(v)), `${v} in ${masked.body.text}`);
      for (const k of keep) assert.ok(masked.body.text.includes(k), `${k} lost from ${masked.body.text}`);

      const burned = await post('/burn-file', { filename: file, dataBase64, policy: { default: 'REDACT' } });
      assert.equal(burned.status, 200, JSON.stringify(burned.body));
      assert.equal(burned.body.checked, true);
      const copy = Buffer.from(burned.body.dataBase64, 'base64');
      if (file === 'type3.pdf') assert.equal(await unpainted(copy, [52, 234, 375, 241]), 0);
      if (!ocr) return;
      const seen = folded(await ocrOf(copy));
      for (const v of values) {
        for (const part of v.split(/\s+/).filter((p) => p.length >= 4))
          assert.ok(!seen.includes(folded(part)), `${part} of ${v} readable after redaction`);
      }
    });
  }
});
