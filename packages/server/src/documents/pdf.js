// @ts-check
import { createRequire } from 'node:module';
import path from 'node:path';
import { createCanvas } from '@napi-rs/canvas';
import {
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFName,
  PDFNumber,
  PDFRef,
  PDFStream,
  concatTransformationMatrix,
  drawObject,
  popGraphicsState,
  pushGraphicsState,
} from 'pdf-lib';
import { errors } from '../errors.js';
import { readingText } from './layout.js';
import { LIMITS } from './limits.js';

// pdf.js is loaded on first use: the service starts and masks text without paying for it.
let pdfjs = null;
async function library() {
  if (!pdfjs) {
    pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
    process.on('unhandledRejection', ownRejection);
  }
  return pdfjs;
}

// pdf.js fetches the nodes of a page tree ahead of its walk and leaves the promise of a node it
// never reaches unhandled when that node is damaged. In a thread that counts as a crash, which
// would fail the next document read there too, so its own exceptions (all made by one closure,
// whose stack they share) are let go; anything else ends the thread as it would have.
function ownRejection(reason) {
  if (!(reason instanceof Error && /BaseExceptionClosure/.test(reason.stack ?? ''))) throw reason;
}

// Font and character-map data ship inside the package; they are read from disk, never fetched.
const packageDir = path.dirname(createRequire(import.meta.url).resolve('pdfjs-dist/package.json'));
const dataDir = (name) => path.join(packageDir, name) + path.sep;

export async function openPdf(bytes) {
  const lib = await library();
  if (bytes.length < 5 || Buffer.from(bytes.subarray(0, 1024)).indexOf('%PDF-') < 0) throw errors.pdfDamaged();
  const task = lib.getDocument({
    // pdf.js takes ownership of the buffer it is given; it gets its own copy.
    data: new Uint8Array(bytes),
    standardFontDataUrl: dataDir('standard_fonts'),
    cMapUrl: dataDir('cmaps'),
    cMapPacked: true,
    wasmUrl: dataDir('wasm'),
    isEvalSupported: false,
    isOffscreenCanvasSupported: false,
    enableXfa: false,
    // An image larger than a rendered page may be is left out rather than decoded; the ones
    // that can be seen beforehand are refused with a clear error (`checkImages`).
    maxImageSize: LIMITS.pixels,
    verbosity: 0,
  });
  let doc;
  try {
    doc = await task.promise;
  } catch (err) {
    await task.destroy().catch(() => {});
    if (err?.name === 'PasswordException') throw errors.pdfEncrypted();
    throw errors.pdfDamaged();
  }
  if (doc.numPages > LIMITS.pdfPages) {
    await doc.destroy();
    throw errors.pdfTooManyPages(doc.numPages, LIMITS.pdfPages);
  }
  return doc;
}

