import { createRequire } from 'node:module';
import path from 'node:path';
import { createCanvas } from '@napi-rs/canvas';
import { errors } from '../errors.js';
import { LIMITS } from './limits.js';

// pdf.js is loaded on first use: the service starts and masks text without paying for it.
let pdfjs = null;
async function library() {
  pdfjs ??= await import('pdfjs-dist/legacy/build/pdf.mjs');
  return pdfjs;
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

// The text of one page in reading order, as lines and paragraphs, with the place of every
// piece of text in it, so that a span found in the text can be found again on the page.
// Text runs are taken in the order the page draws them (which is the author's order, columns
// included); a run on a new baseline starts a new line, a larger gap a new paragraph.
export async function pageText(page) {
  const content = await page.getTextContent();
  const viewport = page.getViewport({ scale: 1 });
  const lib = await library();
  const parts = [];
  const pieces = [];
  let length = 0;
  let line = null; // { y, height, right }
  const push = (s) => {
    parts.push(s);
    length += s.length;
  };
  for (const item of content.items) {
    if (typeof item.str !== 'string' || item.str === '') {
      continue;
    }
    const tx = lib.Util.transform(viewport.transform, item.transform);
    const height = Math.hypot(tx[2], tx[3]) || Math.abs(item.height) || 1;
    const x = tx[4];
    const y = tx[5];
    if (line === null) {
      // first run of the page
    } else if (Math.abs(y - line.y) > height * 0.5) {
      const gap = y - line.y;
      push(gap > line.height * 1.9 || gap < 0 ? '\n\n' : '\n');
    } else {
      const gap = x - line.right;
      const last = parts.at(-1) ?? '';
      if (gap > height * 0.15 && !/\s$/.test(last) && !/^\s/.test(item.str)) push(' ');
    }
    const start = length;
    push(item.str);
    pieces.push({ start, end: length, str: item.str, tx, width: Math.abs(item.width), height });
    const right = x + Math.abs(item.width);
    line =
      line && Math.abs(y - line.y) <= height * 0.5
        ? { y: line.y, height: Math.max(line.height, height), right }
        : { y, height, right };
  }
  return { text: parts.join(''), pieces, width: viewport.width, height: viewport.height };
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
