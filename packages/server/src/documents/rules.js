// @ts-check
// The ruling of tables, taken out of a grey page before it is read: the recognizer takes a box
// drawn round text for a picture and reads nothing inside it (an invoice's table of items came
// out as "meee OS"), or reads the lines as "|" glued to the cells' words. A rule is a run of ink
// far longer than any word is wide (across) or any letter is tall (down), followed a pixel up or
// down (across) or left or right (down) as a line on a page scanned a little askew is; its ink
// is made paper. Text never makes such runs: letters and words have paper between them.

// A run across at least this share of the page's width, or down at least this share of its
// height, is a rule.
const ACROSS = 1 / 6;
const DOWN = 1 / 30;
// And at least this many pixels: a small picture of a few words has no table.
const LEAST_ACROSS = 200;
const LEAST_DOWN = 48;
const PAPER_TO_INK = 96;

// The PGM image of a whole page with its rules made paper (a new image; the one given is left as
// it is), or the same image when it has none. The lengths are the page's shares: a crop of it
// would lose text.
export function withoutRules(image) {
  const start = Buffer.from(image.buffer, image.byteOffset, Math.min(32, image.length)).toString('latin1');
  const head = /^P5\n(\d+) (\d+)\n255\n/.exec(start);
  if (!head) return image;
  const width = Number(head[1]);
  const height = Number(head[2]);
  const top = head[0].length;
  if (image.length < top + width * height || width < 64 || height < 64) return image;
  const px = image.subarray(top, top + width * height);
  const levels = new Uint32Array(256);
  for (let i = 0; i < px.length; i++) levels[px[i]]++;
  let paper = 255;
  for (let v = 0; v < 256; v++) if (levels[v] > levels[paper]) paper = v;
  const inkBelow = paper - PAPER_TO_INK;
  const ink = (x, y) => px[y * width + x] < inkBelow;
  const erase = new Uint8Array(width * height);
  let found = false;
  // Across: from each inked pixel of a row, follow the ink right, a row up or down where the
  // line steps; a long enough path is a rule.
  const most = Math.max(LEAST_ACROSS, Math.floor(width * ACROSS));
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (!ink(x, y) || (x > 0 && ink(x - 1, y))) continue;
      let cx = x;
      let cy = y;
      const path = [];
      while (cx < width) {
        if (ink(cx, cy)) path.push(cy * width + cx);
        else if (cy > 0 && ink(cx, cy - 1)) path.push(--cy * width + cx);
        else if (cy + 1 < height && ink(cx, cy + 1)) path.push(++cy * width + cx);
        else break;
        cx++;
      }
      if (path.length >= most) {
        found = true;
        for (const p of path) erase[p] = 1;
      }
    }
  }
  // Rules down are looked for only beside rules across: a table has both, and a tall letter is
  // then still far shorter than a rule.
  const tall = Math.max(LEAST_DOWN, Math.floor(height * DOWN));
  for (let x = 0; found && x < width; x++) {
    for (let y = 0; y < height; y++) {
      if (!ink(x, y) || (y > 0 && ink(x, y - 1))) continue;
      let cx = x;
      let cy = y;
      const path = [];
      while (cy < height) {
        if (ink(cx, cy)) path.push(cy * width + cx);
        else if (cx > 0 && ink(cx - 1, cy)) path.push(cy * width + --cx);
        else if (cx + 1 < width && ink(cx + 1, cy)) path.push(cy * width + ++cx);
        else break;
        cy++;
      }
      if (path.length >= tall) {
        found = true;
        for (const p of path) erase[p] = 1;
      }
    }
  }
  if (!found) return image;
  const out = new Uint8Array(image.length);
  out.set(image);
  // A rule is a few pixels thick: its neighbours across its run go too.
  for (let i = 0; i < erase.length; i++) {
    if (!erase[i]) continue;
    const x = i % width;
    const y = (i - x) / width;
    for (let dy = -2; dy <= 2; dy++)
      for (let dx = -2; dx <= 2; dx++) {
        const xx = x + dx;
        const yy = y + dy;
        if (xx >= 0 && xx < width && yy >= 0 && yy < height && px[yy * width + xx] < paper - 24)
          out[top + yy * width + xx] = paper;
      }
  }
  return out;
}
