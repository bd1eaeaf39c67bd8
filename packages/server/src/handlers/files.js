import { errors, logText } from '../errors.js';
import { BURNABLE, MASKABLE, extensionOf, kindOf } from '../documents/formats.js';
import { spanRects } from '../documents/regions.js';
import { optionalBoolean, requiredString } from '../http/fields.js';
import { KEEP, decideActions, parsePolicy } from '../masking/policy.js';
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
  context.log(logText.documentRead(doc.kind, size, doc.pages, Date.now() - started));
  return mask({ text: doc.text, mappingId: body.mappingId, policy: body.policy, includeSpans: body.includeSpans }, context);
}

// /burn-file: the identifiers found are painted out for good, and the copy is rebuilt from
// images alone. Detection runs here, with the service's own engine and the policy: a value the
// policy keeps is not painted. No mapping is made or used.
export async function burnFile(body, context) {
  const filename = requiredString(body, 'filename');
  const bytes = base64Field(body);
  const policy = parsePolicy(body.policy);
  if (!BURNABLE.includes(extensionOf(filename))) throw errors.unsupportedBurn(BURNABLE);
  const started = Date.now();
  const { kind, pages } = await context.documents.run('locateText', { filename, bytes: bytes.slice() }, []);
  const { config, engine } = context;
  const rules = { isCredential: engine.isCredential, personPseudo: config.personPseudo, linkage: config.linkage };
  const counts = {};
  let redactions = 0;
  const rects = [];
  for (const page of pages) {
    const found = await engine.detect(page.text, { countries: config.countries });
    const actions = decideActions(policy, found, rules);
    const painted = found.filter((_, i) => actions[i] !== KEEP);
    for (const s of painted) counts[s.type] = (counts[s.type] ?? 0) + 1;
    redactions += painted.length;
    rects.push(spanRects(page, painted));
  }
  const out = await context.documents.run('paintDocument', { filename, bytes, rects }, [bytes.buffer]);
  context.log(logText.documentBurned(kind, pages.length, redactions, Date.now() - started));
  return {
    dataBase64: Buffer.from(out.bytes.buffer, out.bytes.byteOffset, out.bytes.length).toString('base64'),
    image: out.image,
    redactions,
    pages: pages.length,
    counts,
  };
}

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

// The file's bytes, in a buffer of their own (it is handed over to a worker thread).
function base64Field(body) {
  const text = requiredString(body, 'dataBase64');
  if (text.length % 4 !== 0 || !BASE64.test(text)) throw errors.notBase64('dataBase64');
  const decoded = Buffer.from(text, 'base64');
  return new Uint8Array(decoded.buffer.slice(decoded.byteOffset, decoded.byteOffset + decoded.length));
}
