// @ts-check
import { posix } from 'node:path';
import { SaxesParser } from 'saxes';
import yauzl from 'yauzl';
import { ServiceError, errors } from '../errors.js';
import { BodyReader } from './docx-body.js';
import { checkedText } from './plain.js';
import { guardZip } from './zip-guard.js';

// A Word document becomes Markdown with its shape: headings, paragraphs, bold and italics,
// links, nested lists and tables. The body is read in one streaming pass straight to Markdown;
// the styles, numbering and relationships it refers to (small parts) are read before it. What
// the document holds beside its body follows it, each kind in a section of its own: headers,
// footers, footnotes and endnotes (as Markdown footnotes, marked where the body refers to them)
// and comments with their authors. Only images are left out. The reply also names where the
// emphasis marks the body's Markdown holds stand (see docx-body.js); the sections have none.
export async function docxToMarkdown(bytes) {
  guardZip(bytes);
  const buf = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length);
  let zip;
  try {
    zip = await yauzl.fromBufferPromise(buf, { validateEntrySizes: true });
  } catch {
    throw errors.docxDamaged();
  }
  try {
    const entries = new Map();
    for await (const entry of zip.eachEntry()) entries.set(entry.fileName, entry);
    const part = (name) => entries.get(name) ?? null;

    const main = (await relationships(zip, part('_rels/.rels'))).byType('officeDocument');
    const documentName = resolvePath('', main ?? 'word/document.xml');
    const document = part(documentName);
    if (!document) throw errors.docxDamaged();
    const rels = await relationships(zip, part(relsPathOf(documentName)));
    const partOf = (type, fallback) => part(resolvePath(posix.dirname(documentName), rels.byType(type) ?? fallback));
    const styles = await readStyles(zip, partOf('styles', 'styles.xml'));
    const numbering = await readNumbering(zip, partOf('numbering', 'numbering.xml'), styles);

    const budget = { chars: 0, paragraphs: 0 };
    const notes = new NoteNumbers();
    const body = new BodyReader({ styles, numbering, links: rels.links, notes, budget });
    await streamXml(zip, document, body);
    const { text, marks } = body.finish();
    const dir = posix.dirname(documentName);
    const read = { zip, styles, numbering, notes, budget };
    const partsOf = (type) => rels.allOf(type).map((target) => part(resolvePath(dir, target)));
    const sections = [
      section(['Header', 'Headers'], await readParts(partsOf('header'), part, read)),
      section(['Footer', 'Footers'], await readParts(partsOf('footer'), part, read)),
      ...(await readNotes(partsOf('footnotes'), partsOf('endnotes'), part, read)),
      section(['Comments', 'Comments'], await readComments(partsOf('comments'), part, read)),
    ].filter(Boolean);
    return { text: checkedText(sections.length ? [text.trimEnd(), ...sections].join('\n\n') + '\n' : text), marks };
  } catch (err) {
    if (err instanceof ServiceError) throw err;
    throw errors.docxDamaged();
  } finally {
    zip.close();
  }
}

// The events of one XML part, in order, as (kind, name, attributes | text) to `sink`, whose
// `open`, `close` and `text` are called with the element names in the prefixes this reader
// uses (w:, r:, mc:), whatever prefixes the part declares for those namespaces. A part with a
// document type declaration is refused: Word never writes one, and it is where entity tricks
// (billion laughs, external entities) live; any other entity than XML's own is an error too.
function streamXml(zip, entry, sink) {
  return new Promise((resolve, reject) => {
    zip.openReadStream(entry, (err, stream) => {
      if (err) return reject(err);
      const parser = PartParser.take(sink);
      let decoder = null;
      let done = false;
      const finish = (e) => {
        if (done) return;
        done = true;
        parser.give(!e);
        if (e) reject(e);
        else resolve();
      };
      stream.on('data', (chunk) => {
        if (done) return;
        try {
          decoder ??= decoderFor(chunk);
          parser.readPart(decoder.decode(chunk, { stream: true }));
        } catch (e) {
          stream.destroy();
          finish(e);
        }
      });
      stream.on('end', () => {
        if (done) return;
        try {
          parser.finishPart(decoder ? decoder.decode() : '');
          finish(null);
        } catch (e) {
          finish(e);
        }
      });
      stream.on('error', finish);
    });
  });
}

// The parsers of a thread, kept and reused, with handlers registered once. Optimised code holds
// the functions it was specialised on (the handlers it calls) weakly: with new handlers for every
// part, the full collection after each document (see tasks.js) found the old ones dead and threw
// away the compiled parser with them, and the next document read several times slower while it
// was compiled again. For the same reason what the body reader and the small parts' visitors call
// (Styles, Numbering, Walk) are methods of classes, not closures made per document.
// The parser calls some handlers without itself as `this`: they find the parser at work in
// `current`, set while it is given text (handlers run only then).
let current = null;

