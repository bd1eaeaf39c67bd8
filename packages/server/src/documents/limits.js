// @ts-check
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
  // Paragraphs of a docx, empty ones included: a long book has a few hundred thousand.
  docxParagraphs: 1_000_000,
  // Cells of one table (CSV, TSV or a docx's), as many in each row as in its widest: the
  // Markdown of more, at three characters a cell at least, would pass the text bound anyway.
  tableCells: 11_000_000,
  pdfPages: 2_000,
  // Pages rendered to images (OCR, permanent redaction): each costs a rendering.
  renderedPages: 100,
  // Pixels of one decoded image or rendered page.
  pixels: 60_000_000,
  // Characters of text a document may yield.
  textChars: 32 * MB,
  rtfDepth: 256,
};
