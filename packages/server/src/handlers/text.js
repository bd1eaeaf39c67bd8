import { errors } from '../errors.js';
import { optionalBoolean, optionalString, requiredString } from '../http/fields.js';
import { maskText } from '../masking/mask.js';
import { parsePolicy } from '../masking/policy.js';

export async function mask(body, { config, registry, engine }) {
  const text = requiredString(body, 'text');
  const mappingId = optionalString(body, 'mappingId');
  const policy = parsePolicy(body.policy);
  const includeSpans = optionalBoolean(body, 'includeSpans');

  const found = await engine.detect(text, { countries: config.countries });
  // An id this process does not know (issued before a restart without persistence, expired or
  // forgotten) starts a new mapping under a fresh id; the reply's id is the one to keep. Looked
  // up after detection, which may have waited, so the mapping is the one there now.
  const mapping = (mappingId ? registry.get(mappingId) : null) ?? registry.create();
  registry.checkRoom(mapping, found.length);
  const result = maskText({
    text,
    found,
    mapping,
    policy,
    surrogates: engine.surrogates,
    rules: { isCredential: engine.isCredential, personPseudo: config.personPseudo, linkage: config.linkage },
    includeSpans,
  });
  registry.commit(mapping, { changed: result.changed });
  const reply = { text: result.text, mappingId: mapping.id, counts: result.counts };
  if (includeSpans) reply.spans = result.spans;
  return reply;
}

export function unmask(body, { registry }) {
  const text = requiredString(body, 'text');
  const mappingId = requiredString(body, 'mappingId');
  const mapping = registry.get(mappingId);
  if (!mapping) throw errors.unknownMapping();
  const { text: restored, unrestored } = mapping.restore(text);
  registry.commit(mapping, { changed: false });
  return { text: restored, unrestored };
}
