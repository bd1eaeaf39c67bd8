// @ts-check
import { errors } from '../errors.js';
import { LIMITS } from './limits.js';
import { checkedText } from './plain.js';
import { checkTableSize, markdownTable } from './table.js';

// RTF documents into Markdown: headings (from the outline level of their paragraphs), list
// items, paragraphs and line breaks, tables with their first row as the header (a cell's
// paragraphs and line breaks joined, so a value typed over two lines of one cell reads whole),
// the character escapes (\'hh in the document's code page, \uN with its fallback characters) and
// the special characters as the characters they are (a no-break hyphen stays one, so a value
// grouped with it is found whole and restored as written). What the document holds beside its
// body follows it, as a Word document's does (see docx.js): headers, footers, footnotes and
// endnotes (marked where the body refers to them) and comments with their authors. Groups that
// hold no text to read (font and colour tables, styles, document info, pictures, embedded
// objects, field instructions) are skipped whole.

const SKIPPED = new Set([
  'fonttbl',
  'colortbl',
  'stylesheet',
  'info',
  'pict',
  'object',
  'listtable',
  'listoverridetable',
  'rsidtbl',
  'generator',
  'themedata',
  'colorschememapping',
  'datastore',
  'latentstyles',
  'xmlnstbl',
  'fldinst',
  'filetbl',
  'revtbl',
  'mmathPr',
  'wgrffmtfilter',
  'pgdsctbl',
  'atnid',
  'atndate',
  'atnref',
  'atntime',
  'atnicn',
  'bkmkstart',
  'bkmkend',
]);

// Groups whose text is read, each into a flow of its own: the kind of the flow.
const FLOWS = {
  header: 'header',
  headerl: 'header',
  headerr: 'header',
  headerf: 'header',
  footer: 'footer',
  footerl: 'footer',
  footerr: 'footer',
  footerf: 'footer',
  footnote: 'footnote',
  annotation: 'comment',
  atnauthor: 'author',
  listtext: 'marker',
  pntext: 'marker',
};

const CHARACTERS = {
  tab: '\t',
  emdash: '—',
  endash: '–',
  bullet: '•',
  lquote: '‘',
  rquote: '’',
  ldblquote: '“',
  rdblquote: '”',
  emspace: '\u2003',
  enspace: '\u2002',
  qmspace: '\u2005',
  zwj: '\u200d',
  zwnj: '\u200c',
};

const SYMBOLS = { '~': '\u00a0', _: '\u2011', '-': '\u00ad', '\\': '\\', '{': '{', '}': '}' };

const decoders = new Map();
function decoderFor(codepage) {
  const label = codepage >= 1250 && codepage <= 1258 ? `windows-${codepage}` : 'windows-1252';
  let d = decoders.get(label);
  if (!d) decoders.set(label, (d = new TextDecoder(label)));
  return d;
}

