// @ts-check
import { createCanvas } from '@napi-rs/canvas';

// A page's text as a reader reads it, from the runs of text it draws: lines of one paragraph or
// of one table cell are joined, a table is read cell by cell and written as a Markdown table,
// and a word or value that the line's end cut in two is joined again. A value wrapped at the
// end of a line or inside a narrow cell thus stands whole in the text, while every piece of
// the text still knows the run it came from (for painting a value found across lines).
//
// A run: { str, s, p, width, height, angle, rtl } with `s` along its baseline and `p` across it
// (page units, `p` growing up the page), in the order the page draws them, which is the order
// the author wrote them in (a word processor draws a table cell by cell); the other members of
// a run are handed back with its piece.

// Room wider than this many line heights stands between columns or tab stops, never between
// words (a justified line in a narrow column spreads its words far, but not this far).
const WIDE_GAP = 3;
// Room wider than this before a run that starts where other lines start (a column, a cell of
// the rows above and below, a tab stop of the lines around) stands between cells.
const CELL_GAP = 0.45;
// Runs of one line this close together belong to one word.
const TOUCHING = 0.15;

let measureCtx = null;
function measure(s) {
  measureCtx ??= createCanvas(8, 8).getContext('2d');
  measureCtx.font = '100px sans-serif';
  return measureCtx.measureText(s).width;
}

// The width the first `n` characters of a run take (in proportion to a common face's widths).
function widthOf(run, text) {
  const whole = measure(run.str);
  if (whole <= 0) return (run.width * text.length) / Math.max(1, run.str.length);
  return (run.width * measure(text)) / whole;
}

// A list item's mark: a bullet (symbol fonts draw them with private-use characters) or a number.
const BULLET = /^(?:[\p{Co}•◦▪▫■□●○◆◇►▸‣⁃∙·–—*✓✔➢➤→-])$/u;
const NUMBERED = /^(?:\d{1,3}|[a-zA-Z]|[ivxlcIVXLC]{1,5})[.)]$/;
const isMark = (str) => BULLET.test(str) || NUMBERED.test(str);

export function readingText(runs, { pageWidth = 0 } = {}) {
  const segments = gatherSegments(runs);
  const blocks = gatherBlocks(segments);
  const rows = gatherRows(blocks);
  const units = gatherTables(rows);
  const margins = rightMargins(units, segments, pageWidth);
  return compose(units, margins);
}

// Segments: runs drawn one after another along one baseline, with no gap wider than a blank
// between them. A run drawn later right beside an earlier segment of its baseline joins it
// (a page may draw the words of a line out of order).
function gatherSegments(runs) {
  const edges = leftEdges(runs);
  const segments = [];
  let current = null;
  for (const run of runs) {
    const h = run.height;
    if (run.str.trim() === '') continue;
    const str = BULLET.test(run.str.trim()) && /\p{Co}/u.test(run.str) ? '-' : run.str;
    const piece = str === run.str ? run : { ...run, str };
    if (current && continues(current, piece, edges)) {
      add(current, piece);
      continue;
    }
    let home = null;
    for (let k = segments.length - 1; k >= Math.max(0, segments.length - 64) && !home; k--) {
      const other = segments[k];
      if (other.angle !== piece.angle) continue;
      if (Math.abs(other.p - piece.p) > 0.5 * Math.max(h, other.height)) continue;
      const gap = Math.max(other.s0 - (piece.s + piece.width), piece.s - other.s1);
      if (gap <= 0.4 * h && gap >= -0.5 * h) home = other;
    }
    if (home) {
      add(home, piece);
      continue;
    }
    current = {
      runs: [],
      angle: piece.angle,
      p: piece.p,
      height: h,
      s0: piece.s,
      s1: piece.s + piece.width,
      ordered: true,
      mark: false,
      item: false,
      text: '',
    };
    segments.push(current);
    add(current, piece);
    current.mark = current.item = isMark(piece.str.trim());
  }
  for (const seg of segments) {
    if (seg.ordered) seg.runs.sort((a, b) => a.s - b.s);
    seg.text = segmentText(seg);
  }
  return segments;
}

