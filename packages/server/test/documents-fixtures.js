// Small documents made on the spot, one per format, for the document tests.
import { crc32, deflateRawSync, deflateSync } from 'node:zlib';
import { PDFDocument, PDFName, PDFString, StandardFonts, setCharacterSpacing } from 'pdf-lib';
import { openPdf, renderPage } from '../src/documents/pdf.js';

// A zip archive from { name: text | Buffer }, deflated; `lie` sets a declared size by name.
export function zip(files, { lie = {} } = {}) {
  const locals = [];
  const central = [];
  let offset = 0;
  for (const [name, content] of Object.entries(files)) {
    const data = Buffer.isBuffer(content) ? content : Buffer.from(content, 'utf8');
    const packed = deflateRawSync(data);
    const nameBuf = Buffer.from(name, 'utf8');
    const size = lie[name] ?? data.length;
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt16LE(8, 8);
    head.writeUInt32LE(crc32(data), 14);
    head.writeUInt32LE(packed.length, 18);
    head.writeUInt32LE(size, 22);
    head.writeUInt16LE(nameBuf.length, 26);
    locals.push(head, nameBuf, packed);
    const dir = Buffer.alloc(46);
    dir.writeUInt32LE(0x02014b50, 0);
    dir.writeUInt16LE(20, 4);
    dir.writeUInt16LE(20, 6);
    dir.writeUInt16LE(8, 10);
    dir.writeUInt32LE(crc32(data), 16);
    dir.writeUInt32LE(packed.length, 20);
    dir.writeUInt32LE(size, 24);
    dir.writeUInt16LE(nameBuf.length, 28);
    dir.writeUInt32LE(offset, 42);
    central.push(dir, nameBuf);
    offset += 30 + nameBuf.length + packed.length;
  }
  const cd = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(central.length / 2, 8);
  end.writeUInt16LE(central.length / 2, 10);
  end.writeUInt32LE(cd.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, cd, end]);
}

const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';
const run = (t) => `<w:r><w:t xml:space="preserve">${t}</w:t></w:r>`;
export const para = (t, style) => `<w:p>${style ? `<w:pPr><w:pStyle w:val="${style}"/></w:pPr>` : ''}${run(t)}</w:p>`;
export const table = (rows) =>
  `<w:tbl>${rows.map((r) => `<w:tr>${r.map((c) => `<w:tc>${para(c)}</w:tc>`).join('')}</w:tr>`).join('')}</w:tbl>`;

// A Word document whose body is the given WordprocessingML.
export function docx(body) {
  return zip({
    '[Content_Types].xml':
      '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
    '_rels/.rels':
      '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
    'word/document.xml': `<?xml version="1.0"?><w:document ${W}><w:body>${body}</w:body></w:document>`,
  });
}

// Word documents as word processors write them: runs with their properties, revision ids and
// language, proofing marks and bookmarks between them, styles, numbering for lists, tables with
// their properties, links through relationships, fields and footnotes.
const WORD_NS =
  'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" ' +
  'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" ' +
  'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" ' +
  'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" ' +
  'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" ' +
  'xmlns:v="urn:schemas-microsoft-com:vml" mc:Ignorable="w14 wps"';
const escapeXml = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
let revision = 0x00a1b2c3;
const rsid = () => (revision = (revision * 7 + 0x1f3) % 0xffffff).toString(16).toUpperCase().padStart(8, '0');

export const wordRun = (text, { b = false, i = false, style = null } = {}) => {
  const id = rsid();
  const props =
    (style ? `<w:rStyle w:val="${style}"/>` : '') +
    '<w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Arial"/>' +
    (b ? '<w:b/><w:bCs/>' : '') +
    (i ? '<w:i/><w:iCs/>' : '') +
    '<w:sz w:val="22"/><w:szCs w:val="22"/><w:lang w:val="en-GB" w:eastAsia="en-US"/>';
  return `<w:r w:rsidR="${id}" w:rsidRPr="${id}"><w:rPr>${props}</w:rPr><w:t xml:space="preserve">${escapeXml(text)}</w:t></w:r>`;
};
export const proofed = (text, options) =>
  `<w:proofErr w:type="spellStart"/>${wordRun(text, options)}<w:proofErr w:type="spellEnd"/>`;
