import { withTransfer } from '../workers/transfer.js';
import { locateText, readDocument } from './extract.js';
import { Ocr } from './ocr.js';
import { paintDocument } from './paint.js';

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

export async function paintDocumentTask(args) {
  const out = await paintDocument(args);
  const bytes = new Uint8Array(out.bytes);
  return withTransfer({ ...out, bytes }, [bytes.buffer]);
}
