// @ts-check
// Where values found in OCR text stand: the boxes of the words they touch, in page units (pixels
// of the picture divided by its `scale`), padded. This needs no graphics library, so the service
// itself can weigh what a read-back of a redacted copy found.

// A word that OCR split off a value (`img.` of `img.leak@example.com`, read as two words) sits
// closer to it than a blank would: such neighbours on the same line are painted with it.
const GLUED = 0.2;

export function wordRects(words, scale, spans) {
  const s = scale || 1;
  const pad = 2 / s;
  const picked = new Set();
  for (const span of spans) {
    for (let i = 0; i < words.length; i++) {
      if (words[i].end <= span.start || words[i].start >= span.end) continue;
      picked.add(i);
      for (let j = i; j > 0 && glued(words[j - 1], words[j]); j--) picked.add(j - 1);
      for (let j = i; j + 1 < words.length && glued(words[j], words[j + 1]); j++) picked.add(j + 1);
    }
  }
  return [...picked]
    .sort((a, b) => a - b)
    .map((i) => {
      const { x0, y0, x1, y1 } = words[i].bbox;
      return [x0 / s - pad, y0 / s - pad, x1 / s + pad, y1 / s + pad];
    });
}

// Two words one blank apart in the text, on one line, with less room between them than a blank.
function glued(a, b) {
  if (b.start !== a.end + 1) return false;
  const height = Math.max(a.bbox.y1 - a.bbox.y0, b.bbox.y1 - b.bbox.y0);
  const sameLine = Math.min(a.bbox.y1, b.bbox.y1) - Math.max(a.bbox.y0, b.bbox.y0) > height * 0.5;
  return sameLine && b.bbox.x0 - a.bbox.x1 < height * GLUED;
}

// The share of an area that already lies under paint. OCR may read a few marks at the edge of a
// bar as letters: an area mostly under paint holds nothing left to paint.
export function paintedShare(rect, painted) {
  const area = Math.max(0, rect[2] - rect[0]) * Math.max(0, rect[3] - rect[1]);
  if (area === 0) return 1;
  let covered = 0;
  for (const p of painted) {
    const w = Math.min(rect[2], p[2]) - Math.max(rect[0], p[0]);
    const h = Math.min(rect[3], p[3]) - Math.max(rect[1], p[1]);
    if (w > 0 && h > 0) covered += w * h;
  }
  return Math.min(1, covered / area);
}
