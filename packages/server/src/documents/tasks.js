import { LARGE_TEXT } from '../masking/large.js';
import { collectNow } from '../memory/idle-gc.js';
import { shareText } from '../workers/shared-text.js';
import { withTransfer } from '../workers/transfer.js';
import { locateText, readDocument } from './extract.js';
import { withoutMarks } from './marks.js';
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

// A text large enough to be detected in the pool's threads goes back in shared memory, as a
// large paste arrives (see shared-text.js): the HTTP thread then never holds it as a string of
// its own, nor copies it out again to the threads that detect it and write its reply. A text
// with emphasis marks comes with its text without them (`plain`, what is detected; see
// marks.js), made here rather than on the HTTP loop.
//
// Reading leaves the thread's heap full of what it made (tens of megabytes for a large
// document), kept until V8 next feels pressure, which documents read back to back never give
// it: a full collection once the answer is on its way (a few milliseconds, off the HTTP loop)
// keeps the thread from growing by a document's worth with each. The Word reader keeps the
// functions its compiled code is specialised on alive across documents (see docx.js), so the
// collection does not throw that code away.
export async function readDocumentTask({ ocr: settings, ...args }) {
  try {
    const doc = await readDocument({ ...args, ocr: ocrFor(settings) });
    const sent = { ...doc, text: sharedIfLarge(doc.text) };
    if (doc.marks) sent.plain = sharedIfLarge(withoutMarks(doc.text, doc.marks));
    return sent;
  } finally {
    setImmediate(collectNow);
  }
}

function sharedIfLarge(text) {
  if (text.length < LARGE_TEXT) return text;
  const { bytes, wide } = shareText(text);
  return { bytes, wide };
}

export const locateTextTask = ({ ocr: settings, ...args }) => locateText({ ...args, ocr: ocrFor(settings) });

// The areas to paint come from where the text stands on each page and the values found in it,
// plus `extra` areas (page units) that an earlier read-back found. With `check`, the painted
// pages are read back with OCR when it is installed (`seen`; null when it is not), and `rects`
// gives the areas painted on each page. The copy comes back as its Base64 text in ASCII bytes,
// ready to be sent in the reply: a large copy costs the HTTP loop nothing to encode.
export async function paintDocumentTask({ ocr: settings, filename, bytes: source, pages, spans, extra = [], check }) {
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
