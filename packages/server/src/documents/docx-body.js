// @ts-check
import { errors } from '../errors.js';
import { LIMITS } from './limits.js';
import { checkTableSize, markdownTable } from './table.js';

// The body of a Word document (word/document.xml), element by element as a streaming parser
// gives them, into Markdown: headings from the paragraph styles, list items from the numbering,
// tables with their first row as the header, links, line breaks, and bold, italics and
// strike-through as emphasis marks. Runs with the same formatting read as one: Word splits
// text into runs for proofing marks, revision ids and language tags, and none of that shows.
// Deleted text, the old properties of tracked changes, field instructions and the alternative
// forms of drawings are left out. A footnote or endnote reference becomes a Markdown footnote
// mark, numbered by `notes` (the notes themselves are read from their own part, see docx.js).
// Blocks met inside a table cell are flattened to its text; those of a text box follow the
// paragraph that holds it. No-break and soft hyphens are written as the characters they are, so
// a value grouped with them is found whole and restored as it was.
//
// The emphasis marks are noted with where they stand (`marks`), so that a value partly bold or
// italic can be detected as one (see marks.js). A part read with `emphasis: false` gets none.

const BOLD = 1;
const ITALIC = 2;
const STRIKE = 4;
// The formatting frames each combination wants, outermost first.
const WANTED = Array.from({ length: 8 }, (_, f) => [BOLD, ITALIC, STRIKE].filter((k) => f & k));

// While the Markdown is built, each emphasis mark is one of these noncharacters, which no
// document text keeps (they are dropped from it): the whitespace rules below then treat marks
// as text, and the marks are placed and noted once the whole text stands.
const OPEN = { [BOLD]: '\uFDD0', [ITALIC]: '\uFDD2', [STRIKE]: '\uFDD4' };
const CLOSE = { [BOLD]: '\uFDD1', [ITALIC]: '\uFDD3', [STRIKE]: '\uFDD5' };
const MARKS = ['**', '*', '~~'];
const STAND_INS = /[\uFDD0-\uFDD5]/g;
const STAND_IN = /[\uFDD0-\uFDD5]/;
const NONCHARACTERS = /[\uFDD0-\uFDEF]/g;

// Elements whose content is not the document's visible text. Tracked changes keep the old
// properties in *PrChange elements, which must not format the text as it is now.
const SKIPPED = new Set([
  'mc:Choice',
  'w:del',
  'w:moveFrom',
  'w:delText',
  'w:delInstrText',
  'w:sdtPr',
  'w:rt',
  'w:sectPr',
  'w:tblPr',
  'w:tblGrid',
  'w:rPrChange',
  'w:pPrChange',
  'w:tblPrChange',
  'w:tcPrChange',
  'w:trPrChange',
  'w:sectPrChange',
  'w:numberingChange',
  'w:fldData',
  'w:ffData',
]);

// Fields nest a few deep in real documents; a file that opens more is not a document.
const MOST_FIELDS = 1000;
const MOST_INSTRUCTION = 4096;
// Word has nine list levels.
const MOST_LIST_DEPTH = 8;

export class BodyReader {
  #styles;
  #numbering;
  #links;
  #notes;
  #emphasis;
  // Characters and paragraphs so far, shared by the readers of every part of one document.
  #budget;
  // The Markdown's lines, their length so far (each with its line break), and the emphasis
  // marks placed in them.
  #out = [];
  #length = 0;
  #marks = [];
  #open = [];
  #skip = 0;
  // Open paragraphs, tables and cells, innermost last; `#para` is the innermost paragraph.
  #stack = [];
  #para = null;
  // Which properties are being read: 'p' (paragraph), 'mark' (the paragraph mark's run
  // properties), 'r' (a run's), 'tc', 'tr'; null in content.
  #props = null;
  #format = 0;
  #reading = null; // 'text' or 'instr' inside w:t or w:instrText
  #fields = [];
  #inInstruction = 0;
  #linkElements = [];
  #list = [];
  #carried = null;

  constructor({ styles, numbering, links, notes = null, emphasis = true, budget = { chars: 0, paragraphs: 0 } }) {
    this.#styles = styles;
    this.#numbering = numbering;
    this.#links = links;
    this.#notes = notes;
    this.#emphasis = emphasis;
    this.#budget = budget;
  }