export function rtfToText(bytes) {
  const src = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).toString('latin1');
  if (!src.startsWith('{\\rtf')) throw errors.rtfDamaged();
  const doc = new RtfDocument();
  const pending = []; // bytes of \'hh escapes, decoded together (multi-byte code pages)
  let codepage = 1252;
  let state = { skip: false, uc: 1, flow: doc.body, starred: false };
  const stack = [];
  let toSkip = 0; // fallback characters still to drop after a \uN

  const flushBytes = () => {
    if (pending.length) {
      emit(decoderFor(codepage).decode(Uint8Array.from(pending)));
      pending.length = 0;
    }
  };
  const emit = (s) => {
    if (state.skip || s === '') return;
    doc.count(s.length);
    state.flow.text(s);
  };

  let i = 0;
  const n = src.length;
  while (i < n) {
    const ch = src[i];
    if (ch === '{') {
      flushBytes();
      stack.push(state);
      if (stack.length > LIMITS.rtfDepth) throw errors.rtfDamaged();
      state = { ...state, starred: false };
      toSkip = 0;
      i++;
    } else if (ch === '}') {
      flushBytes();
      if (stack.length === 0) throw errors.rtfDamaged();
      const closing = state;
      state = stack.pop();
      if (closing.flow !== state.flow && !closing.skip) doc.closeFlow(closing.flow, state.flow);
      toSkip = 0;
      i++;
      if (stack.length === 0) break;
    } else if (ch === '\\') {
      const next = src[i + 1];
      if (next === undefined) break;
      if (/[a-zA-Z]/.test(next)) {
        const m = /^([a-zA-Z]{1,32})(-?\d{1,10})? ?/.exec(src.slice(i + 1, i + 48));
        i += 1 + m[0].length;
        const word = m[1];
        const param = m[2] === undefined ? null : Number(m[2]);
        if (word === 'bin') {
          i += Math.max(0, param ?? 0);
          continue;
        }
        if (word === 'u' && param !== null) {
          flushBytes();
          emit(String.fromCharCode(param < 0 ? param + 65536 : param));
          toSkip = state.uc;
          continue;
        }
        if (toSkip > 0) {
          toSkip--;
          continue;
        }
        flushBytes();
        if (word === 'uc' && param !== null) state.uc = Math.max(0, param);
        else if (word === 'ansicpg' && param !== null) codepage = param;
        else if (SKIPPED.has(word)) state.skip = true;
        else if (Object.hasOwn(FLOWS, word)) {
          // A group the reader does not know, marked as one to skip (\*), stays skipped; these
          // are read even when so marked, as word processors write them.
          if (state.skip && !state.starred) continue;
          state.skip = false;
          state.flow = doc.openFlow(FLOWS[word], state.flow);
        } else if (state.skip) continue;
        else if (Object.hasOwn(CHARACTERS, word)) emit(CHARACTERS[word]);
        else if (word === 'ftnalt') state.flow.kind = state.flow.kind === 'footnote' ? 'endnote' : state.flow.kind;
        else state.flow.control(word, param);
      } else if (next === "'") {
        const hex = src.slice(i + 2, i + 4);
        i += 4;
        if (toSkip > 0) {
          toSkip--;
          continue;
        }
        if (/^[0-9a-fA-F]{2}$/.test(hex)) pending.push(parseInt(hex, 16));
      } else {
        i += 2;
        if (toSkip > 0) {
          toSkip--;
          continue;
        }
        flushBytes();
        if (next === '*') {
          state.skip = true;
          state.starred = true;
        } else if (Object.hasOwn(SYMBOLS, next)) emit(SYMBOLS[next]);
        else if ((next === '\n' || next === '\r') && !state.skip) state.flow.control('par', null);
      }
    } else if (ch === '\r' || ch === '\n') {
      i++;
    } else {
      if (toSkip > 0) {
        toSkip--;
        i++;
        continue;
      }
      flushBytes();
      let j = i;
      while (j < n && !'{}\\\r\n'.includes(src[j])) j++;
      emit(src.slice(i, j));
      i = j;
    }
  }
  flushBytes();
  return checkedText(doc.markdown());
}

// The document: its body, and what it holds beside it, by kind, in the order met.
class RtfDocument {
  constructor() {
    this.body = new Flow('body');
    this.parts = { header: [], footer: [], note: [], comment: [] };
    this.notes = 0;
    this.author = '';
    this.chars = 0;
  }

  count(length) {
    this.chars += length;
    if (this.chars > LIMITS.textChars) throw errors.textTooLarge(LIMITS.textChars);
  }

  // A flow opened inside `parent`: a note is marked where it stands in its parent's text.
  openFlow(kind, parent) {
    const flow = new Flow(kind);
    if (kind === 'footnote') {
      flow.number = ++this.notes;
      parent.text(`[^${flow.number}]`);
    } else if (kind === 'comment') flow.author = this.author;
    return flow;
  }

  closeFlow(flow, parent) {
    if (flow.kind === 'author') this.author = flow.finish().replace(/\s+/g, ' ').trim();
    else if (flow.kind === 'marker') parent.marker(flow.finish());
    else if (flow.kind === 'header' || flow.kind === 'footer') this.parts[flow.kind].push(flow.finish());
    else if (flow.kind === 'footnote' || flow.kind === 'endnote') this.parts.note.push(flow);
    else if (flow.kind === 'comment') this.parts.comment.push(flow);
  }

  markdown() {
    const body = this.body.finish();
    const unique = (texts) => [...new Set(texts.map((t) => t.trim()).filter(Boolean))];
    const notes = (kind) =>
      this.parts.note
        .filter((f) => f.kind === kind)
        .map((f) => ({ n: f.number, text: f.finish().trim() }))
        .filter((x) => x.text)
        .map(({ n, text }) => noteBlock(`[^${n}]: `, text));
    const comments = this.parts.comment
      .map((f) => ({
        author: f.author,
        text: f
          .finish()
          .trim()
          .replace(/\s*\n\s*/g, ' '),
      }))
      .filter((c) => c.text)
      .map(({ author, text }) => (author ? `Comment by ${author}: ${text}` : text));
    const sections = [
      section(['Header', 'Headers'], unique(this.parts.header)),
      section(['Footer', 'Footers'], unique(this.parts.footer)),
      section(['Footnotes', 'Footnotes'], notes('footnote')),
      section(['Endnotes', 'Endnotes'], notes('endnote')),
      section(['Comments', 'Comments'], comments),
    ].filter(Boolean);
    const all = [body.trimEnd(), ...sections].filter((s) => s !== '');
    return all.length ? all.join('\n\n') + '\n' : '';
  }
}

