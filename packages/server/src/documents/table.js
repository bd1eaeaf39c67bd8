// @ts-check
import { errors } from '../errors.js';
import { LIMITS } from './limits.js';
import { checkedText, decodeText } from './plain.js';

// Delimited tables (CSV, TSV) become one Markdown table, the first row its header. The header
// stays in the text on purpose: the detector reads a column's header cell as the keyword that
// names the values below it, so a column headed "IBAN" or "SSN" marks its cells.
export function tableToMarkdown(bytes, delimiter) {
  const text = decodeText(bytes);
  const rows = parseDelimited(text, delimiter ?? sniffDelimiter(text));
  while (rows.length && rows.at(-1).every((c) => c === '')) rows.pop();
  if (rows.length === 0) return '';
  let width = 0;
  for (const r of rows) if (r.length > width) width = r.length;
  return checkedText(markdownTable(rows, width, cell).join('\n') + '\n');
}

// The lines of a Markdown table, every row as wide as the widest, the first one the header.
export function markdownTable(rows, width, format = (value) => value) {
  const line = (cells) => {
    let s = '|';
    for (let i = 0; i < width; i++) s += ` ${format(cells[i] ?? '')} |`;
    return s;
  };
  const lines = [line(rows[0]), `|${' --- |'.repeat(width)}`];
  for (let i = 1; i < rows.length; i++) lines.push(line(rows[i]));
  return lines;
}

// A table costs its rows times its widest row's cells, whatever the cells hold: that is
// refused as it passes the bound, before the rows are all read.
export function checkTableSize(rows, width) {
  if (rows * Math.max(width, 1) > LIMITS.tableCells) throw errors.tableTooLarge(LIMITS.tableCells);
}

// A cell must stay on its row: a line break inside a quoted field becomes a blank, and a pipe is
// escaped so that it does not open a new column.
function cell(value) {
  return value
    .replace(/\s*\n\s*/g, ' ')
    .replace(/\|/g, '\\|')
    .trim();
}

// European spreadsheets write semicolons; the first line, read outside quotes, decides.
function sniffDelimiter(text) {
  const nl = text.indexOf('\n');
  const first = nl < 0 ? text : text.slice(0, nl);
  let commas = 0;
  let semis = 0;
  let tabs = 0;
  let quoted = false;
  for (const ch of first) {
    if (ch === '"') quoted = !quoted;
    else if (!quoted) {
      if (ch === ',') commas++;
      else if (ch === ';') semis++;
      else if (ch === '\t') tabs++;
    }
  }
  if (tabs > commas && tabs > semis) return '\t';
  return semis > commas ? ';' : ',';
}

// RFC 4180 fields: quotes around a field allow delimiters and line breaks in it, and a doubled
// quote inside stands for one.
function parseDelimited(text, delimiter) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  let width = 0;
  let i = 0;
  const n = text.length;
  while (i < n) {
    if (quoted) {
      const q = text.indexOf('"', i);
      if (q < 0) {
        field += text.slice(i);
        break;
      }
      field += text.slice(i, q);
      if (text[q + 1] === '"') {
        field += '"';
        i = q + 2;
      } else {
        quoted = false;
        i = q + 1;
      }
      continue;
    }
    const ch = text[i];
    if (ch === '"' && field.trim() === '') {
      field = '';
      quoted = true;
      i++;
    } else if (ch === delimiter) {
      row.push(field);
      field = '';
      if (row.length > width) checkTableSize(rows.length + 1, (width = row.length));
      i++;
    } else if (ch === '\n') {
      row.push(field);
      rows.push(row);
      if (row.length > width) width = row.length;
      checkTableSize(rows.length, width);
      row = [];
      field = '';
      i++;
    } else {
      // The plain run up to the next delimiter, line break or quote, at once.
      let j = i + 1;
      while (j < n) {
        const c = text[j];
        if (c === delimiter || c === '\n' || c === '"') break;
        j++;
      }
      field += text.slice(i, j);
      i = j;
    }
  }
  if (field !== '' || row.length) {
    row.push(field);
    rows.push(row);
  }
  return rows;
}