// Where lines and cells start: the places along the line where a run that begins a line
// stands, and where another run begins, after a line's start or after room wider than a blank.
// Cells that their text fills can be as close as justified words are, but only a cell's text
// starts where the cells of the rows above and below start.
function leftEdges(runs) {
  const lineStarts = new Map();
  const starts = new Map();
  const count = (map, key) => map.set(key, (map.get(key) ?? 0) + 1);
  let previous = null;
  for (const run of runs) {
    if (run.str.trim() === '') continue;
    const key = `${run.angle}|${Math.round(run.s)}`;
    const newLine =
      !previous ||
      previous.angle !== run.angle ||
      Math.abs(previous.p - run.p) > 0.5 * run.height ||
      run.s < previous.s;
    if (newLine) count(lineStarts, key);
    if (newLine || run.s - (previous.s + previous.width) > CELL_GAP * run.height) count(starts, key);
    previous = run;
  }
  const near = (map, angle, s) => {
    let n = 0;
    for (const k of [Math.round(s) - 1, Math.round(s), Math.round(s) + 1]) n += map.get(`${angle}|${k}`) ?? 0;
    return n;
  };
  return (angle, s) => near(lineStarts, angle, s) >= 1 && near(starts, angle, s) >= 2;
}

function continues(seg, run, edges) {
  if (seg.angle !== run.angle) return false;
  const h = Math.max(seg.height, run.height);
  if (Math.abs(run.p - seg.p) > 0.5 * h) return false;
  const gap = run.s - seg.s1;
  if (gap < -0.5 * h) return false;
  if (seg.mark) return gap <= 4 * h;
  if (gap > CELL_GAP * h && edges(run.angle, run.s)) return false;
  return gap <= WIDE_GAP * h;
}

function add(seg, run) {
  seg.mark = false;
  seg.runs.push(run);
  seg.height = Math.max(seg.height, run.height);
  seg.s0 = Math.min(seg.s0, run.s);
  seg.s1 = Math.max(seg.s1, run.s + run.width);
  if (run.rtl) seg.ordered = false;
}

// The runs of a segment with a blank wherever the page leaves room for one; `joints[i]` is
// what goes before run i.
function segmentText(seg) {
  const joints = [];
  let text = '';
  let end = null;
  for (const run of seg.runs) {
    let joint = '';
    if (end !== null && run.s - end > run.height * TOUCHING && !/\s$/.test(text) && !/^\s/.test(run.str)) joint = ' ';
    joints.push(joint);
    text += joint + run.str;
    end = Math.max(end ?? -Infinity, run.s + run.width);
  }
  seg.joints = joints;
  return text;
}

// Blocks: segments one below the other at one line's distance, overlapping along the line,
// in one size of type: the lines of one paragraph or of one table cell.
function gatherBlocks(segments) {
  const blocks = [];
  let block = null;
  for (const seg of segments) {
    if (block && joinsBlock(block, seg)) {
      const last = block.lines.at(-1);
      block.pitch ??= last.p - seg.p;
      block.lines.push(seg);
      block.s0 = Math.min(block.s0, seg.s0);
      block.s1 = Math.max(block.s1, seg.s1);
      continue;
    }
    block = { lines: [seg], angle: seg.angle, height: seg.height, s0: seg.s0, s1: seg.s1, pitch: null };
    blocks.push(block);
  }
  return blocks;
}

function joinsBlock(block, seg) {
  if (seg.angle !== block.angle || seg.item) return false;
  const h = block.height;
  if (Math.abs(seg.height - h) > 0.2 * h) return false;
  const last = block.lines.at(-1);
  const down = last.p - seg.p;
  if (block.pitch !== null ? Math.abs(down - block.pitch) > 0.2 * h : down < 0.6 * h || down > 1.45 * h) return false;
  return seg.s0 < block.s1 && seg.s1 > block.s0 && seg.s0 >= block.s0 - 2 * h;
}

const top = (block) => block.lines[0].p;
const bottom = (block) => block.lines.at(-1).p;

// Rows: blocks drawn one after another beside each other on one baseline (the cells of a
// table row); a block drawn right below the last cell, before the row goes on, is a further
// paragraph of that cell.
function gatherRows(blocks) {
  const rows = [];
  let row = null;
  for (const [i, block] of blocks.entries()) {
    if (row) {
      const lastCell = row.cells.at(-1);
      const lastBlock = lastCell.at(-1);
      const h = block.height;
      const sameAngle = block.angle === row.angle;
      if (sameAngle && Math.abs(top(block) - row.top) <= 0.3 * h && block.s0 >= cellEnd(lastCell) - 0.5) {
        row.cells.push([block]);
        continue;
      }
      const below = bottom(lastBlock) - top(block);
      const s0 = Math.min(...lastCell.map((b) => b.s0));
      const s1 = cellEnd(lastCell);
      const inCell = (b) => b.angle === row.angle && b.s0 < s1 && b.s1 > s0 && b.s0 >= s0 - 0.5 * b.height;
      if (inCell(block) && below > 0 && below <= 2.5 * h) {
        // Only where the row goes on to the right after the cell's paragraphs.
        let k = i + 1;
        while (k < blocks.length && inCell(blocks[k]) && top(blocks[k]) < top(block)) k++;
        const next = blocks[k];
        const goesOn = next && next.angle === row.angle && Math.abs(top(next) - row.top) <= 0.3 * next.height;
        if (goesOn && next.s0 >= s1 - 0.5) {
          lastCell.push(block);
          continue;
        }
      }
    }
    row = { cells: [[block]], top: top(block), angle: block.angle };
    rows.push(row);
  }
  return rows;
}