  open(name, attrs) {
    if (this.#skip > 0 || SKIPPED.has(name)) {
      this.#skip++;
      return;
    }
    if (this.#props !== null) {
      this.#property(name, attrs);
      return;
    }
    switch (name) {
      case 'w:p':
        this.#openParagraph();
        break;
      case 'w:pPr':
        this.#props = 'p';
        break;
      case 'w:rPr':
        this.#props = 'r';
        break;
      case 'w:tcPr':
        this.#props = 'tc';
        break;
      case 'w:trPr':
        this.#props = 'tr';
        break;
      case 'w:r':
        this.#format = 0;
        break;
      case 'w:t':
        this.#reading = 'text';
        break;
      case 'w:instrText':
        this.#reading = 'instr';
        break;
      case 'w:tab':
      case 'w:ptab':
        this.#emit('\t');
        break;
      case 'w:br': {
        const type = attrs['w:type'];
        if (type === undefined || type === 'textWrapping') this.#emit('\n');
        break;
      }
      case 'w:cr':
        this.#emit('\n');
        break;
      case 'w:noBreakHyphen':
        this.#emit('\u2011');
        break;
      case 'w:softHyphen':
        this.#emit('\u00ad');
        break;
      case 'w:footnoteReference':
      case 'w:endnoteReference': {
        const n = this.#notes?.refer(name, attrs['w:id']);
        if (n !== undefined) this.#emit(`[^${n}]`);
        break;
      }
      case 'w:fldChar':
        this.#fieldChar(attrs['w:fldCharType']);
        break;
      case 'w:hyperlink':
        this.#openLinkElement(this.#hyperlinkTarget(attrs));
        break;
      case 'w:fldSimple':
        this.#openLinkElement(hyperlinkInstruction(attrs['w:instr'] ?? ''));
        break;
      case 'w:tbl':
        this.#stack.push({ kind: 'tbl', rows: [], width: 0, row: null });
        break;
      case 'w:tr': {
        const table = this.#top('tbl');
        if (table) table.row = { cells: [], deleted: false };
        break;
      }
      case 'w:tc':
        this.#stack.push({ kind: 'tc', parts: [], span: 1 });
        break;
    }
  }

