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
// the styles, numbering and relationships it refers to (small parts) are read before it.
// Images, headers, footers, footnotes and comments are left out (the body's text is what is
// masked). The reply also names where the emphasis marks it wrote stand (see docx-body.js).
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

    const body = new BodyReader({ styles, numbering, links: rels.links });
    await streamXml(zip, document, body);
    const { text, marks } = body.finish();
    return { text: checkedText(text), marks };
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
      const parser = new SaxesParser({ xmlns: false, position: false });
      let names = null;
      let depth = 0;
      parser.on('doctype', () => {
        throw errors.docxDamaged();
      });
      parser.on('error', (e) => {
        throw e;
      });
      parser.on('opentag', (node) => {
        if (++depth > MOST_DEPTH) throw errors.docxDamaged();
        if (names === null) names = prefixes(node.attributes);
        sink.open(names.element(node.name), names.attributes(node.attributes));
      });
      parser.on('closetag', (node) => {
        depth--;
        sink.close(names.element(node.name));
      });
      parser.on('text', (t) => sink.text(t));
      parser.on('cdata', (t) => sink.text(t));
      let decoder = null;
      const fail = (e) => {
        stream.destroy();
        reject(e);
      };
      stream.on('data', (chunk) => {
        try {
          decoder ??= decoderFor(chunk);
          parser.write(decoder.decode(chunk, { stream: true }));
        } catch (e) {
          fail(e);
        }
      });
      stream.on('end', () => {
        try {
          if (decoder) parser.write(decoder.decode());
          parser.close();
          resolve();
        } catch (e) {
          reject(e);
        }
      });
      stream.on('error', reject);
    });
  });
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
  if (rename.size === 0) return { element: (name) => name, attributes: (attrs) => attrs };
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
  let depth = 0;
  await streamXml(zip, entry, {
    open: (name, attrs) => visit(name, attrs, depth++),
    close: () => depth--,
    text() {},
  });
}

const REL_TYPE = /\/relationships\/([A-Za-z]+)$/;

// Relationship targets by type (the main document, styles, numbering) and by id (links).
async function relationships(zip, entry) {
  const byType = new Map();
  const links = new Map();
  await walkPart(zip, entry, (name, attrs) => {
    if (name !== 'Relationship' || !attrs.Target) return;
    const type = REL_TYPE.exec(attrs.Type ?? '')?.[1];
    if (type && !byType.has(type)) byType.set(type, attrs.Target);
    if (attrs.Id) links.set(attrs.Id, { target: attrs.Target, external: attrs.TargetMode === 'External' });
  });
  return { byType: (type) => byType.get(type) ?? null, links };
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
  return { name: (id) => names.get(id) ?? null, numberingOf: (id) => numberingStyles.get(id) ?? null };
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
  return { level: (numId, index) => find(numId, index, new Set()), ofStyle: (styleId) => byStyle.get(styleId) ?? null };
}
