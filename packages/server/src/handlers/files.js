// @ts-check
import { errors, logText } from '../errors.js';
import { BURNABLE, MASKABLE, extensionOf, kindOf } from '../documents/formats.js';
import { marksAroundValues } from '../documents/marks.js';
import { paintedShare, wordRects } from '../documents/words.js';
import { optionalBoolean, requiredString } from '../http/fields.js';
import { JsonParts } from '../http/reply.js';
import { KEEP, decideActions, parsePolicy } from '../masking/policy.js';
import { collectWhenQuiet } from '../memory/idle-gc.js';
import { sharedPool } from '../workers/pool.js';
import { SharedText } from '../workers/shared-text.js';
import { mask } from './text.js';

// /mask-file: the document's text, as Markdown, masked exactly as /mask masks text (same
// policy, mapping and counts).
export async function maskFile(body, context) {
  const filename = requiredString(body, 'filename');
  const bytes = base64Field(body);
  const forceOcr = optionalBoolean(body, 'forceOcr');
  if (!kindOf(filename)) throw errors.unsupportedFormat(MASKABLE);
  const started = Date.now();
  const size = bytes.length;
  const doc = await context.documents.run('readDocument', { filename, bytes, forceOcr }, [bytes.buffer]);
  doc.text = asText(doc.text);
  doc.plain &&= asText(doc.plain);
  context.log(logText.documentRead(doc.kind, size, doc.pages, Date.now() - started));
  // A document's text and the buffers it came in can be large even when the request was small.
  collectWhenQuiet();
  const { text, found } = await detectAcrossMarks(doc, context);
  // On the shared threads, whose small young generations keep a document's peak low.
  return mask(
    { text, mappingId: body.mappingId, policy: body.policy, includeSpans: body.includeSpans },
    context,
    found,
    sharedPool(),
  );
}

// A document's text as the reading thread sent it: a string, or where it lies in shared memory.
const asText = (sent) => (typeof sent === 'string' ? sent : new SharedText(sent.bytes, sent.wide));

// A value partly bold or italic is detected whole: the text is detected without its emphasis
// marks (`plain`, made by the reading thread), and the marks that would cut a value are moved
// to its edges (see marks.js). Text read from images is detected as such (`ocr`).
async function detectAcrossMarks({ text, marks, plain, ocr }, { engine, config }) {
  if (!marks) return { text, found: ocr ? await engine.detect(text, { countries: config.countries, ocr }) : null };
  const found = await engine.detect(plain, { countries: config.countries });
  return marksAroundValues(text, plain, marks, found);
}

// /burn-file: the identifiers found are painted out for good, and the copy is rebuilt from
// images alone. Detection runs here, with the service's own engine and the policy: a value the
// policy keeps is not painted. No mapping is made or used.
//
// What a page shows can differ from what its text says (a font whose character map lies, text
// inside pictures), so with OCR installed every painted page is read back as the copy shows
// it; what is still found there is painted too, and read again. A copy that still shows a value
// after the last round is refused. `checked` tells whether the copy was read back.
export async function burnFile(body, context) {
  const filename = requiredString(body, 'filename');
  const bytes = base64Field(body);
  const policy = parsePolicy(body.policy);
  if (!BURNABLE.includes(extensionOf(filename))) throw errors.unsupportedBurn(BURNABLE);
  const started = Date.now();
  const { kind, pages } = await context.documents.run('locateText', { filename, bytes: bytes.slice() }, []);
  const spans = await valuesOnPages(
    pages.map((p) => (p.words ? joinedLines(p.text) : p.text)),
    policy,
    context,
    pages.some((p) => p.ocr),
  );
  const counts = {};
  let redactions = 0;
  const tally = (span) => {
    counts[span.type] = (counts[span.type] ?? 0) + 1;
    redactions++;
  };
  spans.flat().forEach(tally);
  // Where each value stands is worked out by the thread that paints: measuring glyphs needs the
  // graphics library, which the HTTP loop then never loads.
  const layout = pages.map(({ pieces, words, scale }) => ({ pieces, words, scale }));
  const extra = pages.map(() => []);
  // What the values painted look like in the page's own text, piece by piece: a piece of a
  // value that the copy still shows (a value cut at a line's or a cell's end, of which only one
  // part was painted) does not read as a value there.
  const fragments = pages.map((page, n) => fragmentsOf(page, spans[n]));
  let check = pages.map((_, n) => n);
  let out;
  for (let round = 1; ; round++) {
    out = await context.documents.run('paintDocument', { filename, bytes, pages: layout, spans, extra, check });
    if (out.seen === null) break;
    const found = await valuesOnPages(
      out.seen.map((p) => joinedLines(p.text)),
      policy,
      context,
      true,
    );
    const again = new Set();
    out.seen.forEach((page, k) => {
      const painted = out.rects[page.page];
      const stillShown = (rects) => rects.filter((r) => paintedShare(r, painted) < 0.5);
      for (const span of found[k]) {
        const shares = wordRects(page.words, page.scale, [span]).map(
          (r) => /** @type {[number[], number]} */ ([r, paintedShare(r, painted)]),
        );
        const open = shares.filter(([, share]) => share < 0.5).map(([r]) => r);
        if (open.length === 0) continue;
        // A value painted before but still legible is painted again, and counted once.
        if (shares.every(([, share]) => share === 0)) tally(span);
        extra[page.page].push(...open);
        again.add(page.page);
      }
      const open = stillShown(wordRects(page.words, page.scale, fragmentSpans(page, fragments[page.page])));
      if (open.length > 0) {
        extra[page.page].push(...open);
        again.add(page.page);
      }
    });
    if (again.size === 0) break;
    if (round === READ_BACKS) throw errors.burnStillReadable(Math.min(...again) + 1);
    check = [...again];
  }
  context.log(logText.documentBurned(kind, pages.length, redactions, Date.now() - started));
  collectWhenQuiet();
  // The copy comes back from the worker already in Base64: it is sent as it stands, never
  // turned into one large string on the HTTP loop.
  const checked = out.seen !== null;
  const head = JSON.stringify({ checked, counts, image: out.image, pages: pages.length, redactions });
  return new JsonParts([`${head.slice(0, -1)},"dataBase64":"`, out.base64, '"}']);
}