  close(name) {
    if (this.#skip > 0) {
      this.#skip--;
      return;
    }
    if (this.#props !== null) {
      if (name === 'w:rPr') this.#props = this.#props === 'mark' ? 'p' : null;
      else if (name === 'w:pPr' || name === 'w:tcPr' || name === 'w:trPr') this.#props = null;
      return;
    }
    switch (name) {
      case 'w:t':
      case 'w:instrText':
        this.#reading = null;
        break;
      case 'w:r':
        this.#format = 0;
        break;
      case 'w:p':
        this.#closeParagraph();
        break;
      case 'w:hyperlink':
      case 'w:fldSimple': {
        const inline = this.#linkElements.pop();
        if (inline && inline === this.#para?.inline) inline.closeLink();
        break;
      }
      case 'w:tc':
        this.#closeCell();
        break;
      case 'w:tr':
        this.#closeRow();
        break;
      case 'w:tbl':
        this.#closeTable();
        break;
    }
  }

  text(t) {
    if (this.#skip > 0 || this.#reading === null) return;
    if (this.#reading === 'instr') {
      const field = this.#fields.at(-1);
      if (field && !field.result && field.instr.length < MOST_INSTRUCTION) field.instr += t;
    } else if (this.#inInstruction === 0) this.#emit(t.replace(NONCHARACTERS, ''));
  }

  // The Markdown, and where its emphasis marks stand: for each mark in the order of the text,
  // its offset, its length and the index of the mark that closes or opens it.
  finish() {
    this.#closeList();
    const out = this.#out;
    while (out.at(-1) === '') out.pop();
    const text = out.length ? out.join('\n') + '\n' : '';
    return { text, marks: this.#marks.length ? Int32Array.from(this.#marks) : null };
  }

  #property(name, attrs) {
    const para = this.#para;
    switch (this.#props) {
      case 'p':
        if (!para) return;
        if (name === 'w:rPr') this.#props = 'mark';
        else if (name === 'w:pStyle') para.styleId = attrs['w:val'] ?? null;
        else if (name === 'w:ilvl') para.ilvl = attrs['w:val'];
        else if (name === 'w:numId') para.numId = attrs['w:val'];
        return;
      case 'mark':
        if (para && name === 'w:del') para.markDeleted = true;
        return;
      case 'r':
        if (!this.#emphasis) return;
        if (name === 'w:b') this.#set(BOLD, on(attrs));
        else if (name === 'w:i') this.#set(ITALIC, on(attrs));
        else if (name === 'w:strike') this.#set(STRIKE, on(attrs));
        else if (name === 'w:rStyle' && this.#styles.name(attrs['w:val']) === 'Strong') this.#set(BOLD, true);
        return;
      case 'tc': {
        const cell = this.#top('tc');
        if (!cell) return;
        if (name === 'w:gridSpan') cell.span = Math.max(1, Number.parseInt(attrs['w:val'], 10) || 1);
        return;
      }
      case 'tr': {
        const row = this.#top('tbl')?.row;
        if (row && name === 'w:del') row.deleted = true;
        return;
      }
    }
  }

  #set(flag, value) {
    this.#format = value ? this.#format | flag : this.#format & ~flag;
  }

  #emit(t) {
    const para = this.#para;
    if (!para || t === '' || this.#inInstruction > 0) return;
    this.#budget.chars += t.length;
    if (this.#budget.chars > LIMITS.textChars) throw errors.textTooLarge(LIMITS.textChars);
    para.inline.text(t, this.#format);
  }

  #openParagraph() {
    if (++this.#budget.paragraphs > LIMITS.docxParagraphs) throw errors.docxTooManyParagraphs(LIMITS.docxParagraphs);
    // A paragraph whose mark was deleted runs on into this one.
    const inline = this.#carried ?? new Inline();
    this.#carried = null;
    // Paragraphs inside this one (text boxes) follow it, as `extra`.
    const para = { kind: 'p', styleId: null, ilvl: undefined, numId: undefined, markDeleted: false, inline, extra: [] };
    this.#stack.push(para);
    this.#para = para;
  }

  #closeParagraph() {
    const para = this.#pop('p');
    if (!para) return;
    this.#para = this.#innermostParagraph();
    if (para.markDeleted) {
      this.#carried = para.inline;
      return;
    }
    const text = para.inline.finish();
    const into = this.#stack.at(-1);
    if (into?.kind === 'tc') into.parts.push(text, ...para.extra.map((e) => e.text));
    else if (into?.kind === 'p') into.extra.push({ para, text }, ...para.extra);
    else {
      this.#block(para, text);
      for (const e of para.extra) this.#block(e.para, e.text);
    }
  }

  #block(para, text) {
    if (text === '') return; // an empty paragraph is left out and does not end a list
    if (text.trim() === '') return this.#closeList();
    const heading = this.#headingLevel(para.styleId);
    if (heading) {
      this.#closeList();
      this.#line(`${'#'.repeat(heading)} ${oneLine(text)}`);
      this.#blank();
      return;
    }
    const level = this.#listLevel(para);
    if (level) return this.#listItem(level, text);
    this.#closeList();
    const trimmed = text.trim();
    this.#line(trimmed.includes('\n\n\n') ? trimmed.replace(/\n{3,}/g, '\n\n') : trimmed);
    this.#blank();
  }

  // One line of the Markdown, its emphasis marks placed and noted. The text starts with no
  // blank.
  #line(line) {
    if (this.#out.length === 0) line = line.trimStart();
    if (STAND_IN.test(line)) line = this.#placeMarks(line);
    this.#out.push(line);
    this.#length += line.length + 1;
  }

  // An empty line between blocks, never two.
  #blank() {
    if (this.#out.length > 0 && this.#out.at(-1) !== '') this.#line('');
  }

  // Turns the stand-ins of a line into the marks and notes where each stands (see `finish`).
  #placeMarks(line) {
    const marks = this.#marks;
    const parts = [];
    let last = 0;
    let at = this.#length;
    STAND_INS.lastIndex = 0;
    let m;
    while ((m = STAND_INS.exec(line)) !== null) {
      parts.push(line.slice(last, m.index));
      at += m.index - last;
      last = m.index + 1;
      const code = line.charCodeAt(m.index) - 0xfdd0;
      const mark = MARKS[code >> 1];
      const k = marks.length / 3;
      marks.push(at, mark.length, -1);
      if (code & 1) {
        const opener = this.#open.pop();
        marks[opener * 3 + 2] = k;
        marks[k * 3 + 2] = opener;
      } else this.#open.push(k);
      parts.push(mark);
      at += mark.length;
    }
    parts.push(line.slice(last));
    return parts.join('');
  }

  #headingLevel(styleId) {
    if (styleId === null) return 0;
    const byId = /^Heading([1-6])?$/.exec(styleId);
    if (byId) return Number(byId[1] ?? 1);
    const byName = /^heading(?: ([1-6]))?$/i.exec(this.#styles.name(styleId) ?? '');
    return byName ? Number(byName[1] ?? 1) : 0;
  }

  #listLevel({ styleId, ilvl, numId }) {
    if (ilvl !== undefined && numId !== undefined) return this.#numbering.level(numId, ilvl);
    const byStyle = styleId === null ? null : this.#numbering.ofStyle(styleId);
    if (byStyle) return byStyle;
    return numId !== undefined ? this.#numbering.level(numId, '0') : null;
  }

  // Items of one kind at one level make one list, numbered on across deeper ones; a list of
  // the other kind at the same level starts anew.
  #listItem({ index, ordered }, text) {
    const depth = Math.min(Math.max(index, 0), MOST_LIST_DEPTH);
    const list = this.#list;
    if (list.length > depth + 1) list.length = depth + 1;
    const here = list[depth];
    if (here && here.ordered === ordered) here.n++;
    else {
      if (here && depth === 0) this.#blank();
      list.length = depth;
      list[depth] = { ordered, n: 1 };
    }
    const marker = ordered ? `${list[depth].n}.` : '-';
    this.#line(`${'   '.repeat(depth)}${marker} ${oneLine(text)}`);
  }

  #closeList() {
    if (this.#list.length === 0) return;
    this.#list.length = 0;
    this.#blank();
  }

  #closeCell() {
    const cell = this.#pop('tc');
    const table = this.#top('tbl');
    const row = table?.row;
    if (!cell || !row) return;
    checkTableSize(table.rows.length + 1, Math.max(table.width, row.cells.length + cell.span));
    row.cells.push(oneLine(cell.parts.join(' ')).replace(/\|/g, '\\|'));
    // A merged cell keeps the columns after it in their place (a cell merged with the one
    // above it stands as its own, empty, cell).
    for (let k = 1; k < cell.span; k++) row.cells.push('');
  }

