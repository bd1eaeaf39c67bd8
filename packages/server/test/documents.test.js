// Documents through /mask-file and /burn-file: one small file per format, the shape of the
// Markdown, permanent redaction that can be proven permanent, and bad or hostile files.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { PDFDocument, drawObject, popGraphicsState, pushGraphicsState, scale } from 'pdf-lib';
import { readConfig } from '../src/config.js';
import { documentLane } from '../src/documents/lane.js';
import { decodeImage, greyAndFree, greyPage } from '../src/documents/image.js';
import { LIMITS } from '../src/documents/limits.js';
import { Ocr } from '../src/documents/ocr.js';
import { openPdf, pageText, renderPage } from '../src/documents/pdf.js';
import { wordRects } from '../src/documents/words.js';
import { guardZip } from '../src/documents/zip-guard.js';
import { engine } from '../src/engine.js';
import { startService } from '../src/service.js';
import {
  DRAWN_APART,
  docx,
  drawnPdf,
  lyingFont,
  para,
  png,
  pngOf,
  rtf,
  scannedPdf,
  table,
  textPdf,
  wordRun,
  zip,
} from './documents-fixtures.js';
import { call, freePort, renumbered } from './helpers.js';
import { loopedPdfs } from './mutate.js';

const EMAIL = 'ana.garcia@example.com';
const IBAN = 'ES91 2100 0418 4502 0005 1332';
const PHONE = '+34 612 345 678';
const DNI = '12345678Z';
const LINE = `Contact ${EMAIL}, IBAN ${IBAN}`;

const work = mkdtempSync(path.join(tmpdir(), 'oskra-docs-'));
const ocrDir = path.join(work, 'tesseract');
mkdirSync(path.join(ocrDir, 'lang'), { recursive: true });
const engData = createRequire(import.meta.url).resolve('@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz');
copyFileSync(engData, path.join(ocrDir, 'lang', 'eng.traineddata.gz'));

const services = [];
async function serve(env) {
  const port = await freePort();
  let token = '';
  const logs = [];
  const config = readConfig({ OSKRA_PORT: String(port), ...env });
  await new Promise((resolve) => {
    const stdout = {
      write: (s) => {
        token = s.trim().slice('OSKRA_TOKEN='.length);
        resolve();
      },
    };
    services.push(startService({ config, engine, stdout, log: (l) => logs.push(l), exit: () => {} }));
  });
  // Requests here can be seconds apart (OCR): a fresh connection each avoids racing the
  // service's keep-alive timeout.
  const post = (p, body) => call(port, { path: p, token, body, headers: { Connection: 'close' } });
  return { port, token, logs, post, config };
}

let withOcr;
let withoutOcr;
before(async () => {
  withOcr = await serve({ OSKRA_OCR_ASSETS_DIR: ocrDir, OSKRA_OCR_LANGS: 'eng,spa' });
  withoutOcr = await serve({});
});
after(() => {
  for (const s of services) s.close();
  rmSync(work, { recursive: true, force: true });
});

const b64 = (bytes) => Buffer.from(bytes).toString('base64');
const maskFile = (svc, filename, bytes, extra = {}) =>
  svc.post('/mask-file', { filename, dataBase64: b64(bytes), ...extra });
const burnFile = (svc, filename, bytes, extra = {}) =>
  svc.post('/burn-file', { filename, dataBase64: b64(bytes), ...extra });

function assertMasked(reply, values) {
  assert.equal(reply.status, 200, JSON.stringify(reply.body));
  for (const v of values) assert.ok(!reply.body.text.includes(v), `${v} left in ${reply.body.text}`);
  assert.match(reply.body.text, /⟦[A-Z_]+_[0-9]+⟧/);
  assert.equal(typeof reply.body.mappingId, 'string');
}

// Every word an OCR pass reads on a PNG, as one text.
async function ocrText(png) {
  const ocr = new Ocr({ assetsDir: ocrDir, langs: ['eng'] });
  try {
    return (await ocr.recognize(png)).text;
  } finally {
    await ocr.close();
  }
}

