// @ts-check
// Once the service listens, what a user's first paste would otherwise wait for is done
// beforehand: the detector's patterns and code (detect/warm.js), then masking with tokens and
// with surrogates and the way back, into mappings of their own that nothing keeps. One small step
// at a time, each after a turn of the HTTP loop, so that a request arriving meanwhile (the first
// /health) waits for one step at most.

import { SAMPLES, detectionSteps } from './detect/warm.js';
import { Mapping } from './mappings/mapping.js';
import { maskText } from './masking/mask.js';
import { parsePolicy } from './masking/policy.js';

const MASK_RUNS = 4;

export async function warmUp(engine, turn) {
  for (const step of steps(engine)) {
    await turn();
    step();
  }
}

function* steps(engine) {
  yield* detectionSteps();
  const rules = { isCredential: engine.isCredential, personPseudo: false, linkage: false };
  for (let k = 0; k < MASK_RUNS; k++)
    for (const policy of [parsePolicy({ default: 'REDACT' }), parsePolicy({ default: 'PSEUDO' })])
      for (const text of SAMPLES)
        yield () => {
          const mapping = new Mapping('warm', 0);
          const found = engine.detect(text, {});
          const masked = maskText({
            text,
            found,
            mapping,
            policy,
            surrogates: engine.surrogates,
            rules,
            includeSpans: false,
          });
          mapping.restore(masked.text);
        };
}