  #closeRow() {
    const table = this.#top('tbl');
    const row = table?.row;
    if (!row) return;
    table.row = null;
    if (row.deleted) return;
    table.rows.push(row.cells);
    if (row.cells.length > table.width) table.width = row.cells.length;
    checkTableSize(table.rows.length, table.width);
  }

  #closeTable() {
    const table = this.#pop('tbl');
    if (!table || table.rows.length === 0) return;
    const into = this.#stack.at(-1);
    if (into?.kind === 'tc' || into?.kind === 'p') {
      const text = table.rows.map((r) => r.join(' ')).join(' ');
      if (into.kind === 'tc') into.parts.push(text);
      else into.extra.push({ para: { styleId: null }, text });
      return;
    }
    this.#closeList();
    for (const line of markdownTable(table.rows, table.width)) this.#line(line);
    this.#blank();
  }

  #fieldChar(type) {
    const fields = this.#fields;
    if (type === 'begin') {
      if (fields.length >= MOST_FIELDS) throw errors.docxDamaged();
      fields.push({ instr: '', result: false, inline: null });
      this.#inInstruction++;
      return;
    }
    const field = fields.at(-1);
    if (!field) return;
    if (type === 'separate' && !field.result) {
      field.result = true;
      this.#inInstruction--;
      const href = hyperlinkInstruction(field.instr);
      if (href && this.#para) {
        field.inline = this.#para.inline;
        field.inline.openLink(href);
      }
    } else if (type === 'end') {
      fields.pop();
      if (!field.result) this.#inInstruction--;
      if (field.inline && field.inline === this.#para?.inline) field.inline.closeLink();
    }
  }

  #hyperlinkTarget(attrs) {
    const id = attrs['r:id'];
    const anchor = attrs['w:anchor'];
    const link = id === undefined ? null : this.#links.get(id);
    if (!link) return null; // a place inside the document is no link to keep
    return anchor ? link.target.replace(/#.*$/, '') + '#' + anchor : link.target;
  }

  #openLinkElement(href) {
    const inline = href && this.#para ? this.#para.inline : null;
    inline?.openLink(href);
    this.#linkElements.push(inline);
  }

  #top(kind) {
    for (let i = this.#stack.length - 1; i >= 0; i--) if (this.#stack[i].kind === kind) return this.#stack[i];
    return null;
  }

  // Closes what a damaged document left open inside the element being closed.
  #pop(kind) {
    const at = this.#stack.findLastIndex((e) => e.kind === kind);
    if (at < 0) return null;
    const element = this.#stack[at];
    this.#stack.length = at;
    return element;
  }

  #innermostParagraph() {
    return this.#top('p');
  }
}