describe('/mask-file reads each format into Markdown that keeps its shape', () => {
  const cases = [
    [
      'notes.txt',
      () => Buffer.from(`Dear team,\n${LINE}\n`),
      (t) => assert.ok(t.startsWith('Dear team,\nContact ⟦EMAIL_1⟧')),
    ],
    [
      'notes.MD',
      () => Buffer.from(`# Client\n\n- ${LINE}\n`),
      (t) => assert.match(t, /^# Client\n\n- Contact ⟦EMAIL_1⟧/),
    ],
    ['latin1.txt', () => Buffer.from(`Señora ${EMAIL}\n`, 'latin1'), (t) => assert.equal(t, 'Señora ⟦EMAIL_1⟧\n')],
    [
      'people.csv',
      () => Buffer.from(`Name,NHS,Email\r\nAna,943 476 5919,${EMAIL}\r\n"Gil, Luis",943 476 5919,"x"\r\n`),
      (t, body) => {
        assert.equal(t.split('\n')[0], '| Name | NHS | Email |');
        assert.equal(t.split('\n')[1], '| --- | --- | --- |');
        assert.match(t, /\| ⟦PERSON_2⟧, ⟦PERSON_3⟧ \| ⟦NHS_UK_1⟧ \| x \|/);
        // The column header names the bare number: without it, it would read as a phone.
        assert.deepEqual(body.counts, { person: 3, nhs_uk: 2, email: 1 });
      },
    ],
    [
      'semi.csv',
      () => Buffer.from(`Nombre;DNI\nAna;${DNI}\n`),
      (t) => assert.equal(t, '| Nombre | DNI |\n| --- | --- |\n| ⟦PERSON_1⟧ | ⟦DNI_NIF_1⟧ |\n'),
    ],
    [
      'sheet.tsv',
      () => Buffer.from(`Name\tIBAN\nAna\t${IBAN}\n`),
      (t) => assert.equal(t, '| Name | IBAN |\n| --- | --- |\n| ⟦PERSON_1⟧ | ⟦IBAN_1⟧ |\n'),
    ],
    [
      'letter.rtf',
      () => rtf(["Se\\'f1ora Ana", `Mail ${EMAIL}`]),
      (t) => assert.equal(t, 'Señora ⟦PERSON_1⟧\n\nMail ⟦EMAIL_1⟧\n'),
    ],
    [
      'contract.docx',
      () =>
        docx(
          para('Contract', 'Heading1') +
            para(`Seller: ${LINE}`) +
            table([
              ['Field', 'Value'],
              ['Phone', PHONE],
              ['DNI', DNI],
            ]),
        ),
      (t) => {
        assert.match(
          t,
          /^# Contract\n\nSeller: Contact ⟦EMAIL_1⟧, IBAN ⟦IBAN_1⟧\n\n\| Field \| Value \|\n\| --- \| --- \|\n\| Phone \| ⟦PHONE_1⟧ \|\n\| DNI \| ⟦DNI_NIF_1⟧ \|\n$/,
        );
      },
    ],
    [
      'split.docx',
      () =>
        docx(
          `<w:p>${wordRun('Hello ')}${wordRun('World', { b: true })}${wordRun('!')}</w:p>` +
            `<w:p>${wordRun('john.')}${wordRun('bold', { b: true })}${wordRun(`@example.com; ${LINE}`)}</w:p>`,
        ),
      (t) => assert.equal(t, 'Hello **World**!\n\n⟦EMAIL_1⟧; Contact ⟦EMAIL_2⟧, IBAN ⟦IBAN_1⟧\n'),
    ],
    [
      'report.pdf',
      () => textPdf([[LINE, `Phone ${PHONE}`], [`DNI ${DNI}`]]),
      (t) => assert.equal(t, 'Contact ⟦EMAIL_1⟧, IBAN ⟦IBAN_1⟧\nPhone ⟦PHONE_1⟧\n\n---\n\nDNI ⟦DNI_NIF_1⟧\n'),
    ],
  ];
  for (const [name, make, check] of cases) {
    test(name, async () => {
      const r = await maskFile(withOcr, name, await make());
      assertMasked(r, [EMAIL, IBAN, PHONE, DNI, '943 476 5919']);
      check(renumbered(r.body.text), r.body);
    });
  }

  test('shares the mapping of /mask and honours the policy', async () => {
    const first = await withOcr.post('/mask', { text: `write to ${EMAIL}` });
    const r = await maskFile(withOcr, 'a.txt', Buffer.from(`${EMAIL} ${PHONE}`), {
      mappingId: first.body.mappingId,
      policy: { default: 'REDACT', phone: 'KEEP' },
      includeSpans: true,
    });
    assert.equal(r.body.text, `${first.body.text.slice('write to '.length)} ${PHONE}`);
    assert.equal(r.body.mappingId, first.body.mappingId);
    assert.equal(r.body.spans.length, 2);
    const back = await withOcr.post('/unmask', { mappingId: r.body.mappingId, text: r.body.text });
    assert.equal(back.body.text, `${EMAIL} ${PHONE}`);
  });
});

describe('OCR reads scans and images from the language data on disk', () => {
  test('a PDF without a text layer and a PNG of text are read and masked', async () => {
    const scan = await maskFile(
      withOcr,
      'scan.pdf',
      await scannedPdf([`Mail ${EMAIL}`, `Phone ${PHONE}`, `NIF ${DNI}`]),
    );
    assertMasked(scan, [EMAIL, PHONE, DNI.slice(0, 8)]);
    assert.deepEqual(scan.body.counts, { email: 1, phone: 1, dni_nif: 1 });
    const png = await maskFile(withOcr, 'photo.png', await pngOf(await textPdf([[`Mail ${EMAIL}`]], { size: 16 })));
    assertMasked(png, [EMAIL]);
  });

  test('a scanned letter restores each person as written, with linkage as above Standard', async (t) => {
    withOcr.config.linkage = true;
    t.after(() => {
      withOcr.config.linkage = false;
    });
    const scan = await maskFile(
      withOcr,
      'letter.pdf',
      await scannedPdf([
        'Mrs Eileen Fitzgerald, 3 Orchard Lane, Leeds.',
        'Dear Mrs Fitzgerald, your son Colm Fitzgerald wrote.',
      ]),
    );
    assert.equal(scan.status, 200);
    assert.doesNotMatch(scan.body.text, /Fitzgerald|Colm|Eileen/);
    const back = await withOcr.post('/unmask', { mappingId: scan.body.mappingId, text: scan.body.text });
    assert.match(
      back.body.text,
      /Mrs Eileen Fitzgerald, 3 Orchard Lane, Leeds\.\s+Dear Mrs Fitzgerald, your son Colm Fitzgerald wrote\./,
    );
    assert.equal(back.body.unrestored, 0);
  });

  test('forceOcr reads a text PDF from its rendering', async () => {
    const r = await maskFile(withOcr, 'garbled.pdf', await textPdf([[`Mail ${EMAIL}`]], { size: 16 }), {
      forceOcr: true,
    });
    assertMasked(r, [EMAIL]);
    assert.ok(withOcr.logs.some((l) => l.startsWith('document read: pdf')));
  });

  test('a PNG is read to the grey its drawing on white gives, whatever its colour type, depth, filters and interlacing', async () => {
    const wave = (x, y, c) => (x * 7 + y * 13 + c * 50) % 256;
    const cases = [
      ['grey', { type: 0, sample: wave }],
      ['grey, 1 bit', { type: 0, depth: 1, sample: (x, y) => ((x + y) % 3 === 0 ? 1 : 0) }],
      ['grey, 2 bits', { type: 0, depth: 2, sample: (x, y) => (x + y) % 4 }],
      ['grey, 4 bits', { type: 0, depth: 4, sample: (x, y) => (x * 3 + y) % 16 }],
      [
        'grey, one level clear',
        { type: 0, sample: (x, y) => ((x + y) % 2 ? 100 : wave(x, y, 0)), chunks: { tRNS: [0, 100] } },
      ],
      ['RGB', { type: 2, sample: wave }],
      [
        'RGB, one colour clear',
        {
          type: 2,
          sample: (x, y, c) => (x % 3 ? [10, 20, 30][c] : wave(x, y, c)),
          chunks: { tRNS: [0, 10, 0, 20, 0, 30] },
        },
      ],
      [
        'palette of 4 bits, entries partly clear',
        {
          type: 3,
          depth: 4,
          sample: (x, y) => (x + 2 * y) % 16,
          chunks: {
            PLTE: Array.from({ length: 48 }, (_, i) => (i * 37) % 256),
            tRNS: Array.from({ length: 16 }, (_, i) => i * 17),
          },
        },
      ],
      ['grey and alpha', { type: 4, sample: wave }],
      ['RGBA', { type: 6, sample: (x, y, c) => (c === 3 ? (x * 29 + y * 11) % 256 : wave(x, y, c)) }],
      ['16-bit grey', { type: 0, depth: 16, sample: (x, y) => x * 1000 + y * 300 }],
      ['16-bit RGBA', { type: 6, depth: 16, sample: (x, y, c) => (x * 1700 + y * 900 + c * 20000) % 65536 }],
      ['interlaced RGB', { type: 2, sample: wave, interlaced: true }],
      [
        'interlaced palette of 2 bits',
        {
          type: 3,
          depth: 2,
          sample: (x, y) => (x + y) % 4,
          interlaced: true,
          chunks: { PLTE: [0, 0, 0, 90, 90, 90, 180, 180, 180, 255, 0, 0] },
        },
      ],
    ];
    // The graphics library's own decoder, on files it reads safely, is the reference.
    const { loadImage } = await import('@napi-rs/canvas');
    const drawn = async (file) => {
      const image = await loadImage(file);
      const { createCanvas } = await import('@napi-rs/canvas');
      const canvas = createCanvas(image.width, image.height);
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(0, 0, image.width, image.height);
      ctx.drawImage(image, 0, 0);
      return greyAndFree(canvas);
    };
    for (const [name, spec] of cases) {
      for (const [width, height] of [
        [37, 12],
        [3, 2],
      ]) {
        const file = png({ width, height, ...spec });
        const grey = await greyPage(file);
        assert.deepEqual(grey, await drawn(file), `${name}, ${width} x ${height}`);
        assert.deepEqual(greyAndFree(await decodeImage(file)), grey, `${name}, ${width} x ${height}, for painting`);
      }
    }
    // The text is what is read, not the tones: a gamma of the file's own is not applied.
    const plain = png({ width: 37, height: 12, type: 2, sample: wave });
    const gamma = png({ width: 37, height: 12, type: 2, sample: wave, chunks: { gAMA: [0, 0, 0x88, 0x88] } });
    assert.deepEqual(await greyPage(gamma), await greyPage(plain));
  });

  test('without OCR installed, a scan is refused with the way to install it', async () => {
    for (const [name, bytes] of [
      ['scan.pdf', await scannedPdf(['x'])],
      ['photo.png', await pngOf(await textPdf([['x']]))],
    ]) {
      const r = await maskFile(withoutOcr, name, bytes);
      assert.equal(r.status, 422);
      assert.match(r.body.error, /OCR.*not available.*Settings → Detection → Download full model/);
    }
  });
});

describe('/burn-file destroys what it covers', () => {
  test('a redacted PDF keeps no text, no metadata, and OCR of it finds none of the values', async () => {
    const source = await textPdf([[LINE, `Phone ${PHONE} today`, 'Nothing here'], [`DNI ${DNI}`]], {
      size: 14,
      title: EMAIL,
    });
    const before = Buffer.from(source);
    const r = await burnFile(withOcr, 'deal.pdf', source, { policy: { default: 'REDACT' } });
    assert.equal(r.status, 200, JSON.stringify(r.body));
    assert.equal(r.body.image, false);
    assert.equal(r.body.pages, 2);
    assert.equal(r.body.redactions, 4);
    assert.deepEqual(r.body.counts, { email: 1, iban: 1, phone: 1, dni_nif: 1 });
    assert.deepEqual(source, before);

    const out = Buffer.from(r.body.dataBase64, 'base64');
    const reopened = await PDFDocument.load(out);
    assert.equal(reopened.getTitle(), undefined);
    assert.equal(reopened.getAuthor(), undefined);
    assert.ok(!out.includes(Buffer.from(EMAIL)));
    const doc = await openPdf(new Uint8Array(out));
    let ocrSeen = '';
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      assert.equal((await pageText(page)).text, '', 'no text layer survives');
      const { canvas } = await renderPage(page, 300);
      ocrSeen += (await ocrText(await canvas.encode('png'))) + '\n';
    }
    await doc.destroy();
    assert.match(ocrSeen, /Nothing here/);
    for (const v of [EMAIL, IBAN, PHONE, DNI, '612', '0418', '12345678'])
      assert.ok(!ocrSeen.includes(v), `${v} readable after redaction`);
  });

  test('an image comes back as a PNG with the words painted out', async () => {
    const lines = [`Mail img.leak@example.com now`, `Phone ${PHONE}`, 'Card 4111 111111111111 ok'];
    const png = await pngOf(await textPdf([lines], { size: 16 }), 200);
    const r = await burnFile(withOcr, 'shot.png', png);
    assert.equal(r.status, 200, JSON.stringify(r.body));
    assert.equal(r.body.image, true);
    assert.equal(r.body.checked, true);
    assert.deepEqual(r.body.counts, { email: 1, phone: 1, credit_card: 1 });
    const out = Buffer.from(r.body.dataBase64, 'base64');
    assert.equal(out.readUInt32BE(0), 0x89504e47);
    const seen = await ocrText(out);
    assert.match(seen, /Phone/);
    for (const v of ['img', 'example', '612 345', '345 678', '4111', '1111'])
      assert.ok(!seen.includes(v), `${v} readable after redaction`);
  });

  test('a word that OCR split off a value is painted with it', () => {
    const box = (x0, x1) => ({ x0, x1, y0: 10, y1: 30 });
    // "img." | "leak@example.com" | "now": the first two 2 px apart, the last a blank away.
    const words = [
      { start: 0, end: 4, bbox: box(0, 40) },
      { start: 5, end: 21, bbox: box(42, 200) },
      { start: 22, end: 25, bbox: box(212, 250) },
    ];
    const rects = wordRects(words, 1, [{ start: 5, end: 21 }]);
    assert.deepEqual(
      rects.map((r) => [r[0] + 2, r[2] - 2]),
      [
        [0, 40],
        [42, 200],
      ],
    );
  });

  test('what a page draws is painted, however its text layer holds it', async () => {
    for (const [name, type, , draw] of DRAWN_APART) {
      const r = await burnFile(withoutOcr, 'drawn.pdf', await drawnPdf(draw(600)));
      assert.equal(r.status, 200, `${name}: ${JSON.stringify(r.body)}`);
      assert.deepEqual(r.body.counts, { [type]: 1 }, name);
      assert.equal(r.body.checked, false, 'without OCR the copy is not read back');
    }
  });

  test('every painted page is read back with OCR and what it still shows is painted too', async () => {
    const source = await drawnPdf(...DRAWN_APART.map(([, , , draw], i) => draw(720 - 60 * i)), lyingFont(360));
    const r = await burnFile(withOcr, 'drawn.pdf', source);
    assert.equal(r.status, 200, JSON.stringify(r.body));
    assert.equal(r.body.checked, true);
    // The lying font's card is found only on the painted page.
    assert.deepEqual(r.body.counts, { email: 3, credit_card: 3 });
    const seen = await ocrText(await pngOf(Buffer.from(r.body.dataBase64, 'base64'), 300));
    assert.match(seen, /Another line below/);
    for (const [, , value] of DRAWN_APART) assert.ok(!seen.includes(value), `${value} readable after redaction`);
    assert.doesNotMatch(seen, /4111|5555|example/);
  });

  test('values the policy keeps are not painted', async () => {
    const r = await burnFile(withOcr, 'a.pdf', await textPdf([[LINE]]), {
      policy: { default: 'REDACT', iban: 'KEEP' },
    });
    assert.equal(r.body.redactions, 1);
    assert.deepEqual(r.body.counts, { email: 1 });
  });
});