const cellEnd = (cell) => Math.max(...cell.map((b) => b.s1));
const cellStart = (cell) => Math.min(...cell.map((b) => b.s0));

// Tables: two or more rows in a row of two or more cells each, whose cells fall into columns
// (cells of different rows that overlap along the line share a column, and no row has two cells
// in one column). A row of one cell inside a table, followed by a row of the table, is a row of
// it with its other cells empty. Everything else is read block by block.
function gatherTables(rows) {
  const units = [];
  let i = 0;
  while (i < rows.length) {
    const table = tableFrom(rows, i);
    if (table) {
      units.push(table);
      i += table.rows.length;
      continue;
    }
    for (const cell of rows[i].cells) for (const block of cell) units.push({ block });
    i++;
  }
  return units;
}

function tableFrom(rows, i) {
  if (rows[i].cells.length < 2) return null;
  const taken = [rows[i]];
  let columns = columnsOf(taken);
  for (let j = i + 1; j < rows.length; j++) {
    const extra = rows[j].cells.length >= 2 ? [rows[j]] : j + 1 < rows.length ? [rows[j], rows[j + 1]] : null;
    if (!extra || extra.at(-1).cells.length < 2 || !below(taken.at(-1), extra[0])) break;
    const tried = columnsOf([...taken, ...extra]);
    if (!tried) break;
    taken.push(...extra);
    columns = tried;
    j += extra.length - 1;
  }
  if (taken.length < 2 || !columns) return null;
  return { rows: taken, columns };
}

// The next row starts below the lowest line of this one, not far below.
function below(row, next) {
  if (next.angle !== row.angle) return false;
  const lowest = Math.min(...row.cells.flat().map(bottom));
  const h = Math.max(...row.cells.flat().map((b) => b.height));
  const gap = lowest - next.top;
  return gap > 0.5 * h && gap <= 4 * h;
}

// The columns the rows' cells fall into ([start, end] along the line, in order), or null when
// they fall into none consistently.
function columnsOf(rows) {
  const spans = rows.flatMap((r) => r.cells.map((c) => [cellStart(c), cellEnd(c)])).sort((a, b) => a[0] - b[0]);
  const columns = [];
  for (const [s0, s1] of spans) {
    const last = columns.at(-1);
    if (last && s0 < last[1]) last[1] = Math.max(last[1], s1);
    else columns.push([s0, s1]);
  }
  if (columns.length < 2) return null;
  for (const r of rows) {
    let previous = -1;
    for (const c of r.cells) {
      const k = columns.findIndex(([s0, s1]) => cellStart(c) >= s0 && cellEnd(c) <= s1);
      if (k <= previous) return null;
      previous = k;
    }
  }
  return columns;
}

// Where lines end when they wrap: right edges that several lines of paragraphs share (a
// justified or filled column), and the page's right margin as wide as its left one.
function rightMargins(units, segments, pageWidth) {
  const byAngle = new Map();
  const inner = units.flatMap((u) => (u.block ? u.block.lines.slice(0, -1) : []));
  for (const seg of inner) {
    if (!byAngle.has(seg.angle)) byAngle.set(seg.angle, []);
    byAngle.get(seg.angle).push(seg);
  }
  const margins = new Map();
  for (const [angle, segs] of byAngle) {
    const ends = segs.map((s) => s.s1).sort((a, b) => a - b);
    const found = [];
    for (let k = 0; k < ends.length;) {
      let n = k + 1;
      while (n < ends.length && ends[n] - ends[k] <= 2) n++;
      if (n - k >= 3) found.push(ends[n - 1]);
      k = n;
    }
    margins.set(angle, found);
  }
  const upright = segments.filter((s) => s.angle === 0);
  if (pageWidth > 0 && upright.length > 0) {
    const left = Math.min(...upright.map((s) => s.s0));
    if (pageWidth - left > left) margins.set(0, [...(margins.get(0) ?? []), pageWidth - left]);
  }
  for (const found of margins.values()) found.sort((a, b) => a - b);
  return margins;
}

