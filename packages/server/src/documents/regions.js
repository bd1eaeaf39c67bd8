// @ts-check
import { createCanvas } from '@napi-rs/canvas';
import { wordRects } from './words.js';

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
  if (page.words) return wordRects(page.words, page.scale, spans);
  const rects = [];
  for (const span of spans) {
    for (const piece of page.pieces ?? []) {
      if (piece.end <= span.start || piece.start >= span.end) continue;
      if (piece.rect) {
        // A form field or an annotation: its whole area, since where its text stands in it is
        // not known.
        const [x0, y0, x1, y1] = piece.rect;
        rects.push([x0 - 1, y0 - 1, x1 + 1, y1 + 1]);
        continue;
      }
      const from = piece.whole ? 0 : Math.max(span.start, piece.start) - piece.start;
      const to = piece.whole ? piece.str.length : Math.min(span.end, piece.end) - piece.start;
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
    // A run spread by character spacing carries the same extra room after every letter: what
    // its width holds beyond the letters' own, shared out evenly.
    const natural = (whole * piece.height) / 100;
    const extra = piece.spaced ? Math.max(0, piece.width - natural) / piece.str.length : 0;
    const at = (i) => (measure(piece.str.slice(0, i)) * piece.height) / 100 + extra * i;
    const span = at(piece.str.length);
    f0 = at(from) / span;
    f1 = at(to) / span;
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