class PartParser extends SaxesParser {
  static #idle = [];

  static take(sink) {
    const parser = PartParser.#idle.pop() ?? new PartParser();
    parser.sink = sink;
    parser.names = null;
    parser.depth = 0;
    return parser;
  }

  constructor() {
    super({ xmlns: false, position: false });
    this.sink = null;
    this.names = null;
    this.depth = 0;
    this.on('doctype', refuseDoctype);
    this.on('error', rethrow);
    this.on('opentag', openTag);
    this.on('closetag', closeTag);
    this.on('text', passText);
    this.on('cdata', passText);
  }

  readPart(chunk) {
    current = this;
    try {
      this.write(chunk);
    } finally {
      current = null;
    }
  }

  finishPart(rest) {
    current = this;
    try {
      this.write(rest);
      this.close();
    } finally {
      current = null;
    }
  }

  // Back to the idle ones, ready for another part: a parser that failed midway is dropped,
  // since its state is not known.
  give(finished) {
    this.sink = null;
    this.names = null;
    if (finished) PartParser.#idle.push(this);
  }
}

function refuseDoctype() {
  throw errors.docxDamaged();
}

function rethrow(e) {
  throw e;
}

function openTag(node) {
  const p = current;
  if (++p.depth > MOST_DEPTH) throw errors.docxDamaged();
  if (p.names === null) p.names = prefixes(node.attributes);
  p.sink.open(p.names.element(node.name), p.names.attributes(node.attributes));
}

function closeTag(node) {
  const p = current;
  p.depth--;
  p.sink.close(p.names.element(node.name));
}

function passText(t) {
  current.sink.text(t);
}

// Word nests elements a few dozen deep; a part nested thousands deep is no document, and every
// open element costs the parser memory until it closes.
const MOST_DEPTH = 1000;

function decoderFor(first) {
  if (first[0] === 0xff && first[1] === 0xfe) return new TextDecoder('utf-16le');
  if (first[0] === 0xfe && first[1] === 0xff) return new TextDecoder('utf-16be');
  return new TextDecoder('utf-8');
}

const NAMESPACES = {
  'http://schemas.openxmlformats.org/wordprocessingml/2006/main': 'w',
  'http://purl.oclc.org/ooxml/wordprocessingml/main': 'w',
  'http://schemas.openxmlformats.org/officeDocument/2006/relationships': 'r',
  'http://purl.oclc.org/ooxml/officeDocument/relationships': 'r',
  'http://schemas.openxmlformats.org/markup-compatibility/2006': 'mc',
};

const AS_THEY_ARE = { element: (name) => name, attributes: (attrs) => attrs };

// Word declares its namespaces on the root element, under the usual prefixes; a part that uses
// others has its names renamed to these as they are read.
function prefixes(rootAttributes) {
  const rename = new Map();
  for (const [name, value] of Object.entries(rootAttributes)) {
    if (!name.startsWith('xmlns:')) continue;
    const own = NAMESPACES[value];
    const prefix = name.slice(6);
    if (own && own !== prefix) rename.set(prefix, own);
  }
  if (rename.size === 0) return AS_THEY_ARE;
  const renamed = (name) => {
    const colon = name.indexOf(':');
    const to = colon > 0 ? rename.get(name.slice(0, colon)) : undefined;
    return to ? to + name.slice(colon) : name;
  };
  return {
    element: renamed,
    attributes: (attrs) => {
      const out = {};
      for (const [k, v] of Object.entries(attrs)) out[renamed(k)] = v;
      return out;
    },
  };
}

// Each element of a small part with its depth, in order, to `visit`; nothing is kept but what
// the visitor keeps. A part the archive lacks visits nothing.
async function walkPart(zip, entry, visit) {
  if (!entry) return;
  await streamXml(zip, entry, new Walk(visit));
}

// A small part's visitor, with the depth of each element.
class Walk {
  constructor(visit) {
    this.visit = visit;
    this.depth = 0;
  }
  open(name, attrs) {
    this.visit(name, attrs, this.depth++);
  }
  close() {
    this.depth--;
  }
  text() {}
}

const REL_TYPE = /\/relationships\/([A-Za-z]+)$/;

