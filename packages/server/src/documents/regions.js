import { createCanvas } from '@napi-rs/canvas';

// Where found values stand on a page: the areas to paint, in page units (or pixels of an
// image), from the spans found in the page's text. Every area is padded, since a sliver of a
// glyph left standing can be enough to read a digit.

let measureCtx = null;
function measure(s) {
  measureCtx ??= createCanvas(8, 8).getContext('2d');
  measureCtx.font = '100px sans-serif';
  return measureCtx.measureText(s).width;
}

export function spanRects(page, spans) {
  const rects = [];
  if (page.words) {
    const pad = 2 / (page.scale || 1);
    for (const span of spans) {
      for (const w of page.words) {
        if (w.end <= span.start || w.start >= span.end) continue;
        const s = page.scale || 1;
        rects.push([w.bbox.x0 / s - pad, w.bbox.y0 / s - pad, w.bbox.x1 / s + pad, w.bbox.y1 / s + pad]);
      }
    }
    return rects;
  }
  for (const span of spans) {
    for (const piece of page.pieces ?? []) {
      if (piece.end <= span.start || piece.start >= span.end) continue;
      const from = Math.max(span.start, piece.start) - piece.start;
      const to = Math.min(span.end, piece.end) - piece.start;
      rects.push(pieceRect(piece, from, to));
    }
  }
  return rects;
}

// The box of characters [from, to) of one text run. Its advance is split in proportion to the
// width the characters would take in a common face, which follows narrow and wide glyphs far
// better than counting characters; the run may be rotated, so the box is taken around the four
// corners.
export function pieceRect(piece, from, to) {
  const whole = measure(piece.str);
  let f0 = from / piece.str.length;
  let f1 = to / piece.str.length;
  if (whole > 0) {
    f0 = measure(piece.str.slice(0, from)) / whole;
    f1 = measure(piece.str.slice(0, to)) / whole;
  }
  const [a, b, c, d, e, f] = piece.tx;
  const along = Math.hypot(a, b) || 1;
  const up = Math.hypot(c, d) || 1;
  const h = piece.height;
  const ux = a / along;
  const uy = b / along;
  const vx = c / up;
  const vy = d / up;
  const s0 = f0 * piece.width - 0.15 * h;
  const s1 = f1 * piece.width + 0.15 * h;
  const t0 = -0.35 * h;
  const t1 = 1.1 * h;
  const xs = [];
  const ys = [];
  for (const s of [s0, s1]) {
    for (const t of [t0, t1]) {
      xs.push(e + s * ux + t * vx);
      ys.push(f + s * uy + t * vy);
    }
  }
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
}
