// @ts-check
// A table on a scanned page, read back as one. The recognizer reads a table line by line across
// its columns, so a value wrapped inside a narrow cell comes out in pieces on several lines, each
// among the other cells' pieces ("lucrezia-  +49 1590  DE63 0233" / "kleinschmidt@kanzle
// 9354044  8861 87"), and is found by nothing. Lines whose words stand in the same columns, far
// apart, are taken as a table: columns from where their words start, rows from the taller gaps
// between lines, and each cell's pieces joined in order. The page's text then holds the table
// in Markdown, every word with its box as before (the words are only laid out anew).

// Between two columns the gap is at least this share of a word height (a cell's padding on
// both sides of its ruling), or the ruling itself was read ("|"); between two words of one
// cell it is about a third of one.
const COLUMN_GAP = 0.8;
// A new row starts where the gap between two lines is this share of a word height or more.
const ROW_GAP = 0.4;
// A cell's next line starts within this many word heights of the line before it.
const NEXT_LINE = 1.5;
const MIN_COLUMNS = 3;
const MIN_ROWS = 2;

// `text` and `words` as the recognizer gave them (each word: start, end, bbox); the same with
// any tables laid out as Markdown tables.
export function readTables({ text, words }) {
  if (words.length < MIN_COLUMNS * MIN_ROWS) return { text, words };
  const lines = linesOf(text, words);
  const h = median(words.map((w) => w.bbox.y1 - w.bbox.y0));
  if (!(h > 0)) return { text, words };
  const segmented = lines.map((line) => segments(line, h));
  const blocks = [];
  let i = 0;
  while (i < lines.length) {
    const region = tableAt(segmented, i, h);
    if (region) {
      blocks.push({ table: region });
      i = region.end;
    } else blocks.push({ line: lines[i++] });
  }
  if (!blocks.some((b) => b.table)) return { text, words };
  return layOut(text, blocks);
}

// The words of each line, and what separated the line from the one before ('\n' or '\n\n').
function linesOf(text, words) {
  const lines = [];
  let line = null;
  let last = 0;
  for (const w of words) {
    const between = text.slice(last, w.start);
    if (!line || between.includes('\n')) {
      line = { words: [], before: between.includes('\n\n') ? '\n\n' : '\n' };
      lines.push(line);
    }
    const t = text.slice(w.start, w.end);
    line.words.push({ ...w, rule: /^\|+$/.test(t), ruledBefore: t.startsWith('|'), ruledAfter: t.endsWith('|') });
    last = w.end;
  }
  return lines;
}

// A line's words in runs separated by a column's gap, ruling marks ("|") left out.
function segments(line, h) {
  const runs = [];
  let run = null;
  let right = -Infinity;
  let ruled = false;
  for (const w of line.words) {
    if (w.rule) {
      ruled = true;
      continue;
    }
    if (!run || ruled || w.ruledBefore || w.bbox.x0 - right > COLUMN_GAP * h)
      runs.push((run = { x0: w.bbox.x0, x1: w.bbox.x1, top: w.bbox.y0, bottom: w.bbox.y1, words: [] }));
    ruled = w.ruledAfter;
    run.words.push(w);
    right = run.x1 = w.bbox.x1;
    run.top = Math.min(run.top, w.bbox.y0);
    run.bottom = Math.max(run.bottom, w.bbox.y1);
  }
  return { line, runs };
}

// The table that starts at line `i`, or null: lines of several runs in the same columns, with the
// lines in between whose one run stands in one of those columns.
function tableAt(lines, i, h) {
  if (lines[i].runs.length < MIN_COLUMNS) return null;
  const columns = lines[i].runs.map((r) => r.x0);
  const near = (x) => columns.findIndex((c) => Math.abs(c - x) < h);
  // A run stands in a column when it starts there and ends before the next one starts.
  const fits = (r) => {
    const k = near(r.x0);
    return k >= 0 && (k + 1 === columns.length || r.x1 < columns[k + 1]);
  };
  let end = i + 1;
  let wide = 1;
  const lows = columns.map(() => -Infinity);
  for (const r of lines[i].runs) lows[near(r.x0)] = r.bottom;
  while (end < lines.length) {
    const { runs } = lines[end];
    if (runs.length === 0 || !runs.every(fits)) break;
    // A line of one or two cells belongs to the table only as a cell's next line, close below.
    if (runs.length < MIN_COLUMNS && Math.min(...runs.map((r) => r.top - lows[near(r.x0)])) > NEXT_LINE * h) break;
    for (const r of runs) lows[near(r.x0)] = r.bottom;
    if (runs.length >= MIN_COLUMNS) wide++;
    end++;
  }
  if (wide < MIN_ROWS) return null;
  // Rows: a line whose pieces all start well below the last pieces of their columns starts one.
  // Gaps are measured column by column: a page scanned a little askew has its lines slope.
  const rows = [];
  const bottoms = columns.map(() => -Infinity);
  for (let k = i; k < end; k++) {
    const runs = lines[k].runs;
    const gap = Math.min(...runs.map((r) => r.top - bottoms[near(r.x0)]));
    if (k === i || gap >= ROW_GAP * h) rows.push(columns.map(() => []));
    const row = rows.at(-1);
    for (const run of runs) {
      row[near(run.x0)].push(run.words);
      bottoms[near(run.x0)] = run.bottom;
    }
  }
  if (rows.length < MIN_ROWS) return null;
  return { start: i, end, rows, width: columns.length };
}

// The text laid out anew: lines as they were, tables as Markdown, each word moved to where its
// characters now stand.
function layOut(text, blocks) {
  const parts = [];
  const out = [];
  let length = 0;
  const put = (s) => {
    parts.push(s);
    length += s.length;
  };
  const word = (w, inTable = false) => {
    let t = text.slice(w.start, w.end);
    // A cell's ruling read as part of a word.
    if (inTable) t = t.replace(/^\|+|\|+$/g, '');
    out.push({ start: length, end: length + t.length, bbox: w.bbox });
    put(t);
    return t;
  };
  let afterTable = false;
  for (const block of blocks) {
    if (block.line) {
      if (length > 0) put(afterTable ? '\n\n' : block.line.before);
      afterTable = false;
      block.line.words.forEach((w, k) => {
        if (k > 0) put(' ');
        word(w);
      });
      continue;
    }
    if (length > 0) put('\n\n');
    const { rows, width } = block.table;
    rows.forEach((row, r) => {
      if (r > 0) put('\n');
      put('|');
      for (const pieces of row) {
        put(' ');
        let previous = '';
        pieces.forEach((piece, k) => {
          if (k > 0 && !joinsTight(previous, text.slice(piece[0].start, piece[0].end))) put(' ');
          piece.forEach((w, j) => {
            if (j > 0) put(' ');
            previous = word(w, true);
          });
        });
        put(' |');
      }
      if (r === 0) put(`\n|${' --- |'.repeat(width)}`);
    });
    afterTable = true;
  }
  return { text: parts.join(''), words: out };
}

// Whether a cell's line runs on into the next without a blank: a word cut at the cell's edge
// (an address or a hyphenated name wraps inside itself, or at its "@").
function joinsTight(before, next) {
  return /[-@.]$/.test(before) || /^[@.]/.test(next) || (before.includes('@') && !/^[\p{Lu}+]/u.test(next));
}

function median(values) {
  const sorted = values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  return sorted.length ? sorted[sorted.length >> 1] : 0;
}
