import { withTransfer } from '../workers/transfer.js';
import { locateText, readDocument } from './extract.js';
import { Ocr } from './ocr.js';
import { paintDocument } from './paint.js';
import { spanRects } from './regions.js';

// The document tasks, as the worker pool runs them. Each thread keeps one recognizer for the
// OCR settings it is given, so a run of scans loads the language data once.
let ocr = null;
function ocrFor({ assetsDir = null, langs = [] } = {}) {
  const key = `${assetsDir}|${langs.join(',')}`;
  if (ocr?.key !== key) {
    ocr?.close();
    ocr = new Ocr({ assetsDir, langs });
    ocr.key = key;
  }
  return ocr;
}

export const readDocumentTask = ({ ocr: settings, ...args }) => readDocument({ ...args, ocr: ocrFor(settings) });

export const locateTextTask = ({ ocr: settings, ...args }) => locateText({ ...args, ocr: ocrFor(settings) });

// The areas to paint come from where the text stands on each page and the values found in it.
// The copy comes back as its Base64 text in ASCII bytes, ready to be sent in the reply: a large
// copy costs the HTTP loop nothing to encode.
export async function paintDocumentTask({ filename, bytes: source, pages, spans }) {
  const rects = pages.map((page, n) => spanRects(page, spans[n]));
  const { bytes, image } = await paintDocument({ filename, bytes: source, rects });
  const text = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).toString('base64');
  const base64 = new Uint8Array(text.length);
  Buffer.from(base64.buffer).write(text, 'latin1');
  return withTransfer({ base64, image }, [base64.buffer]);
}