export const wordPara = (content, { style = null, list = null } = {}) => {
  const props =
    (style ? `<w:pStyle w:val="${style}"/>` : '') +
    (list ? `<w:numPr><w:ilvl w:val="${list[1]}"/><w:numId w:val="${list[0]}"/></w:numPr>` : '') +
    '<w:spacing w:after="160" w:line="259" w:lineRule="auto"/><w:rPr><w:lang w:val="en-GB"/></w:rPr>';
  return `<w:p w:rsidR="${rsid()}" w:rsidRDefault="${rsid()}" w14:paraId="${rsid()}" w14:textId="77777777"><w:pPr>${props}</w:pPr><w:bookmarkStart w:id="0" w:name="_GoBack"/><w:bookmarkEnd w:id="0"/>${content}</w:p>`;
};
export const wordLink = (id, text) =>
  `<w:hyperlink r:id="${id}" w:history="1">${wordRun(text, { style: 'Hyperlink' })}</w:hyperlink>`;
export const wordField = (instruction, result) =>
  '<w:r><w:fldChar w:fldCharType="begin"/></w:r>' +
  `<w:r><w:instrText xml:space="preserve"> ${escapeXml(instruction)} </w:instrText></w:r>` +
  '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' +
  wordRun(result) +
  '<w:r><w:fldChar w:fldCharType="end"/></w:r>';
export const footnoteMark = (id) =>
  `<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="${id}"/></w:r>`;
export const wordTable = (rows) =>
  '<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/><w:tblLook w:val="04A0"/></w:tblPr>' +
  `<w:tblGrid>${rows[0].map(() => '<w:gridCol w:w="4508"/>').join('')}</w:tblGrid>` +
  rows
    .map(
      (r) =>
        `<w:tr w:rsidR="${rsid()}"><w:trPr><w:cantSplit/></w:trPr>` +
        r.map((c) => `<w:tc><w:tcPr><w:tcW w:w="4508" w:type="dxa"/></w:tcPr>${wordPara(wordRun(c))}</w:tc>`).join('') +
        '</w:tr>',
    )
    .join('') +
  '</w:tbl>';

const WORD_STYLES = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles ${WORD_NS}><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi"/></w:rPr></w:rPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>
<w:style w:type="paragraph" w:styleId="Titre1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:pPr><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/></w:style>
<w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/><w:rPr><w:color w:val="0563C1"/><w:u w:val="single"/></w:rPr></w:style>
<w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>
<w:style w:type="character" w:styleId="FootnoteReference"><w:name w:val="footnote reference"/><w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>
<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/></w:style></w:styles>`;

// numId 1: bullets, numId 2: decimal numbers, both with two levels.
const WORD_NUMBERING = `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:numbering ${WORD_NS}>
<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="hybridMultilevel"/><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="·"/></w:lvl><w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="o"/></w:lvl></w:abstractNum>
<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl><w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%2)"/></w:lvl></w:abstractNum>
<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:lvlOverride></w:num>
</w:numbering>`;

const RELS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

// A Word document of the given body, with styles, numbering, footnotes and the links named in
// `links` ({ id: url }).
export function wordDocx(body, { links = {}, footnotes = {} } = {}) {
  const rels = [
    `<Relationship Id="rIdStyles" Type="${RELS}/styles" Target="styles.xml"/>`,
    `<Relationship Id="rIdNumbering" Type="${RELS}/numbering" Target="numbering.xml"/>`,
    `<Relationship Id="rIdFootnotes" Type="${RELS}/footnotes" Target="footnotes.xml"/>`,
    ...Object.entries(links).map(
      ([id, url]) =>
        `<Relationship Id="${id}" Type="${RELS}/hyperlink" Target="${escapeXml(url)}" TargetMode="External"/>`,
    ),
  ];
  const notes = Object.entries(footnotes)
    .map(([id, text]) => `<w:footnote w:id="${id}">${wordPara(wordRun(text))}</w:footnote>`)
    .join('');
  return zip({
    '[Content_Types].xml':
      '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>',
    '_rels/.rels': `<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${RELS}/officeDocument" Target="word/document.xml"/></Relationships>`,
    'word/_rels/document.xml.rels': `<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${rels.join('')}</Relationships>`,
    'word/document.xml': `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document ${WORD_NS}><w:body>${body}<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>`,
    'word/styles.xml': WORD_STYLES,
    'word/numbering.xml': WORD_NUMBERING,
    'word/footnotes.xml': `<?xml version="1.0"?><w:footnotes ${WORD_NS}>${notes}</w:footnotes>`,
  });
}