function section([one, many], blocks) {
  if (blocks.length === 0) return null;
  return `## ${blocks.length === 1 ? one : many}\n\n${blocks.join('\n\n')}`;
}

// A note's Markdown after its mark, later lines indented so that they stay in the note.
function noteBlock(mark, text) {
  return (
    mark +
    text
      .split('\n')
      .map((line, k) => (k === 0 || line === '' ? line : `    ${line}`))
      .join('\n')
  );
}

const BULLETS = /^[•·\-–—▪■◦○●\uf0b7\uf0a7o*]$/;

// One run of text (the body, a header, a note...) as Markdown blocks: paragraphs as they end,
// with the properties of the paragraph being read; table rows as they end, the table once a
// paragraph outside it ends.
class Flow {
  constructor(kind) {
    this.kind = kind;
    this.number = 0;
    this.author = '';
    this.blocks = [];
    this.line = '';
    this.level = 0; // heading level from the outline level, 0 for none
    this.inTable = false;
    this.list = null; // the list marker of the paragraph, as written
    this.cell = [];
    this.row = [];
    this.rows = [];
    this.width = 0;
    this.listOpen = false;
  }

  text(s) {
    this.line += s;
  }

  marker(text) {
    const mark = text.replace(/\s+/g, '');
    this.list = mark === '' ? null : BULLETS.test(mark) ? '-' : mark;
  }

  control(word, param) {
    switch (word) {
      case 'par':
      case 'sect':
      case 'page':
        this.endParagraph();
        break;
      case 'line':
        this.line += '\n';
        break;
      case 'pard':
        this.level = 0;
        this.inTable = false;
        this.list = null;
        break;
      case 'intbl':
        this.inTable = true;
        break;
      case 'itap':
        if ((param ?? 1) > 0) this.inTable = true;
        break;
      case 'outlinelevel':
        this.level = param !== null && param >= 0 && param <= 5 ? param + 1 : 0;
        break;
      case 'cell':
        this.endParagraph(true);
        this.endCell();
        break;
      case 'nestcell':
      case 'nestrow':
        this.line += ' ';
        break;
      case 'row':
        if (this.cell.length || this.line.trim()) {
          this.endParagraph(true);
          this.endCell();
        }
        this.endRow();
        break;
    }
  }

  endParagraph(inCell = false) {
    const text = this.line;
    const list = this.list;
    this.line = '';
    // A list marker belongs to the one paragraph it was written for.
    this.list = null;
    if (inCell || this.inTable) {
      if (text.trim()) this.cell.push(text);
      return;
    }
    this.endTable();
    const trimmed = text.replace(/[ \t]+\n/g, '\n').trim();
    if (trimmed === '') return this.endList();
    if (this.level > 0 && !trimmed.includes('\n')) {
      this.endList();
      const number = list && list !== '-' ? `${list} ` : '';
      this.blocks.push(`${'#'.repeat(this.level)} ${number}${oneLine(trimmed)}`);
      return;
    }
    if (list) {
      const item = `${list} ${oneLine(trimmed)}`;
      if (this.listOpen) this.blocks[this.blocks.length - 1] += `\n${item}`;
      else this.blocks.push(item);
      this.listOpen = true;
      return;
    }
    this.endList();
    this.blocks.push(trimmed.replace(/\n{2,}/g, '\n'));
  }

  endList() {
    this.listOpen = false;
  }

  endCell() {
    this.row.push(oneLine(this.cell.join(' ')).replace(/\|/g, '\\|'));
    this.cell = [];
    checkTableSize(this.rows.length + 1, Math.max(this.width, this.row.length));
  }

  endRow() {
    if (this.row.length === 0) return;
    this.rows.push(this.row);
    this.width = Math.max(this.width, this.row.length);
    this.row = [];
  }

  endTable() {
    if (this.row.length) this.endRow();
    if (this.rows.length === 0) return;
    this.endList();
    this.blocks.push(markdownTable(this.rows, this.width).join('\n'));
    this.rows = [];
    this.width = 0;
  }

  // The flow's Markdown: what is still open is ended as a paragraph would be.
  finish() {
    if (this.line.trim() || this.cell.length) {
      if (this.cell.length || this.inTable) {
        this.endParagraph(true);
        this.endCell();
      } else this.endParagraph();
    }
    this.endTable();
    const text = this.blocks.join('\n\n');
    this.blocks = [text];
    return text;
  }
}

function oneLine(s) {
  return s
    .replace(/\s*\n\s*/g, ' ')
    .replace(/[ \t]{2,}/g, ' ')
    .replace(/\t/g, ' ')
    .trim();
}
