import { PDFDocument } from 'pdf-lib';
import { kindOf } from './formats.js';
import { decodeImage, encodeAndFree } from './image.js';
import { openPdf, renderPage } from './pdf.js';

const BURN_DPI = 150;
const BAR = '#000000';

// The redacted copy: every page rendered to an image with the given areas painted solid, and a
// new PDF made of those images alone, so that no text layer, font, annotation, form field,
// attachment or metadata of the original comes along. An image comes back as a PNG.
// `rects` holds, per page, [x0, y0, x1, y1] areas in page units (pixels for an image).
export async function paintDocument({ filename, bytes, rects }) {
  if (kindOf(filename) === 'image') {
    const canvas = await decodeImage(bytes);
    fill(canvas.getContext('2d'), rects[0] ?? [], 1);
    return { bytes: encodeAndFree(canvas, 'png'), image: true };
  }
  const doc = await openPdf(bytes);
  try {
    const out = await PDFDocument.create({ updateMetadata: false });
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      const { width, height } = page.getViewport({ scale: 1 });
      const { canvas, scale } = await renderPage(page, BURN_DPI);
      fill(canvas.getContext('2d'), rects[n - 1] ?? [], scale);
      const picture = await out.embedJpg(encodeAndFree(canvas, 'jpeg', 90));
      out.addPage([width, height]).drawImage(picture, { x: 0, y: 0, width, height });
      page.cleanup();
    }
    return { bytes: await out.save(), image: false };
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
