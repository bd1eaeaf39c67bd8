// @ts-check
import { PDFDocument } from 'pdf-lib';
import { kindOf } from './formats.js';
import { decodeImage, encodeAndFree, greyImage } from './image.js';
import { openPdf, renderPage } from './pdf.js';
import { inTurn } from './turns.js';

const BURN_DPI = 150;
const BAR = '#000000';

// The redacted copy: every page rendered to an image with the given areas painted solid, and a
// new PDF made of those images alone, so that no text layer, font, annotation, form field,
// attachment or metadata of the original comes along. An image comes back as a PNG.
// `rects` holds, per page, [x0, y0, x1, y1] areas in page units (pixels for an image).
// `check`: the pages (from 0) to read back with `ocr` once painted, exactly as the copy shows
// them; their words come back in `seen`, in pixels of the page's picture at `scale`.
export async function paintDocument({ filename, bytes, rects, check = [], ocr = null }) {
  const reading = new Set(check);
  const seen = [];
  const readBack = (n, grey, scale) => ocr.recognize(grey).then(({ text, words }) => ({ page: n, text, words, scale }));
  if (kindOf(filename) === 'image') {
    if (reading.size > 0) ocr.warm();
    const canvas = await decodeImage(bytes);
    fill(canvas.getContext('2d'), rects[0] ?? [], 1);
    const grey = reading.has(0) ? greyImage(canvas) : null;
    const png = encodeAndFree(canvas, 'png');
    if (grey) seen.push(await readBack(0, grey, 1));
    return { bytes: png, image: true, seen };
  }
  if (reading.size > 0) ocr.warm();
  const doc = await openPdf(bytes);
  try {
    const out = await PDFDocument.create({ updateMetadata: false });
    // Pages are drawn in order on this thread; the ones read back are read while the next ones
    // are drawn, as many at once as there are recognizers.
    const numbers = Array.from({ length: doc.numPages }, (_, i) => i);
    const pictures = new Array(doc.numPages);
    const reads = [];
    await inTurn(numbers, reading.size > 0 ? ocr.parallel : 1, async (i) => {
      const page = await doc.getPage(i + 1);
      const { width, height } = page.getViewport({ scale: 1 });
      const { canvas, scale } = await renderPage(page, BURN_DPI);
      page.cleanup();
      fill(canvas.getContext('2d'), rects[i] ?? [], scale);
      const grey = reading.has(i) ? greyImage(canvas) : null;
      pictures[i] = { jpeg: encodeAndFree(canvas, 'jpeg', 90), width, height };
      if (grey) reads.push(await readBack(i, grey, scale));
    });
    for (const { jpeg, width, height } of pictures) {
      const picture = await out.embedJpg(jpeg);
      out.addPage([width, height]).drawImage(picture, { x: 0, y: 0, width, height });
    }
    seen.push(...reads.sort((a, b) => a.page - b.page));
    return { bytes: await out.save(), image: false, seen };
  } finally {
    await doc.destroy();
  }
}

function fill(ctx, rects, scale) {
  ctx.fillStyle = BAR;
  for (const [x0, y0, x1, y1] of rects) {
    const x = Math.floor(x0 * scale);
    const y = Math.floor(y0 * scale);
    ctx.fillRect(x, y, Math.ceil(x1 * scale) - x, Math.ceil(y1 * scale) - y);
  }
}