// Lines of a lease with identifiers in them, for documents of any length: `leaseLines(n, page)`
// gives n numbered lines of page `page` (from 0).
export const LEASE_LINES = [
  'Contact Ana Garcia at ana.garcia@example.com or +34 612 345 678 about the lease.',
  'Payments go to IBAN ES91 2100 0418 4502 0005 1332 before the fifth of each month.',
  'The tenant, NIF 12345678Z, keeps the keys until the inspection is signed off.',
  'Meeting notes: budget review, hiring plan and the office move next spring.',
];
export const leaseLines = (n, page = 0) =>
  Array.from({ length: n }, (_, i) => `${page + 1}.${i + 1} ${LEASE_LINES[i % LEASE_LINES.length]}`);

// A PDF with a text layer: one array of lines per page.
export async function textPdf(pages, { size = 11, title } = {}) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  if (title) {
    doc.setTitle(title);
    doc.setAuthor(title);
  }
  for (const lines of pages) {
    const page = doc.addPage([595, 842]);
    lines.forEach((line, i) => page.drawText(line, { x: 50, y: 780 - i * size * 1.5, size, font }));
  }
  return Buffer.from(await doc.save());
}

// One A4 page with a line of text, and whatever `draw(page, font, doc)` adds (Helvetica).
export async function drawnPdf(...draws) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const page = doc.addPage([595, 842]);
  page.drawText('Statement of account', { x: 50, y: 790, size: 14, font });
  for (const draw of draws) await draw(page, font, doc);
  return Buffer.from(await doc.save());
}

// Ways a page can draw a value that its plain text content does not hold as one piece, each
// with the type and the value it draws: [name, type, value, draw(y)(page, font, doc)].
export const DRAWN_APART = [
  [
    'a free-text annotation',
    'email',
    'ana.garcia@example.com',
    (y) => (page, font, doc) => {
      const stream = doc.context.stream('BT /F1 14 Tf 4 8 Td (Mail ana.garcia@example.com) Tj ET', {
        Type: 'XObject',
        Subtype: 'Form',
        BBox: [0, 0, 300, 30],
        Resources: { Font: { F1: font.ref } },
      });
      const note = doc.context.obj({
        Type: 'Annot',
        Subtype: 'FreeText',
        Rect: [50, y - 8, 350, y + 22],
        Contents: PDFString.of('Mail ana.garcia@example.com'),
        DA: PDFString.of('/Helv 14 Tf 0 g'),
        AP: { N: doc.context.register(stream) },
        F: 4,
      });
      page.node.set(PDFName.of('Annots'), doc.context.obj([doc.context.register(note)]));
    },
  ],
  [
    'a form field',
    'email',
    'lea.martin@example.org',
    (y) => (page, font, doc) => {
      const field = doc.getForm().createTextField('email');
      field.setText('lea.martin@example.org');
      field.addToPage(page, { x: 50, y: y - 6, width: 300, height: 24, font });
    },
  ],
  [
    'letter-spaced text',
    'credit_card',
    '4111 1111 1111 1111',
    (y) => (page, font) => {
      page.drawText('Card', { x: 50, y, size: 14, font });
      page.pushOperators(setCharacterSpacing(5));
      page.drawText('4111 1111 1111 1111', { x: 100, y, size: 14, font });
      page.pushOperators(setCharacterSpacing(0));
    },
  ],
  [
    'runs drawn out of order',
    'credit_card',
    '5555 5555 5555 4444',
    (y) => (page, font) => {
      const head = 'Visa 5555 5555 ';
      page.drawText('5555 4444', { x: 50 + font.widthOfTextAtSize(head, 14), y, size: 14, font });
      page.drawText(head, { x: 50, y, size: 14, font });
    },
  ],
  [
    'a line interleaved with another',
    'email',
    'joan.puig@example.net',
    (y) => (page, font) => {
      const head = 'Write joan.puig@';
      page.drawText(head, { x: 50, y, size: 14, font });
      page.drawText('Another line below', { x: 50, y: y - 20, size: 14, font });
      page.drawText('example.net today', { x: 50 + font.widthOfTextAtSize(head, 14), y, size: 14, font });
    },
  ],
];