// The text of one paragraph as Markdown, built as its runs come: formatting opens and closes
// as it changes from run to run, bold outside italics outside strike-through, inside links.
class Inline {
  // The innermost last: the paragraph itself, links, formatting.
  /** @type {{ kind: number | 'link', href?: string, text: string }[]} */
  #frames = [{ kind: 0, text: '' }];
  #base = 0; // the innermost link or the paragraph itself

  text(t, format) {
    this.#formatAs(format);
    this.#frames.at(-1).text += t;
  }

  openLink(href) {
    this.#formatAs(0);
    this.#frames.push({ kind: 'link', href, text: '' });
    this.#base = this.#frames.length - 1;
  }

  closeLink() {
    if (this.#base === 0) return;
    this.#formatAs(0);
    this.#close();
  }

  finish() {
    while (this.#frames.length > 1) this.#close();
    return this.#frames[0].text;
  }

  #formatAs(format) {
    const frames = this.#frames;
    let k = this.#base + 1;
    let j = 0;
    const wanted = WANTED[format];
    while (k < frames.length && j < wanted.length && frames[k].kind === wanted[j]) {
      k++;
      j++;
    }
    while (frames.length > k) this.#close();
    for (; j < wanted.length; j++) frames.push({ kind: wanted[j], text: '' });
  }

  #close() {
    const frames = this.#frames;
    const frame = frames.pop();
    const parent = frames.at(-1);
    if (frame.kind === 'link') {
      const { text, href } = frame;
      parent.text += !href.startsWith('#') && text.trim() ? `[${text}](${href})` : text;
      let base = frames.length - 1;
      while (base > 0 && frames[base].kind !== 'link') base--;
      this.#base = base;
    } else parent.text += wrap(frame.text, frame.kind);
  }
}

const SPACE = /\s/;

// Marks go around the words, not the blanks at either end, or Markdown does not read them.
function wrap(text, kind) {
  let a = 0;
  while (a < text.length && SPACE.test(text[a])) a++;
  if (a === text.length) return text;
  let b = text.length;
  while (SPACE.test(text[b - 1])) b--;
  return text.slice(0, a) + OPEN[kind] + text.slice(a, b) + CLOSE[kind] + text.slice(b);
}

function oneLine(s) {
  return s
    .replace(/\s*\n\s*/g, ' ')
    .replace(/ {2,}/g, ' ')
    .trim();
}

// On/off properties are on unless their value says off.
function on(attrs) {
  const v = attrs['w:val'];
  return v !== 'false' && v !== '0' && v !== 'off';
}

const HYPERLINK = /^\s*HYPERLINK\s+(\\l\s+)?(?:"([^"]*)"|([^\\\s]\S*))/;

// The target of a HYPERLINK field; a place inside the document (\l) is no link to keep.
function hyperlinkInstruction(instr) {
  const m = HYPERLINK.exec(instr);
  if (!m || m[1]) return null;
  return m[2] ?? m[3] ?? null;
}
