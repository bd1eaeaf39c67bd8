// @ts-check
import { errors } from '../errors.js';
import { writeReceipt } from './receipt.js';
import { optionalBoolean, optionalString, requiredString, requiredText } from '../http/fields.js';
import { JsonParts } from '../http/reply.js';
import { LARGE_TEXT, planLarge, renderLarge, restoreLarge } from '../masking/large.js';
import { maskText } from '../masking/mask.js';
import { parsePolicy } from '../masking/policy.js';
import { textPool } from '../workers/pool.js';

// `found`: the values of `text` when the caller has detected them already. `pool`: the threads a
// large text is detected and written on.
export async function mask(body, { config, registry, engine }, found = null, pool = textPool()) {
  const text = requiredText(body, 'text');
  const mappingId = optionalString(body, 'mappingId');
  const policy = parsePolicy(body.policy);
  const includeSpans = optionalBoolean(body, 'includeSpans');

  found ??= await engine.detect(text, { countries: config.countries, pool });
  // An id this process does not know (issued before a restart without persistence, expired or
  // forgotten) starts a new mapping under a fresh id; the reply's id is the one to keep. Looked
  // up after detection, which may have waited, so the mapping is the one there now; it stays
  // until this mask's save is settled.
  const mapping = registry.acquire(mappingId);
  try {
    // The mapping as this mask found it: a refused mask on it meanwhile refuses this one too.
    const since = mapping.generation;
    registry.checkRoom(mapping, found, text);
    const job = {
      text,
      found,
      mapping,
      policy,
      surrogates: engine.surrogates,
      rules: { isCredential: engine.isCredential, personPseudo: config.personPseudo, linkage: config.linkage },
      includeSpans,
      since,
    };
    if (text.length >= LARGE_TEXT) return await maskLargeText(job, registry, pool);
    const result = maskText(job);
    await registry.commit(mapping, { since });
    const reply = { text: result.text, mappingId: mapping.id, counts: result.counts };
    if (includeSpans) reply.spans = result.spans;
    return reply;
  } finally {
    registry.release(mapping);
  }
}

// The same reply, decided a share at a time between other requests, and written as JSON in the
// worker threads so that the masked text is never built, stringified or encoded here.
async function maskLargeText(job, registry, pool) {
  const plan = await planLarge(job);
  // The mapping is saved while the reply is rendered; the reply waits for both, even once one
  // has failed, so that the mapping is released only when its save is settled.
  const saved = registry.commit(job.mapping, { inShares: true, since: job.since });
  const [rendered, stored] = await Promise.allSettled([
    renderLarge(job.text, plan, { includeSpans: job.includeSpans, pool }),
    saved,
  ]);
  if (stored.status === 'rejected') throw stored.reason;
  if (rendered.status === 'rejected') throw rendered.reason;
  const pieces = rendered.value;
  const parts = [
    '{"text":"',
    ...pieces.text,
    `","mappingId":${JSON.stringify(job.mapping.id)},"counts":${JSON.stringify(plan.counts)}`,
  ];
  if (pieces.spans) {
    parts.push(',"spans":[');
    pieces.spans.forEach((p, i) => parts.push(...(i ? [',', p] : [p])));
    parts.push(']');
  }
  parts.push('}');
  return new JsonParts(parts);
}

export async function unmask(body, { registry, config, holder }) {
  // An AI tool may restore only as the user chose for it; a shell with its token changes nothing.
  const agentMode = holder === 'agent' ? config.agentUnmaskMode : 'full';
  if (agentMode === 'local') throw errors.agentRestoreOff();
  const text = requiredText(body, 'text');
  const mappingId = requiredString(body, 'mappingId');
  if (agentMode === 'receipt') {
    if (!config.unmaskRoot) throw errors.noUnmaskFolder();
    const mapping = registry.get(mappingId);
    if (!mapping) throw errors.unknownMapping();
    const { text: restored, ...counts } = mapping.restore(String(text));
    registry.touch(mapping);
    return { path: await writeReceipt(config.unmaskRoot, restored), ...counts };
  }
  const mapping = registry.get(mappingId);
  if (!mapping) throw errors.unknownMapping();
  if (text.length >= LARGE_TEXT) {
    const { pieces, restored, unrestored } = await restoreLarge(mapping, text);
    registry.touch(mapping);
    return new JsonParts(['{"text":"', ...pieces, `","restored":${restored},"unrestored":${unrestored}}`]);
  }
  const result = mapping.restore(text);
  registry.touch(mapping);
  return result;
}
