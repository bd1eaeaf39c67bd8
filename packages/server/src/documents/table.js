import { checkedText, decodeText } from './plain.js';

// Delimited tables (CSV, TSV) become one Markdown table, the first row its header. The header
// stays in the text on purpose: the detector reads a column's header cell as the keyword that
// names the values below it, so a column headed "IBAN" or "SSN" marks its cells.
export function tableToMarkdown(bytes, delimiter) {
  const text = decodeText(bytes);
  const rows = parseDelimited(text, delimiter ?? sniffDelimiter(text));
  while (rows.length && rows.at(-1).every((c) => c === '')) rows.pop();
  if (rows.length === 0) return '';
  const width = Math.max(...rows.map((r) => r.length));
  const line = (cells) => `| ${Array.from({ length: width }, (_, i) => cell(cells[i] ?? '')).join(' | ')} |`;
  const out = [line(rows[0]), `|${' --- |'.repeat(width)}`];
  for (let i = 1; i < rows.length; i++) out.push(line(rows[i]));
  return checkedText(out.join('\n') + '\n');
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
export function parseDelimited(text, delimiter) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  let i = 0;
  const n = text.length;
  while (i < n) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"') {
        if (text[i + 1] === '"') {
          field += '"';
          i += 2;
          continue;
        }
        quoted = false;
      } else field += ch;
      i++;
      continue;
    }
    if (ch === '"' && field.trim() === '') {
      field = '';
      quoted = true;
    } else if (ch === delimiter) {
      row.push(field);
      field = '';
    } else if (ch === '\n') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
    } else field += ch;
    i++;
  }
  if (field !== '' || row.length) {
    row.push(field);
    rows.push(row);
  }
  return rows;
}
