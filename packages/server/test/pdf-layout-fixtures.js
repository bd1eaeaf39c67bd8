// Small PDFs drawn by hand for what a word processor does not make: a stamp annotation whose
// appearance draws text, and text in a Type3 font whose glyphs advance unevenly.
import { PDFDocument, PDFName, StandardFonts } from 'pdf-lib';

async function page() {
  const doc = await PDFDocument.create();
  const sheet = doc.addPage([595, 842]);
  const font = await doc.embedFont(StandardFonts.Helvetica);
  sheet.drawText('Statement of account', { x: 50, y: 790, size: 14, font });
  return { doc, sheet, font };
}

export async function stampPdf() {
  const { doc, sheet, font } = await page();
  const look = doc.context.stream(
    'BT /F1 12 Tf 6 20 Td (Approved by ana.garcia@example.com) Tj 0 -14 Td (Card 4111 1111 1111 1111) Tj ET',
    { Type: 'XObject', Subtype: 'Form', BBox: [0, 0, 280, 40], Resources: { Font: { F1: font.ref } } },
  );
  const stamp = doc.context.obj({
    Type: 'Annot',
    Subtype: 'Stamp',
    Rect: [50, 600, 330, 640],
    AP: { N: doc.context.register(look) },
    F: 4,
  });
  sheet.node.set(PDFName.of('Annots'), doc.context.obj([doc.context.register(stamp)]));
  return Buffer.from(await doc.save());
}

// Each glyph a filled box as wide as its advance allows, the advances anything from 300 to 1300
// thousandths of the type size: a value's place in its run cannot be told from its letters.
export const TYPE3_LINE = 'Mail ana.garcia@example.com now';
export async function type3Pdf() {
  const { doc, sheet } = await page();
  const letters = [...new Set(TYPE3_LINE.replaceAll(' ', ''))];
  const width = (i) => 300 + ((i * 37) % 5) * 250;
  const procs = {};
  const differences = [];
  letters.forEach((c, i) => {
    const w = width(i);
    procs[`g${i}`] = doc.context.register(doc.context.stream(`${w} 0 0 0 ${w - 60} 700 d1 20 0 ${w - 80} 700 re f`));
    differences.push(c.charCodeAt(0), PDFName.of(`g${i}`));
  });
  const widths = [];
  for (let code = 32; code <= 126; code++) {
    const k = letters.indexOf(String.fromCharCode(code));
    widths.push(code === 32 ? 400 : k < 0 ? 0 : width(k));
  }
  const hex = (c) => c.charCodeAt(0).toString(16).padStart(2, '0');
  const cmap = [
    '/CIDInit /ProcSet findresource begin 12 dict begin begincmap',
    '/CMapName /Boxes def 1 begincodespacerange <00> <ff> endcodespacerange',
    `${letters.length + 1} beginbfchar <20> <0020> ${letters.map((c) => `<${hex(c)}> <00${hex(c)}>`).join(' ')} endbfchar`,
    'endcmap CMapName currentdict /CMap defineresource pop end end',
  ].join('\n');
  const font = doc.context.register(
    doc.context.obj({
      Type: 'Font',
      Subtype: 'Type3',
      FontBBox: [0, 0, 1300, 700],
      FontMatrix: [0.001, 0, 0, 0.001, 0, 0],
      CharProcs: procs,
      Encoding: { Type: 'Encoding', Differences: differences },
      FirstChar: 32,
      LastChar: 126,
      Widths: widths,
      Resources: {},
      ToUnicode: doc.context.register(doc.context.stream(cmap)),
    }),
  );
  const fonts = sheet.node.Resources().lookup(PDFName.of('Font'));
  fonts.set(PDFName.of('T3'), font);
  const text = [...TYPE3_LINE].map(hex).join('');
  sheet.node.addContentStream(doc.context.register(doc.context.stream(`BT /T3 14 Tf 50 600 Td <${text}> Tj ET`)));
  return Buffer.from(await doc.save());
}