// The text of the units, with every run's place in it.
function compose(units, margins) {
  const parts = [];
  const pieces = [];
  let length = 0;
  const push = (s) => {
    parts.push(s);
    length += s.length;
  };
  const pushLine = (seg, escape) => {
    seg.runs.forEach((run, i) => {
      if (seg.joints[i]) push(seg.joints[i]);
      const str = escape ? run.str.replaceAll('|', '\\|') : run.str;
      const start = length;
      push(str);
      const { s, p, angle, rtl, ...rest } = run;
      pieces.push({ ...rest, str, start, end: length });
    });
  };
  const pushBlock = (block, cell) => {
    block.lines.forEach((seg, k) => {
      if (k > 0) push(joint(block.lines[k - 1], seg, cell, margins.get(block.angle) ?? []));
      pushLine(seg, cell !== null);
    });
  };
  let previous = null;
  for (const unit of units) {
    const first = unit.block ?? unit.rows[0].cells[0][0];
    if (previous) {
      const gap = previous.p - first.lines[0].p;
      const apart =
        unit.rows || previous.table || first.angle !== previous.angle || gap > previous.height * 1.9 || gap < 0;
      push(apart ? '\n\n' : '\n');
    }
    if (unit.block) {
      pushBlock(unit.block, null);
      const last = unit.block.lines.at(-1);
      previous = { p: last.p, height: unit.block.height, angle: unit.block.angle, table: false };
      continue;
    }
    const { rows, columns } = unit;
    rows.forEach((row, r) => {
      if (r > 0) push('\n');
      push('|');
      let k = 0;
      for (const cell of row.cells) {
        const column = columns.findIndex(([s0, s1]) => cellStart(cell) >= s0 && cellEnd(cell) <= s1);
        for (; k < column; k++) push('  |');
        push(' ');
        const context = { limit: cellLimit(unit, column) };
        cell.forEach((block, b) => {
          if (b > 0) push(' ');
          pushBlock(block, context);
        });
        push(' |');
        k = column + 1;
      }
      for (; k < columns.length; k++) push('  |');
      if (r === 0) push(`\n|${' --- |'.repeat(columns.length)}`);
    });
    const lastBlock = rows.at(-1).cells.flat().at(-1);
    previous = {
      p: Math.min(...rows.at(-1).cells.flat().map(bottom)),
      height: lastBlock.height,
      angle: lastBlock.angle,
      table: true,
    };
  }
  return { text: parts.join(''), pieces };
}

// How far the text of a column's cells may reach: up to the next column, less the room
// between cells; or, for the last column, to where several of its lines end.
function cellLimit(table, column) {
  const lines = table.rows
    .flatMap((r) =>
      r.cells.filter((c) => cellStart(c) >= table.columns[column][0] && cellEnd(c) <= table.columns[column][1]).flat(),
    )
    .flatMap((b) => b.lines);
  const widest = Math.max(...lines.map((l) => l.s1));
  const h = Math.max(...lines.map((l) => l.height));
  const next = table.columns[column + 1];
  if (next) return Math.min(widest, next[0] - 0.9 * h);
  const reaching = lines.filter((l) => l.s1 >= widest - 0.3 * h).length;
  return reaching >= 2 ? widest : Infinity;
}

// What joins two lines of a block: nothing where a word or a value was cut at the line's end
// (after a hyphen, or a single long token that filled the line and goes on in the next); a
// blank where the line wrapped between words; a line break where the author broke the line
// (the next line's first word would have fitted on it).
function joint(a, b, cell, margins) {
  const h = a.height;
  const first = b.runs[0];
  const firstWord = /^\S+/.exec(first.str)?.[0] ?? '';
  const wordWidth = widthOf(first, firstWord);
  let limit;
  if (cell) limit = cell.limit;
  else limit = margins.find((m) => m >= a.s1 - 1) ?? Infinity;
  const space = 0.28 * h;
  const wrapped = cell !== null || a.s1 + space + wordWidth > limit - 0.5 * h;
  if (!wrapped) return '\n';
  const head = a.text.trimEnd();
  const tail = b.text.trimStart();
  if (/[\p{L}\p{N}][-‐]$/u.test(head) && /^[\p{L}\p{N}]/u.test(tail)) return '';
  const token = !/\s/.test(head);
  const charWidth = widthOf(first, tail.slice(0, 1));
  const full = a.s1 + charWidth >= limit - 0.1 * h;
  if (token && full && valueCut(head, tail)) return '';
  return ' ';
}

// Either side of the cut holds what only values hold, so the two parts are one value: an
// e-mail address or a link, digits on both sides, or a part that ends or starts with a dot.
function valueCut(head, tail) {
  const next = /^\S+/.exec(tail)?.[0] ?? '';
  if (/[@/]/.test(head + next)) return true;
  if (/\d$/.test(head) && /^\d/.test(next)) return true;
  return /[._]$/.test(head) || /^[._@]/.test(next);
}