// Refuses a PDF holding an image larger than a rendered page may be, before anything is drawn:
// drawing decodes every image whole, and one of 30,000 by 30,000 pixels takes gigabytes. An
// image is a stream, which the format keeps out of compressed object streams, so each image's
// dictionary stands in the file as written and its size is read from it here.
export function checkImages(bytes) {
  const text = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).toString('latin1');
  const IMAGE = /\/Subtype\s*\/Image(?![A-Za-z0-9#])/g;
  let largest = 0;
  for (let m = IMAGE.exec(text); m !== null; m = IMAGE.exec(text)) {
    // The dictionary: from its object's header (or a little before) to its stream (or a little
    // after), looked for only that far, so a file of many such names costs no more than its size.
    const before = text.slice(Math.max(0, m.index - 1024), m.index);
    const after = text.slice(m.index, m.index + 1024);
    const stream = after.indexOf('stream');
    const dict = before.slice(before.lastIndexOf('obj') + 1) + (stream < 0 ? after : after.slice(0, stream));
    const width = /\/Width\s+(\d+)(?![\d.]|\s+\d+\s+R)/.exec(dict);
    const height = /\/Height\s+(\d+)(?![\d.]|\s+\d+\s+R)/.exec(dict);
    if (width && height) largest = Math.max(largest, Number(width[1]) * Number(height[1]));
  }
  if (largest > LIMITS.pixels) {
    throw errors.pdfImageTooLarge(Math.round(largest / 1e6), Math.round(LIMITS.pixels / 1e6));
  }
}

// The text of one page as a reader reads it (see layout.js), with the place of every piece of
// text in it, so that a span found in the text can be found again on the page.
//
// `drawn`: read as the page is seen, for redaction: runs whose letters are spread apart with
// character spacing are read without the blanks put between their letters, and the values of
// visible form fields and text annotations follow the page's text, one paragraph each.
export async function pageText(page, { drawn = false } = {}) {
  const content = await page.getTextContent();
  const viewport = page.getViewport({ scale: 1 });
  const lib = await library();
  const runs = gatherRuns(content, viewport, lib, drawn);
  const { text, pieces } = readingText(runs, { pageWidth: page.view[2] - page.view[0] });
  const parts = [text];
  let length = text.length;
  if (drawn) {
    for (const { str, rect } of await fieldTexts(page, viewport)) {
      if (length > 0) {
        parts.push('\n\n');
        length += 2;
      }
      pieces.push({ start: length, end: length + str.length, str, rect });
      parts.push(str);
      length += str.length;
    }
  }
  return { text: parts.join(''), pieces, width: viewport.width, height: viewport.height };
}

// The runs of text of a page in the order it draws them, each placed by its own direction on
// the page (its angle, `p` across its baseline, `s` along it, in page units), so turned pages
// and turned text are read the same way as upright text.
//
// A run in a font whose glyphs' metrics are not known (a Type3 font draws each glyph with a
// procedure of its own, at advances of its own) cannot be split by its characters' widths: the
// whole run is painted for any value in it.
function gatherRuns({ items, styles }, viewport, lib, drawn) {
  const runs = [];
  for (const item of items) {
    if (typeof item.str !== 'string' || item.str === '') continue;
    const [a, b, , , e, f] = item.transform;
    const tx = lib.Util.transform(viewport.transform, item.transform);
    const height = Math.hypot(tx[2], tx[3]) || Math.abs(item.height) || 1;
    const angle = Math.round((Math.atan2(b, a) * 180) / Math.PI) || 0;
    const cos = Math.cos((angle * Math.PI) / 180);
    const sin = Math.sin((angle * Math.PI) / 180);
    const spread = drawn ? unspread(item.str) : null;
    runs.push({
      str: spread ?? item.str,
      spaced: spread !== null,
      whole: drawn && !(styles[item.fontName]?.ascent > 0),
      tx,
      width: Math.abs(item.width),
      height,
      angle,
      rtl: item.dir === 'rtl',
      s: cos * e + sin * f,
      p: cos * f - sin * e,
    });
  }
  return runs;
}

// "4 1 1 1" or "a n a . g a r c i a": a run drawn with wide character spacing, which the text
// layer reads with a blank between every two letters. Its letters without those blanks (a wider
// gap stays one blank), or null for a run that is not spread that way.
function unspread(str) {
  if (str.length < 5 || !/^\S(?: +\S)+$/.test(str) || /\S\S/.test(str)) return null;
  return str
    .split(/ {2,}/)
    .map((word) => word.replaceAll(' ', ''))
    .join(' ');
}

// What visible form fields and text annotations draw on the page: each field's value (a list
// box shows its options too) and each free-text annotation's text, with the field's area in
// page units (top-left origin, as the text pieces).
async function fieldTexts(page, viewport) {
  const found = [];
  for (const a of await page.getAnnotations({ intent: 'display' })) {
    const texts = [];
    if (Array.isArray(a.textContent) && a.textContent.length > 0) texts.push(a.textContent.join('\n'));
    else if (a.subtype === 'FreeText' && a.contentsObj?.str) texts.push(a.contentsObj.str);
    if (a.subtype === 'Widget' && a.fieldType !== 'Btn') {
      const values = [a.fieldValue].flat();
      // A choice shows the text of the option chosen (a list box shows them all), which may
      // differ from the value it stands for.
      const shown = (a.options ?? []).filter((o) => a.listBox || values.includes(o.exportValue));
      for (const v of [...values, ...shown.map((o) => o.displayValue)])
        if (typeof v === 'string' && !texts.includes(v)) texts.push(v);
    }
    const str = texts
      .map((t) => t.trim())
      .filter(Boolean)
      .join('\n');
    if (!str || !Array.isArray(a.rect)) continue;
    const [x0, y0, x1, y1] = viewport.convertToViewportRectangle(a.rect);
    found.push({ str, rect: [Math.min(x0, x1), Math.min(y0, y1), Math.max(x0, x1), Math.max(y0, y1)] });
  }
  return found;
}

// Renders a page on white at `dpi`, less when the page is so large that it would pass the
// pixel bound. Returns the canvas and the scale from page units to its pixels.
export async function renderPage(page, dpi) {
  const base = page.getViewport({ scale: 1 });
  let scale = dpi / 72;
  const pixels = base.width * base.height * scale * scale;
  if (pixels > LIMITS.pixels) scale *= Math.sqrt(LIMITS.pixels / pixels);
  const viewport = page.getViewport({ scale });
  const canvas = createCanvas(Math.max(1, Math.ceil(viewport.width)), Math.max(1, Math.ceil(viewport.height)));
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  // Annotations and form fields are drawn as they look, never kept as objects.
  await page.render({ canvasContext: ctx, viewport, canvas, annotationMode: 1 }).promise;
  return { canvas, scale };
}

// Annotations whose text the text layer does not give: a stamp, a shape or any other
// annotation that draws text with an appearance of its own (form fields and free-text notes are
// read by `fieldTexts`).
const READ_APART = new Set(['Widget', 'FreeText', 'Link', 'Popup']);

// A copy of the PDF in which the appearance of every visible annotation whose text the text
// layer does not give is drawn into its page's content, where the page shows it, so that its
// text is read, and painted, as the page's own. Null when there is none, or when the copy
// cannot be made (the read-back of the painted copy is then what finds such text).
export async function appearancesDrawn(doc, bytes) {
  const wanted = new Set();
  for (let n = 1; n <= doc.numPages; n++) {
    const page = await doc.getPage(n);
    for (const a of await page.getAnnotations({ intent: 'display' }))
      if (a.hasAppearance && !a.hidden && !READ_APART.has(a.subtype) && typeof a.id === 'string') wanted.add(a.id);
  }
  if (wanted.size === 0) return null;
  try {
    const copy = await PDFDocument.load(bytes, { ignoreEncryption: true, updateMetadata: false });
    for (const page of copy.getPages()) {
      const annots = page.node.lookupMaybe(PDFName.of('Annots'), PDFArray);
      if (!annots) continue;
      for (let i = 0; i < annots.size(); i++) {
        const ref = annots.get(i);
        if (!(ref instanceof PDFRef)) continue;
        const id = `${ref.objectNumber}R${ref.generationNumber === 0 ? '' : ref.generationNumber}`;
        if (!wanted.has(id)) continue;
        const annot = copy.context.lookup(ref, PDFDict);
        let shown = annot.lookupMaybe(PDFName.of('AP'), PDFDict)?.get(PDFName.of('N'));
        const states = shown instanceof PDFRef ? copy.context.lookup(shown) : shown;
        if (states instanceof PDFDict && !(states instanceof PDFStream)) {
          const state = annot.lookupMaybe(PDFName.of('AS'), PDFName);
          shown = state ? states.get(state) : undefined;
        }
        if (!(shown instanceof PDFRef)) continue;
        const form = copy.context.lookup(shown);
        const rect = annot.lookupMaybe(PDFName.of('Rect'), PDFArray)?.asArray();
        if (!(form instanceof PDFStream) || rect?.length !== 4) continue;
        const at = formPlacement(
          form,
          rect.map((v) => (v instanceof PDFNumber ? v.asNumber() : 0)),
        );
        if (!at) continue;
        const name = page.node.newXObject('Shown', shown);
        page.pushOperators(
          pushGraphicsState(),
          concatTransformationMatrix(...at),
          drawObject(name),
          popGraphicsState(),
        );
      }
    }
    return await copy.save({ useObjectStreams: false });
  } catch {
    return null;
  }
}

// Where an appearance is drawn: its box, turned by its own matrix, fitted to the annotation's
// rectangle (the matrix that does so, before the form's own).
/** @returns {[number, number, number, number, number, number] | null} */
function formPlacement(form, rect) {
  const numbers = (key) =>
    form.dict
      .lookupMaybe(PDFName.of(key), PDFArray)
      ?.asArray()
      .map((v) => (v instanceof PDFNumber ? v.asNumber() : 0));
  const box = numbers('BBox');
  if (box?.length !== 4) return null;
  const [a, b, c, d, e, f] = numbers('Matrix') ?? [1, 0, 0, 1, 0, 0];
  const xs = [];
  const ys = [];
  for (const [x, y] of [
    [box[0], box[1]],
    [box[2], box[1]],
    [box[0], box[3]],
    [box[2], box[3]],
  ]) {
    xs.push(a * x + c * y + e);
    ys.push(b * x + d * y + f);
  }
  const [x0, x1, y0, y1] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];
  if (x1 - x0 <= 0 || y1 - y0 <= 0) return null;
  const [r0, r1, r2, r3] = [
    Math.min(rect[0], rect[2]),
    Math.min(rect[1], rect[3]),
    Math.max(rect[0], rect[2]),
    Math.max(rect[1], rect[3]),
  ];
  const sx = (r2 - r0) / (x1 - x0);
  const sy = (r3 - r1) / (y1 - y0);
  return [sx, 0, 0, sy, r0 - x0 * sx, r1 - y0 * sy];
}