// Relationship targets by type (the main document, styles, numbering; every header) and by id
// (links).
async function relationships(zip, entry) {
  const byType = new Map();
  const links = new Map();
  await walkPart(zip, entry, (name, attrs) => {
    if (name !== 'Relationship' || !attrs.Target) return;
    const type = REL_TYPE.exec(attrs.Type ?? '')?.[1];
    if (type) {
      const all = byType.get(type);
      if (!all) byType.set(type, [attrs.Target]);
      else if (!all.includes(attrs.Target)) all.push(attrs.Target);
    }
    if (attrs.Id) links.set(attrs.Id, { target: attrs.Target, external: attrs.TargetMode === 'External' });
  });
  return { byType: (type) => byType.get(type)?.[0] ?? null, allOf: (type) => byType.get(type) ?? [], links };
}

// Archive names of parts: relative to the folder of the part that names them, or to the root
// when they start with a slash. Names are only looked up in the archive, never on a disk.
function resolvePath(dir, target) {
  const path = target.startsWith('/') ? target.slice(1) : posix.join(dir, target);
  return posix.normalize(path).replace(/^(\.\.\/)+/, '');
}

function relsPathOf(name) {
  return posix.join(posix.dirname(name), '_rels', `${posix.basename(name)}.rels`);
}

// A section after the body: its heading (one word for one block, another for several) and
// its blocks, or null when it has none.
function section([one, many], blocks) {
  if (blocks.length === 0) return null;
  return `## ${blocks.length === 1 ? one : many}\n\n${blocks.join('\n\n')}`;
}

// The Markdown of whole parts (headers, footers), each once: a document whose sections share a
// header names it once per section, and the first page's often repeats the others'.
async function readParts(entries, part, read) {
  const blocks = [];
  for (const entry of entries) {
    if (!entry) continue;
    const text = (await readPart(entry, part, read)).trim();
    if (text && !blocks.includes(text)) blocks.push(text);
  }
  return blocks;
}

// A part read as the body is, without emphasis marks, its links from its own relationships.
async function readPart(entry, part, { zip, styles, numbering, notes, budget }, sink = null) {
  const links = (await relationships(zip, part(relsPathOf(entry.fileName)))).links;
  const make = () => new BodyReader({ styles, numbering, links, notes, budget, emphasis: false });
  if (sink) {
    sink.make = make;
    await streamXml(zip, entry, sink);
    return '';
  }
  const reader = make();
  await streamXml(zip, entry, reader);
  return reader.finish().text;
}

// Footnotes and endnotes as Markdown footnotes, in the order the body refers to them; a note
// it never refers to still follows, numbered after the others.
async function readNotes(footnotes, endnotes, part, read) {
  const out = [];
  for (const [entries, element, title] of [
    [footnotes, 'w:footnote', 'Footnotes'],
    [endnotes, 'w:endnote', 'Endnotes'],
  ]) {
    const found = [];
    for (const entry of entries) {
      if (!entry) continue;
      const sink = new Items(element);
      await readPart(entry, part, read, sink);
      found.push(...sink.items);
    }
    const notes = [];
    for (const item of found) {
      // The separator lines between the body and the notes are no notes.
      if (item.attrs['w:type'] !== undefined && item.attrs['w:type'] !== 'normal') continue;
      const n = read.notes.refer(
        element === 'w:footnote' ? 'w:footnoteReference' : 'w:endnoteReference',
        item.attrs['w:id'],
      );
      const text = item.text.trim();
      if (text) notes.push({ n, text });
    }
    notes.sort((a, b) => a.n - b.n);
    const blocks = notes.map(({ n, text }) => noteBlock(`[^${n}]: `, text));
    const s = section([title, title], blocks);
    if (s) out.push(s);
  }
  return out;
}

// Comments with who wrote them, one to a line, as a note says who wrote it (which also tells
// the reader of names that the author is a person).
async function readComments(entries, part, read) {
  const blocks = [];
  for (const entry of entries) {
    if (!entry) continue;
    const sink = new Items('w:comment');
    await readPart(entry, part, read, sink);
    for (const item of sink.items) {
      const text = item.text.trim().replace(/\s*\n\s*/g, ' ');
      if (!text) continue;
      const author = (item.attrs['w:author'] ?? '').replace(/\s+/g, ' ').trim();
      blocks.push(author ? `Comment by ${author}: ${text}` : text);
    }
  }
  return blocks;
}

// A note's Markdown after its mark, later lines indented so that they stay in the note.
function noteBlock(mark, text) {
  return (
    mark +
    text
      .split('\n')
      .map((line, i) => (i === 0 || line === '' ? line : `    ${line}`))
      .join('\n')
  );
}

