import { collectNow } from '../memory/idle-gc.js';
import { withTransfer } from '../workers/transfer.js';
import { locateText, readDocument } from './extract.js';
import { Ocr } from './ocr.js';

// The document tasks, as the worker pool runs them. Each thread keeps its recognizers for the
// OCR settings it is given, so a run of scans loads the language data once.
let ocr = null;
function ocrFor({ assetsDir = null, langs = [], parallel = 1 } = {}) {
  const key = `${assetsDir}|${langs.join(',')}|${parallel}`;
  if (ocr?.key !== key) {
    ocr?.close();
    ocr = new Ocr({ assetsDir, langs, parallel });
    ocr.key = key;
  }
  return ocr;
}

// Reading a document leaves its thread a heap full of what the reading made: tens of megabytes
// a large document, kept until V8 next feels pressure, which documents read back to back do not
// give it, so the thread grew by about a document's worth with each. A full collection once the
// answer is on its way (the next turn of the thread's loop, after it was posted) takes a few
// milliseconds, with nothing of the document left alive, and off the HTTP loop.
function collectedAfter(task) {
  return async (payload) => {
    try {
      return await task(payload);
    } finally {
      setImmediate(collectNow);
    }
  };
}

export const readDocumentTask = collectedAfter(({ ocr: settings, ...args }) =>
  readDocument({ ...args, ocr: ocrFor(settings) }),
);

export const locateTextTask = collectedAfter(({ ocr: settings, ...args }) =>
  locateText({ ...args, ocr: ocrFor(settings) }),
);

// The areas to paint come from where the text stands on each page and the values found in it,
// plus `extra` areas (page units) that an earlier read-back found. With `check`, the painted
// pages are read back with OCR when it is installed (`seen`; null when it is not), and `rects`
// gives the areas painted on each page. The copy comes back as its Base64 text in ASCII bytes,
// ready to be sent in the reply: a large copy costs the HTTP loop nothing to encode.
export const paintDocumentTask = collectedAfter(paintCopy);

async function paintCopy({ ocr: settings, filename, bytes: source, pages, spans, extra = [], check }) {
  const [{ paintDocument }, { spanRects }] = await Promise.all([import('./paint.js'), import('./regions.js')]);
  const rects = pages.map((page, n) => [...spanRects(page, spans[n]), ...(extra[n] ?? [])]);
  const reader = ocrFor(settings);
  const reading = check && reader.available() ? check : [];
  const { bytes, image, seen } = await paintDocument({ filename, bytes: source, rects, check: reading, ocr: reader });
  const text = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).toString('base64');
  const base64 = new Uint8Array(text.length);
  Buffer.from(base64.buffer).write(text, 'latin1');
  return withTransfer({ base64, image, rects, seen: check && reader.available() ? seen : null }, [base64.buffer]);
}
