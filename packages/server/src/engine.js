import { SECRET_TYPES, detect } from './detect/index.js';
import { detectInParallel } from './detect/parallel.js';
import { cryptoRng } from './masking/rng.js';
import { makeSurrogate } from './surrogate/index.js';
import { sharedPool } from './workers/pool.js';

const credentials = new Set(SECRET_TYPES);
// Credential kinds a future detector may name beyond the known ones (private_key, access_token).
const CREDENTIAL_NAME = /(?:^|_)(?:key|secret|password|passwd|token|credential)s?(?:$|_)/;

// Texts from this size on are detected in the worker pool, in pieces side by side, so the HTTP
// loop stays free for others; a paste is quicker to detect in place than to hand over.
const IN_WORKERS_MIN = 64 * 1024;

// The detection engine the service runs with: pattern detection, credential types, and
// surrogate generators fed from the operating system's random source. `detect` may answer with
// a promise.
export const engine = {
  detect: (text, options) => (text.length < IN_WORKERS_MIN ? detect(text, options) : detectInParallel(text, options, sharedPool())),
  isCredential: (type) => credentials.has(type) || CREDENTIAL_NAME.test(type),
  surrogates: { makeSurrogate, rng: cryptoRng() },
};