// A font whose character map says letters where it draws digits: the text layer reads
// "Card hiii iiii iiii iiii" while the page shows a card number.
export const lyingFont = (y) => async (page, font, doc) => {
  const liar = await doc.embedFont(StandardFonts.Helvetica);
  page.drawText('Card 4111 1111 1111 1111', { x: 50, y, size: 14, font: liar });
  await liar.embed();
  const map = [...'oizehsbtag'].map((l, d) => `<${(0x30 + d).toString(16)}> <00${l.charCodeAt(0).toString(16)}>`);
  const cmap = [
    '/CIDInit /ProcSet findresource begin 12 dict begin begincmap',
    '/CMapName /Lying def 1 begincodespacerange <00> <ff> endcodespacerange',
    `${map.length} beginbfchar ${map.join(' ')} endbfchar`,
    '2 beginbfrange <20> <2f> <0020> <41> <7a> <0041> endbfrange',
    'endcmap CMapName currentdict /CMap defineresource pop end end',
  ].join('\n');
  doc.context.lookup(liar.ref).set(PDFName.of('ToUnicode'), doc.context.register(doc.context.stream(cmap)));
};

// The first page of a PDF rendered to a PNG.
export async function pngOf(pdfBytes, dpi = 200) {
  const doc = await openPdf(new Uint8Array(pdfBytes));
  try {
    const { canvas } = await renderPage(await doc.getPage(1), dpi);
    return Buffer.from(await canvas.encode('png'));
  } finally {
    await doc.destroy();
  }
}

// A PNG of `width` x `height` pixels whose samples (`depth` bits each, `channels` a pixel, per
// the colour type) come from `sample(x, y, channel)`, its rows filtered by each of the five
// filters in turn, interlaced when asked. `chunks` ({ name: bytes }) go before the pixels, e.g.
// PLTE, tRNS or gAMA.
export function png({ width, height, type, depth = 8, sample, chunks = {}, interlaced = false }) {
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  const bpp = Math.max(1, (channels * depth) >> 3);
  const passes = interlaced
    ? [
        [0, 0, 8, 8],
        [4, 0, 8, 8],
        [0, 4, 4, 8],
        [2, 0, 4, 4],
        [0, 2, 2, 4],
        [1, 0, 2, 2],
        [0, 1, 1, 2],
      ]
    : [[0, 0, 1, 1]];
  const rows = [];
  for (const [x0, y0, dx, dy] of passes) {
    const w = Math.ceil((width - x0) / dx);
    const h = Math.ceil((height - y0) / dy);
    if (w <= 0 || h <= 0) continue;
    const rowBytes = Math.ceil((w * channels * depth) / 8);
    let above = Buffer.alloc(rowBytes);
    for (let j = 0; j < h; j++) {
      const row = Buffer.alloc(rowBytes);
      for (let i = 0; i < w; i++)
        for (let c = 0; c < channels; c++) {
          const bit = (i * channels + c) * depth;
          const v = sample(x0 + i * dx, y0 + j * dy, c) & ((1 << depth) - 1);
          if (depth === 16) row.writeUInt16BE(v, bit / 8);
          else row[bit >> 3] |= v << (8 - depth - (bit & 7));
        }
      const filter = rows.length % 5;
      const out = Buffer.alloc(rowBytes + 1);
      out[0] = filter;
      for (let i = 0; i < rowBytes; i++) {
        const a = i >= bpp ? row[i - bpp] : 0;
        const b = above[i];
        const c = i >= bpp ? above[i - bpp] : 0;
        const p = a + b - c;
        const paeth =
          Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c)
            ? a
            : Math.abs(p - b) <= Math.abs(p - c)
              ? b
              : c;
        out[i + 1] = row[i] - [0, a, b, (a + b) >> 1, paeth][filter];
      }
      rows.push(out);
      above = row;
    }
  }
  const chunk = (name, data) => {
    const body = Buffer.concat([Buffer.from(name, 'latin1'), data]);
    const head = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(body));
    return Buffer.concat([head, body, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([depth, type, 0, 0, interlaced ? 1 : 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    ...Object.entries(chunks).map(([name, data]) => chunk(name, Buffer.from(data))),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// A scan: pages that are pictures of text, with no text layer.
export async function scannedPdf(lines) {
  const png = await pngOf(await textPdf([lines], { size: 14 }), 200);
  const doc = await PDFDocument.create();
  const image = await doc.embedPng(png);
  doc.addPage([595, 842]).drawImage(image, { x: 0, y: 0, width: 595, height: 842 });
  return Buffer.from(await doc.save());
}

// An RTF document holding the given paragraphs (ASCII, plus one escaped accent each).
export function rtf(paragraphs) {
  return Buffer.from(
    `{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\info{\\author Hidden Author}}\\f0 ${paragraphs.join('\\par\n')}\\par}`,
    'latin1',
  );
}
