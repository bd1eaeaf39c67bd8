// Bounds on what one document may cost. A hostile file (a zip bomb, a PDF of many thousand
// pages, an image of a billion pixels) is refused against these before the work that it would
// make unbounded starts.

const MB = 1024 * 1024;

export const LIMITS = {
  // Base64 of the largest file accepted, plus the rest of the body.
  bodyBytes: 96 * MB,
  // All entries of a docx, inflated.
  docxInflatedBytes: 256 * MB,
  docxEntries: 10_000,
  pdfPages: 2_000,
  // Pages rendered to images (OCR, permanent redaction): each costs a rendering.
  renderedPages: 100,
  // Pixels of one decoded image or rendered page.
  pixels: 60_000_000,
  // Characters of text a document may yield.
  textChars: 32 * MB,
  rtfDepth: 256,
};