// Numbers of the notes, given in the order the body refers to them: footnotes and endnotes
// share one run of numbers, as Markdown has one kind of footnote.
class NoteNumbers {
  constructor() {
    this.numbers = new Map();
  }
  refer(kind, id) {
    const key = `${kind}:${id}`;
    let n = this.numbers.get(key);
    if (n === undefined) this.numbers.set(key, (n = this.numbers.size + 1));
    return n;
  }
}

// The elements of one name directly under a part's root (the notes or comments of a part), each
// read by a body reader of its own: their text and attributes, in order.
class Items {
  constructor(element) {
    this.element = element;
    this.make = null;
    this.items = [];
    this.reader = null;
    this.attrs = null;
    this.depth = 0;
  }
  open(name, attrs) {
    if (this.reader) {
      this.depth++;
      this.reader.open(name, attrs);
    } else if (name === this.element) {
      this.reader = this.make();
      this.attrs = attrs;
      this.depth = 0;
    }
  }
  close(name) {
    if (!this.reader) return;
    if (this.depth > 0) {
      this.depth--;
      this.reader.close(name);
      return;
    }
    this.items.push({ attrs: this.attrs, text: this.reader.finish().text });
    this.reader = null;
  }
  text(t) {
    this.reader?.text(t);
  }
}

// Style names by id (headings are named "heading 1"...), and the numbering that a numbering
// style stands for.
async function readStyles(zip, entry) {
  const names = new Map();
  const numberingStyles = new Map();
  let style = null;
  await walkPart(zip, entry, (name, attrs, depth) => {
    if (name === 'w:style') style = { id: attrs['w:styleId'], type: attrs['w:type'], depth };
    else if (style && depth <= style.depth) style = null;
    if (!style || style.id === undefined) return;
    if (name === 'w:name' && attrs['w:val'] !== undefined) names.set(style.id, attrs['w:val']);
    else if (name === 'w:numId' && style.type === 'numbering') numberingStyles.set(style.id, attrs['w:val']);
  });
  return new Styles(names, numberingStyles);
}

// Which list each numbering level makes: bulleted or ordered, and the paragraph styles that
// make list items by themselves ("List Bullet").
async function readNumbering(zip, entry, styles) {
  const abstracts = new Map();
  const nums = new Map();
  const byStyle = new Map();
  let abstract = null;
  let level = null;
  let num = null;
  await walkPart(zip, entry, (name, attrs, depth) => {
    if (abstract && depth <= abstract.depth) abstract = level = null;
    if (level && depth <= level.depth) level = null;
    if (num && depth <= num.depth) num = null;
    if (name === 'w:abstractNum') {
      abstract = { depth, levels: new Map(), link: null };
      abstracts.set(attrs['w:abstractNumId'], abstract);
    } else if (name === 'w:num') {
      num = { depth, id: attrs['w:numId'] };
    } else if (abstract && name === 'w:lvl') {
      // A level without its index is the first one (some writers leave it out).
      const index = attrs['w:ilvl'] ?? '0';
      level = { depth, index: Number.parseInt(index, 10) || 0, ordered: true };
      if (attrs['w:ilvl'] !== undefined || !abstract.levels.has(index)) abstract.levels.set(index, level);
    } else if (level && name === 'w:numFmt') level.ordered = attrs['w:val'] !== 'bullet';
    else if (level && name === 'w:pStyle' && attrs['w:val'] !== undefined) {
      if (!byStyle.has(attrs['w:val'])) byStyle.set(attrs['w:val'], level);
    } else if (abstract && !level && name === 'w:numStyleLink') abstract.link = attrs['w:val'];
    else if (num && name === 'w:abstractNumId' && depth === num.depth + 1) nums.set(num.id, attrs['w:val']);
  });
  const find = (numId, index, seen) => {
    if (seen.has(numId)) return null;
    seen.add(numId);
    const abstract = abstracts.get(nums.get(numId));
    if (!abstract) return null;
    if (abstract.link === null) return abstract.levels.get(index) ?? null;
    const linked = styles.numberingOf(abstract.link);
    return linked === null ? null : find(linked, index, seen);
  };
  return new Numbering(find, byStyle);
}

// What readStyles found, for the body reader.
class Styles {
  constructor(names, numberingStyles) {
    this.names = names;
    this.numberingStyles = numberingStyles;
  }
  name(id) {
    return this.names.get(id) ?? null;
  }
  numberingOf(id) {
    return this.numberingStyles.get(id) ?? null;
  }
}

// What readNumbering found, for the body reader.
class Numbering {
  constructor(find, byStyle) {
    this.find = find;
    this.byStyle = byStyle;
  }
  level(numId, index) {
    return this.find(numId, index, new Set());
  }
  ofStyle(styleId) {
    return this.byStyle.get(styleId) ?? null;
  }
}
