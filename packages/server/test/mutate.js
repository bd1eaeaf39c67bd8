// Damaged files made from sound ones, the same ones for a given seed: cut short, bytes changed,
// pieces dropped or repeated, and damage aimed at each format's own structure (a PNG's chunks, a
// zip's headers, a PDF's cross-reference table, objects and page tree). Shared by the mutation
// test and the fuzz run (bench/fuzz.mjs).
import { PDFArray, PDFDocument, PDFName } from 'pdf-lib';

// A small, fast generator of numbers in [0, 1) from a 32-bit seed (mulberry32).
export function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const below = (rnd, n) => Math.floor(rnd() * n);
const pick = (rnd, list) => list[below(rnd, list.length)];

const INTERESTING = [0, 1, 0x7f, 0x80, 0xff, 0x20, 0x0a, 0x28, 0x29, 0x3c, 0x3e, 0x2f, 0x5b, 0x5d, 0x7b, 0x7d, 0x5c];
const TOKENS = [
  '0 0 R',
  '1 0 R',
  '/Kids [1 0 R]',
  'endobj',
  'stream',
  'endstream',
  '/Length 999999',
  '/Count -1',
  '/Count 99999',
  'trailer',
  'xref',
  '<<',
  '>>',
  '{\\',
  '}',
  '\\par',
  '\\u-1',
  '\\bin99999 ',
  '</w:t>',
  '<w:p>',
  '&#0;',
  '\uFFFD',
  '"',
  ',',
  '\r',
  '\t',
];

// Where the structure of each format lies, for damage aimed at it.
function marks(bytes, kind) {
  const text = Buffer.from(bytes).toString('latin1');
  const words =
    kind === 'pdf'
      ? ['obj', 'endobj', 'xref', 'trailer', 'startxref', '/Length', '/Kids', '/Parent', '/Count', 'stream', 'R']
      : kind === 'docx'
        ? ['PK\x03\x04', 'PK\x01\x02', 'PK\x05\x06']
        : kind === 'png'
          ? ['IHDR', 'PLTE', 'IDAT', 'IEND', 'tRNS']
          : kind === 'jpg'
            ? ['\xff\xc0', '\xff\xc2', '\xff\xc4', '\xff\xda', '\xff\xdb', '\xff\xdd', '\xff\xd9']
            : kind === 'webp'
              ? ['RIFF', 'WEBP', 'VP8', 'ALPH']
              : kind === 'rtf'
                ? ['{', '}', '\\']
                : ['\n', ',', '\t', '"'];
  const found = [];
  for (const w of words)
    for (let i = text.indexOf(w); i >= 0 && found.length < 4000; i = text.indexOf(w, i + 1)) found.push(i);
  return found;
}

// One damaged copy of `bytes`, a file of `kind` (pdf, docx, png, jpg, webp, rtf, csv, txt...).
export function mutate(bytes, kind, rnd) {
  let b = Buffer.from(bytes);
  const rounds = 1 + below(rnd, 3);
  for (let round = 0; round < rounds && b.length > 0; round++) {
    const how = below(rnd, 10);
    if (how === 0) {
      // Cut short, often early, where headers lie.
      const at = rnd() < 0.5 ? below(rnd, Math.min(b.length, 120)) : below(rnd, b.length);
      b = b.subarray(0, at);
    } else if (how <= 3) {
      // A few bytes changed.
      const n = 1 + below(rnd, 8);
      for (let i = 0; i < n; i++) b[below(rnd, b.length)] = rnd() < 0.5 ? below(rnd, 256) : pick(rnd, INTERESTING);
    } else if (how === 4) {
      // A piece dropped.
      const at = below(rnd, b.length);
      b = Buffer.concat([b.subarray(0, at), b.subarray(Math.min(b.length, at + 1 + below(rnd, 64)))]);
    } else if (how === 5) {
      // A piece repeated.
      const at = below(rnd, b.length);
      const piece = b.subarray(at, Math.min(b.length, at + 1 + below(rnd, 256)));
      const times = 1 + below(rnd, 4);
      b = Buffer.concat([b.subarray(0, at), ...Array(times).fill(piece), b.subarray(at)]);
    } else if (how === 6) {
      // A token of some format put in.
      const at = below(rnd, b.length + 1);
      b = Buffer.concat([b.subarray(0, at), Buffer.from(pick(rnd, TOKENS), 'latin1'), b.subarray(at)]);
    } else {
      // Damage where the format keeps its structure: the bytes around one of its markers.
      const places = marks(b, kind);
      if (places.length === 0) continue;
      const at = pick(rnd, places);
      const span = 1 + below(rnd, 12);
      for (let i = 0; i < span && at + i < b.length; i++) {
        if (rnd() < 0.5) b[at + i] = below(rnd, 256);
      }
      if (rnd() < 0.3) {
        // A length or count near the marker made huge or zero.
        const digits = Buffer.from(String(pick(rnd, [0, 1, 4294967295, 99999999, 2147483648])), 'latin1');
        b = Buffer.concat([b.subarray(0, at), digits, b.subarray(at + Math.min(span, digits.length))]);
      }
      if (kind === 'png' && rnd() < 0.5 && at >= 4) b.writeUInt32BE(pick(rnd, [0, 1, 0x7fffffff, 0xffffffff]), at - 4);
    }
  }
  return b;
}

// PDFs whose page tree leads back into itself: a node among its own kids, a page tree two
// levels deep whose inner node names the root again, a page whose parent chain loops, and a
// count that lies. Each must be refused or read, never hang or fail the service.
export async function loopedPdfs() {
  const made = [];
  const base = async () => {
    const doc = await PDFDocument.create();
    doc.addPage([200, 200]).drawText('Ana Garcia ana@example.com', { x: 10, y: 100, size: 10 });
    doc.addPage([200, 200]).drawText('second page', { x: 10, y: 100, size: 10 });
    return doc;
  };
  const variants = [
    (doc) => {
      const root = doc.catalog.get(PDFName.of('Pages'));
      doc.catalog.lookup(PDFName.of('Pages')).lookup(PDFName.of('Kids'), PDFArray).push(root);
    },
    (doc) => {
      const rootRef = doc.catalog.get(PDFName.of('Pages'));
      const inner = doc.context.obj({ Type: 'Pages', Kids: [rootRef], Count: 1, Parent: rootRef });
      doc.catalog
        .lookup(PDFName.of('Pages'))
        .lookup(PDFName.of('Kids'), PDFArray)
        .insert(0, doc.context.register(inner));
    },
    (doc) => {
      const rootRef = doc.catalog.get(PDFName.of('Pages'));
      const kids = doc.catalog.lookup(PDFName.of('Pages')).lookup(PDFName.of('Kids'), PDFArray);
      const page = kids.lookup(0);
      page.set(PDFName.of('Type'), PDFName.of('Pages'));
      page.set(PDFName.of('Kids'), doc.context.obj([rootRef, kids.get(0)]));
    },
    (doc) => {
      const pages = doc.catalog.lookup(PDFName.of('Pages'));
      pages.set(PDFName.of('Count'), doc.context.obj(1_000_000));
      pages.lookup(PDFName.of('Kids'), PDFArray).push(doc.catalog.get(PDFName.of('Pages')));
    },
  ];
  for (const change of variants) {
    const doc = await base();
    change(doc);
    made.push(Buffer.from(await doc.save({ useObjectStreams: false, updateFieldAppearances: false })));
  }
  return made;
}