// Paint and read back at most this many times.
const READ_BACKS = 3;

// OCR text with the lines of each paragraph joined by a blank (in place of the line break, so
// every word keeps its offset): a value that wraps at a line's end is found whole, as it is in
// a text layer.
const joinedLines = (text) => text.replace(/(?<!\n)\n(?!\n)/g, ' ');

// Pieces shorter than this (letters and digits) are too common to be told apart from other text.
const FRAGMENT = 4;
const fold = (s) => s.toLowerCase().replace(/[^\p{L}\p{N}@+]/gu, '');

// The pieces of the values painted on a page, as their text, folded: from the text-layer runs
// or OCR words that each value touches.
function fragmentsOf(page, spans) {
  const found = new Set();
  for (const span of spans) {
    const parts = page.words ?? page.pieces ?? [];
    for (const part of parts) {
      if (part.rect || part.end <= span.start || part.start >= span.end) continue;
      const piece = fold(page.text.slice(Math.max(span.start, part.start), Math.min(span.end, part.end)));
      if (piece.length >= FRAGMENT) found.add(piece);
    }
  }
  return [...found];
}

// Where the read-back of a page shows one of `fragments`, as spans of its text.
function fragmentSpans(page, fragments) {
  if (fragments.length === 0 || !page.words?.length) return [];
  let folded = '';
  const at = [];
  page.words.forEach((w, i) => {
    const f = fold(page.text.slice(w.start, w.end));
    folded += f;
    for (let k = 0; k < f.length; k++) at.push(i);
  });
  const spans = [];
  for (const fragment of fragments) {
    for (let i = folded.indexOf(fragment); i >= 0; i = folded.indexOf(fragment, i + 1)) {
      const first = page.words[at[i]];
      const last = page.words[at[i + fragment.length - 1]];
      spans.push({ start: first.start, end: last.end });
    }
  }
  return spans;
}

// The values to paint on each page (offsets in that page's text): the pages are detected as one
// text, so a long document goes to the worker threads in pieces as a long paste does, and the
// HTTP loop stays free meanwhile. `ocr`: some of the pages were read from their pixels.
async function valuesOnPages(texts, policy, { config, engine }, ocr) {
  const starts = [];
  let length = 0;
  for (const text of texts) {
    starts.push(length);
    length += text.length + PAGE_GAP.length;
  }
  const found = await engine.detect(texts.join(PAGE_GAP), { countries: config.countries, ocr });
  const rules = { isCredential: engine.isCredential, personPseudo: config.personPseudo, linkage: config.linkage };
  const actions = decideActions(policy, found, rules);
  const perPage = texts.map(() => []);
  found.forEach((span, i) => {
    if (actions[i] === KEEP) return;
    const at = pageAt(starts, span.start);
    const end = Math.min(span.end, starts[at] + texts[at].length);
    perPage[at].push({ ...span, start: span.start - starts[at], end: end - starts[at] });
  });
  return perPage;
}

// Between two pages' texts: no value found runs across it.
const PAGE_GAP = '\n\n\n';

// The page whose text holds `offset`, from the offsets where the pages start.
function pageAt(starts, offset) {
  let lo = 0;
  let hi = starts.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (starts[mid] <= offset) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

// The file's bytes, in a buffer of their own (it is handed over to a worker thread).
function base64Field(body) {
  const text = requiredString(body, 'dataBase64');
  if (text.length % 4 !== 0 || !BASE64.test(text)) throw errors.notBase64('dataBase64');
  const decoded = Buffer.from(text, 'base64');
  return new Uint8Array(decoded.buffer.slice(decoded.byteOffset, decoded.byteOffset + decoded.length));
}
