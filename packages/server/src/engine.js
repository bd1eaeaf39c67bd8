// @ts-check
import { SECRET_TYPES, detect } from './detect/index.js';
import { detectInParallel } from './detect/parallel.js';
import { lexicon } from './detect/names/lexicon.js';
import { LARGE_TEXT } from './masking/large.js';
import { cryptoRng } from './masking/rng.js';
import { makeSurrogate } from './surrogate/index.js';
import { sharedPool } from './workers/pool.js';
import { nextTurn } from './workers/shares.js';
import { warmUp } from './warm.js';

const credentials = new Set(SECRET_TYPES);
// Credential kinds a future detector may name beyond the known ones (private_key, access_token).
const CREDENTIAL_NAME = /(?:^|_)(?:key|secret|password|passwd|token|credential)s?(?:$|_)/;

// The detection engine the service runs with: pattern detection, credential types, and
// surrogate generators fed from the operating system's random source. A large text is detected
// in the worker pool, in pieces side by side, so the HTTP loop stays free for others; a paste
// is quicker to detect in place than to hand over (`pool` in the options: the pool for that).
// `detect` may answer with a promise; a large text may come as a SharedText.
export const engine = {
  detect: (text, options) =>
    text.length < LARGE_TEXT
      ? detect(text, { ...options, mentions: true })
      : detectInParallel(text, options, options?.pool ?? sharedPool()),
  prepare: () => {
    lexicon();
  },
  // Once the service listens: what a first paste would wait for, in steps between requests.
  warm: () => warmUp(engine, nextTurn).catch(() => {}),
  isCredential: (type) => credentials.has(type) || CREDENTIAL_NAME.test(type),
  surrogates: { makeSurrogate, rng: cryptoRng() },
};
