// @ts-check
import { errors } from '../errors.js';
import { docxToMarkdown } from './docx.js';
import { MASKABLE, kindOf } from './formats.js';
import { LIMITS } from './limits.js';
import { checkedText, decodeText } from './plain.js';
import { rtfToText } from './rtf.js';
import { tableToMarkdown } from './table.js';
import { inTurn } from './turns.js';

const OCR_DPI = 300;
const SCANS_AT_ONCE = 2;

// pdf.js and the graphics library load when a PDF or an image is read: a thread that only ever
// reads Word documents or text files never holds them.
const pdfjs = () => import('./pdf.js');
const graphics = () => import('./image.js');
const PAGE_BREAK = '\n\n---\n\n';

// The text of a document as Markdown, for masking. PDF pages without a text layer (scans), or
// every page when `forceOcr` is set, are read with OCR of the rendered page.
export async function readDocument({ filename, bytes, forceOcr = false, ocr }) {
  const kind = kindOf(filename);
  switch (kind) {
    case 'text':
      return { kind, pages: 1, text: decodeText(bytes) };
    case 'csv':
      return { kind, pages: 1, text: tableToMarkdown(bytes) };
    case 'tsv':
      return { kind, pages: 1, text: tableToMarkdown(bytes, '\t') };
    case 'rtf':
      return { kind, pages: 1, text: rtfToText(bytes) };
    case 'docx':
      return { kind, pages: 1, ...(await docxToMarkdown(bytes)) };
    case 'image': {
      const { text } = await readImage(bytes, ocr);
      return { kind, pages: 1, text: checkedText(text ? text + '\n' : ''), ocr: true };
    }
    case 'pdf': {
      const { pages } = await pdfPages(bytes, { forceOcr, ocr, regions: false });
      const text = pages
        .map((p) => p.text)
        .filter((t) => t.trim() !== '')
        .join(PAGE_BREAK);
      return { kind, pages: pages.length, text: checkedText(text ? text + '\n' : ''), ocr: pages.some((p) => p.ocr) };
    }
    default:
      throw errors.unsupportedFormat(MASKABLE);
  }
}

// The text of every page of a PDF or an image, with where each piece of it stands: text-layer
// runs for a PDF page that has text (read as the page is seen, form fields and annotations
// included), OCR words (in pixels of a rendering at `scale`) otherwise.
export async function locateText({ filename, bytes, ocr }) {
  const kind = kindOf(filename);
  if (kind === 'image') {
    const { text, words } = await readImage(bytes, ocr);
    return { kind, pages: [{ text, words, scale: 1, ocr: true }] };
  }
  const { pages } = await pdfPages(bytes, { forceOcr: false, ocr, regions: true });
  return { kind, pages };
}

async function readImage(bytes, ocr) {
  if (ocr.available()) ocr.warm();
  const { greyPage } = await graphics();
  return ocr.recognize(await greyPage(bytes), { ruled: true });
}

async function pdfPages(bytes, { forceOcr, ocr, regions }) {
  const { appearancesDrawn, checkImages, openPdf, pageText } = await pdfjs();
  let doc = await openPdf(bytes);
  try {
    // For redaction, the text that annotations draw is read where the page shows it.
    const drawnIn = regions ? await appearancesDrawn(doc, bytes) : null;
    if (drawnIn) {
      await doc.destroy();
      doc = await openPdf(drawnIn);
    }
    // Every page of a redacted copy is drawn anew.
    if (regions && doc.numPages > LIMITS.renderedPages)
      throw errors.tooManyRenderedPages(doc.numPages, LIMITS.renderedPages);
    const read = [];
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      const layer = forceOcr ? null : await pageText(page, { drawn: regions });
      read.push({ page, layer });
      // The recognizer starts on the first page without text, while the others are read.
      if ((!layer || layer.text.trim() === '') && ocr.available()) ocr.warm();
    }
    const hasText = (r) => r.layer && r.layer.text.trim() !== '';
    const needOcr = read.filter((r) => !hasText(r));
    if (needOcr.length > LIMITS.renderedPages) throw errors.tooManyRenderedPages(doc.numPages, LIMITS.renderedPages);
    // A scan with no text at all cannot be read without OCR; a mixed document keeps what its
    // text layer gives when OCR is missing, unless the pages must be located for redaction.
    const ocrReady = needOcr.length > 0 && ocr.available();
    if (needOcr.length > 0 && !ocrReady && (regions || needOcr.length === read.length)) throw errors.ocrNotInstalled();
    if (regions || ocrReady) checkImages(bytes);
    // Scanned pages are read two at a time, each in bands by all the recognizers: one is
    // rendered here while the other is read. More at once would only hold more pages' pixels.
    const scans = ocrReady ? await inTurn(needOcr, SCANS_AT_ONCE, (r) => readScan(r.page, ocr)) : [];
    const pages = [];
    let chars = 0;
    let next = 0;
    for (const r of read) {
      let entry;
      if (hasText(r)) entry = { text: r.layer.text, pieces: r.layer.pieces, scale: 1 };
      else if (ocrReady) entry = scans[next++];
      else entry = { text: '', pieces: [], scale: 1 };
      chars += entry.text.length;
      if (chars > LIMITS.textChars) throw errors.textTooLarge(LIMITS.textChars);
      if (!regions) {
        delete entry.pieces;
        delete entry.words;
      }
      pages.push(entry);
      r.page.cleanup();
    }
    return { pages };
  } finally {
    await doc.destroy();
  }
}

async function readScan(page, ocr) {
  const [{ renderPage }, { greyAndFree }] = await Promise.all([pdfjs(), graphics()]);
  const { canvas, scale } = await renderPage(page, OCR_DPI);
  const grey = greyAndFree(canvas);
  page.cleanup();
  const found = await ocr.recognize(grey, { ruled: true });
  return { text: found.text, words: found.words, scale, ocr: true };
}