// Files cut short or damaged where image decoders and PDF readers trip: a PNG cut inside its
// header, a JPEG cut inside its tables, a WebP cut after its header, a PDF whose page tree leads
// back into itself. [name, make, error]
const picture = async (format) => {
  const { createCanvas } = await import('@napi-rs/canvas');
  const canvas = createCanvas(160, 30);
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, 160, 30);
  ctx.fillStyle = '#000';
  ctx.fillText(EMAIL, 2, 20);
  return canvas.encodeSync(format);
};
const damaged = [
  ['cut.png', async () => (await picture('png')).subarray(0, 60), /cannot be decoded/],
  ['cut.jpg', async () => (await picture('jpeg')).subarray(0, 300), /cannot be decoded/],
  ['cut.webp', async () => (await picture('webp')).subarray(0, 40), /cannot be decoded/],
  ['looped.pdf', async () => (await loopedPdfs())[1], /damaged or is not a PDF/],
];

describe('bad and hostile files get a clear 4xx and the next request is served', () => {
  let encrypted;
  before(async () => {
    // A PDF whose standard security handler wants a password this service does not have.
    const doc = await PDFDocument.create();
    doc.addPage([100, 100]);
    const plain = Buffer.from(await doc.save({ useObjectStreams: false })).toString('latin1');
    const handler = `/Encrypt << /Filter /Standard /V 1 /R 2 /O <${'ab'.repeat(32)}> /U <${'cd'.repeat(32)}> /P -4 >>`;
    const id = `/ID [<${'0'.repeat(32)}><${'0'.repeat(32)}>]`;
    encrypted = Buffer.from(
      plain.replace(/trailer\s*<</, (m) => `${m} ${handler} ${id}`),
      'latin1',
    );
  });

  const cases = [
    [
      'data.json',
      () => Buffer.from('{}'),
      415,
      /unsupported file type: Oskra reads md, markdown, txt, csv, tsv, rtf, docx, pdf, png, jpg, jpeg, webp files/,
    ],
    ['README', () => Buffer.from('x'), 415, /unsupported file type/],
    ['broken.pdf', () => Buffer.from('%PDF-1.7\nnot really'), 422, /damaged or is not a PDF/],
    ['notes.pdf', () => Buffer.from('plain text'), 422, /damaged or is not a PDF/],
    ['locked.pdf', () => encrypted, 422, /encrypted/],
    ['word.docx', () => Buffer.from('this is not a zip'), 422, /not a zip archive/],
    ['empty.docx', () => zip({ 'hello.txt': 'hi' }), 422, /damaged or is not a Word document/],
    ['escape.docx', () => zip({ '../../escape.txt': 'x', 'word/document.xml': '<w:document/>' }), 422, /damaged/],
    [
      'lying.docx',
      () => zip({ 'word/document.xml': Buffer.alloc(2_000_000) }, { lie: { 'word/document.xml': 1000 } }),
      422,
      /damaged/,
    ],
    ['scan.png', () => Buffer.from('\x89PNG\r\n\x1a\n garbage garbage garbage', 'latin1'), 422, /cannot be decoded/],
    ['huge.png', () => hugePngHeader(100_000, 100_000), 413, /too large \(10000 megapixels; at most 60\)/],
    ['letter.rtf', () => Buffer.from('{\\notrtf}'), 422, /not an RTF document/],
    ...damaged.map(([name, make, message]) => [name, make, 422, message]),
  ];
  for (const [name, make, status, message] of cases) {
    test(name, async () => {
      const r = await maskFile(withOcr, name, await make());
      assert.equal(r.status, status, JSON.stringify(r.body));
      assert.match(r.body.error, message);
    });
  }

  test('a damaged image or PDF sent to be burned is refused, and the next request is served', async () => {
    for (const [name, make, message] of damaged) {
      const r = await burnFile(withOcr, name, await make());
      assert.equal(r.status, 422, `${name}: ${JSON.stringify(r.body)}`);
      assert.match(r.body.error, message, name);
    }
    assert.equal(renumbered((await maskFile(withOcr, 'ok.txt', Buffer.from(EMAIL))).body.text), '⟦EMAIL_1⟧');
  });

  test('burn refuses formats it cannot paint, and base64 that is not base64', async () => {
    let r = await burnFile(withOcr, 'contract.docx', docx(para('x')));
    assert.equal(r.status, 415);
    assert.equal(r.body.error, 'permanent redaction works on pdf, png, jpg, jpeg, webp files only');
    r = await withOcr.post('/mask-file', { filename: 'a.txt', dataBase64: 'not base64!' });
    assert.equal(r.status, 400);
    r = await withOcr.post('/mask-file', { filename: 'a.txt' });
    assert.equal(r.body.error, 'missing field: dataBase64');
  });

  test('a PDF of thousands of pages is refused by its page count', async () => {
    const doc = await PDFDocument.create();
    for (let i = 0; i <= LIMITS.pdfPages; i++) doc.addPage([100, 100]);
    const r = await maskFile(withOcr, 'long.pdf', await doc.save());
    assert.equal(r.status, 413);
    assert.equal(r.body.error, `this PDF has ${LIMITS.pdfPages + 1} pages; at most ${LIMITS.pdfPages} are read`);
    const next = await maskFile(withOcr, 'ok.txt', Buffer.from(EMAIL));
    assert.equal(renumbered(next.body.text), '⟦EMAIL_1⟧');
  });

  test('a burn draws every page, so more pages than are drawn at once are refused before any is', async () => {
    const pages = Array.from({ length: LIMITS.renderedPages + 1 }, () => ['Nothing to paint here']);
    const r = await burnFile(withOcr, 'long.pdf', await textPdf(pages));
    assert.equal(r.status, 413);
    assert.equal(
      r.body.error,
      `this PDF has ${LIMITS.renderedPages + 1} pages; at most ${LIMITS.renderedPages} can be read with OCR or redacted at once`,
    );
  });

  test('an image too large to draw is refused before any page is drawn', async () => {
    const doc = await PDFDocument.create();
    const page = doc.addPage([200, 200]);
    page.drawText('Mail ana@example.com', { x: 10, y: 150, size: 12 });
    const image = doc.context.stream(new Uint8Array(64), {
      Type: 'XObject',
      Subtype: 'Image',
      Width: 30000,
      Height: 30000,
      ColorSpace: 'DeviceGray',
      BitsPerComponent: 8,
    });
    const name = page.node.newXObject('Im', doc.context.register(image));
    page.pushOperators(pushGraphicsState(), scale(100, 100), drawObject(name), popGraphicsState());
    const bytes = await doc.save();
    for (const [svc, send] of [
      [withoutOcr, burnFile],
      [withOcr, (s, n, b) => maskFile(s, n, b, { forceOcr: true })],
    ]) {
      const r = await send(svc, 'huge.pdf', bytes);
      assert.equal(r.status, 413, JSON.stringify(r.body));
      assert.match(r.body.error, /image too large to draw \(900 megapixels; at most 60\)/);
    }
  });

  test('a zip bomb is refused once its inflated size passes the budget', () => {
    const saved = LIMITS.docxInflatedBytes;
    LIMITS.docxInflatedBytes = 1_000_000;
    try {
      assert.throws(() => guardZip(zip({ 'word/document.xml': Buffer.alloc(3_000_000) })), /unpacks to more than/);
      assert.throws(
        () => guardZip(zip({ a: Buffer.alloc(600_000), b: Buffer.alloc(600_000) })),
        /unpacks to more than/,
      );
      guardZip(zip({ a: Buffer.alloc(400_000), b: Buffer.alloc(400_000) }));
    } finally {
      LIMITS.docxInflatedBytes = saved;
    }
  });
});

