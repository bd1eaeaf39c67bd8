// @ts-check
// Values split by formatting. A document's emphasis marks (`**`, `*`, `~~`) stand wherever its
// bold, italics or strike-through begin and end, which may be inside a value: an address whose
// name part is bold reads `**john.bold**@example.com`, and no detector sees an address there.
// So a document's text is detected without its marks, and then the marks that would cut a value
// are moved to the value's edges (the part of the formatting outside the value stays; a mark
// with nothing left to format goes), so that each value stands whole in the Markdown and is
// replaced whole.
//
// `marks`: for each mark in the order of the text, its offset, its length and the index of its
// partner (the mark that closes or opens it), three numbers a mark.

// The text without its marks.
export function withoutMarks(text, marks) {
  const parts = [];
  let last = 0;
  for (let k = 0; k < marks.length; k += 3) {
    parts.push(text.slice(last, marks[k]));
    last = marks[k] + marks[k + 1];
  }
  parts.push(text.slice(last));
  return parts.join('');
}

const SPACE = /\s/;

// The Markdown `text` again, from its text without marks (`plain`) and the values found in it
// (sorted, apart): { text, found } with the marks back in, none of them inside a value, and the
// values' offsets in that text. Either text may lie in shared memory (a SharedText).
export function marksAroundValues(text, plain, marks, found) {
  const count = marks.length / 3;
  const at = new Int32Array(count);
  for (let k = 0, removed = 0; k < count; k++) {
    at[k] = marks[3 * k] - removed;
    removed += marks[3 * k + 1];
  }
  const keep = new Uint8Array(count).fill(1);
  let moved = false;
  for (let k = 0; k < count; k++) {
    const partner = marks[3 * k + 2];
    if (partner < k) continue; // each pair is seen from its opening mark
    let a = at[k];
    let b = at[partner];
    const cutAtStart = valueAround(found, a);
    const cutAtEnd = valueAround(found, b);
    if (!cutAtStart && !cutAtEnd) continue;
    moved = true;
    if (cutAtStart) {
      a = cutAtStart.end;
      while (a < b && SPACE.test(plain.slice(a, a + 1))) a++;
    }
    if (cutAtEnd) {
      b = cutAtEnd.start;
      while (b > a && SPACE.test(plain.slice(b - 1, b))) b--;
    }
    if (a >= b || valueAround(found, a) || valueAround(found, b)) keep[k] = keep[partner] = 0;
    else {
      at[k] = a;
      at[partner] = b;
    }
  }

  const order = [];
  for (let k = 0; k < count; k++) if (keep[k]) order.push(k);
  // Where marks meet, closing ones come first, the inner before the outer, then opening ones,
  // the outer before the inner: the order they had before any moved.
  if (moved) {
    order.sort((x, y) => {
      if (at[x] !== at[y]) return at[x] - at[y];
      const px = marks[3 * x + 2];
      const py = marks[3 * y + 2];
      const closesX = px < x;
      if (closesX !== py < y) return closesX ? -1 : 1;
      return py - px;
    });
  }

  const shifted = [];
  let k = 0;
  let shift = 0;
  for (const span of found) {
    while (k < order.length && at[order[k]] <= span.start) shift += marks[3 * order[k++] + 1];
    shifted.push({ ...span, start: span.start + shift, end: span.end + shift });
  }
  if (!moved) return { text, found: shifted };
  const parts = [];
  let last = 0;
  for (const m of order) {
    parts.push(plain.slice(last, at[m]), text.slice(marks[3 * m], marks[3 * m] + marks[3 * m + 1]));
    last = at[m];
  }
  parts.push(plain.slice(last));
  return { text: parts.join(''), found: shifted };
}

// The value that `offset` falls strictly inside, if any (a value's edges are outside it).
function valueAround(found, offset) {
  let lo = 0;
  let hi = found.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const span = found[mid];
    if (offset <= span.start) hi = mid - 1;
    else if (offset >= span.end) lo = mid + 1;
    else return span;
  }
  return null;
}