describe('document jobs', () => {
  test('a full queue answers busy at once instead of growing', async () => {
    const jobs = documentLane({ ocr: {}, running: 1, waiting: 1 });
    const bytes = await textPdf(Array.from({ length: 40 }, () => [LINE]));
    const job = () => jobs.run('readDocument', { filename: 'a.pdf', bytes: new Uint8Array(bytes) });
    const first = job();
    const second = job();
    await assert.rejects(job(), (err) => err.status === 503 && /try again/.test(err.message));
    const [a, b] = await Promise.all([first, second]);
    assert.equal(a.pages, 40);
    assert.equal(b.pages, 40);
  });

  test('pages are read by up to `parallel` recognizers at once; one that fails is replaced', async () => {
    const ocr = new Ocr({ assetsDir: ocrDir, langs: ['eng'], parallel: 2 });
    let reading = 0;
    let most = 0;
    let made = 0;
    ocr.create = async () => {
      made++;
      return {
        async recognize(image) {
          most = Math.max(most, ++reading);
          await new Promise((resolve) => setTimeout(resolve, 5));
          reading--;
          if (image === 'bad') throw new Error('unreadable');
          return { data: { blocks: [{ paragraphs: [{ lines: [{ words: [{ text: image, bbox: {} }] }] }] }] } };
        },
        terminate: async () => {},
      };
    };
    const pages = ['a', 'b', 'bad', 'c', 'd', 'e'];
    const results = await Promise.allSettled(pages.map((p) => ocr.recognize(p)));
    await ocr.close();
    assert.deepEqual(
      results.map((r) => r.value?.text ?? r.reason.message),
      ['a', 'b', 'OCR could not read this document', 'c', 'd', 'e'],
    );
    assert.equal(most, 2);
    assert.equal(made, 3);
  });

  test('a tall page is cut where no line of text is, and its bands read side by side', async () => {
    const width = 100;
    const height = 1400;
    const head = Buffer.from(`P5\n${width} ${height}\n255\n`, 'latin1');
    const page = new Uint8Array(head.length + width * height).fill(255);
    page.set(head);
    // Lines of ink everywhere but rows 600-640 and 1000-1400, then a line in faint grey that a
    // band must still hold.
    for (let y = 0; y < 1000; y++)
      if (y < 600 || y >= 640) page.fill(0, head.length + y * width, head.length + y * width + 10);
    for (let y = 1200; y < 1210; y++) page.fill(180, head.length + y * width, head.length + y * width + 10);
    const ocr = new Ocr({ assetsDir: ocrDir, langs: ['eng'], parallel: 2 });
    const bands = [];
    ocr.create = async () => ({
      async recognize(image) {
        bands.push(Buffer.from(image.subarray(0, 16)).toString('latin1').split('\n')[1]);
        const word = `w${bands.length}`;
        return {
          data: {
            blocks: [{ paragraphs: [{ lines: [{ words: [{ text: word, bbox: { x0: 1, y0: 5, x1: 9, y1: 15 } }] }] }] }],
          },
        };
      },
      terminate: async () => {},
    });
    const { text, words } = await ocr.recognize(page);
    await ocr.close();
    // Cuts in the gap between the two blocks of lines and in the blank rows above the faint line;
    // the blank rows below it and right of the ink are left out.
    const sizes = bands.map((b) => b.split(' ').map(Number));
    const cuts = [0, sizes[0][1], sizes[0][1] + sizes[1][1]];
    assert.ok(cuts[1] > 600 && cuts[1] < 640, `cut at row ${cuts[1]}`);
    assert.ok(cuts[2] > 1000 && cuts[2] < 1200, `cut at row ${cuts[2]}`);
    assert.deepEqual(
      sizes.map(([w]) => w),
      [42, 42, 42],
    );
    assert.equal(cuts[2] + sizes[2][1], 1242);
    assert.equal(text, 'w1\n\nw2\n\nw3');
    assert.deepEqual(
      words.map((w) => [w.start, w.bbox.y0]),
      [
        [0, 5],
        [4, cuts[1] + 5],
        [8, cuts[2] + 5],
      ],
    );
  });

  test('a job that runs too long is stopped with a clear error', async () => {
    const jobs = documentLane({ ocr: {}, maxMs: 1 });
    const bytes = await textPdf(Array.from({ length: 40 }, () => [LINE]));
    await assert.rejects(
      jobs.run('readDocument', { filename: 'a.pdf', bytes: new Uint8Array(bytes) }),
      (err) => err.status === 413 && /too long/.test(err.message),
    );
  });
});

function hugePngHeader(width, height) {
  const b = Buffer.alloc(64);
  Buffer.from('\x89PNG\r\n\x1a\n', 'latin1').copy(b, 0);
  b.writeUInt32BE(13, 8);
  b.write('IHDR', 12, 'latin1');
  b.writeUInt32BE(width, 16);
  b.writeUInt32BE(height, 20);
  return b;
}
