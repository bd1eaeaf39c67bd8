import { SECRET_TYPES, detect } from './detect/index.js';
import { cryptoRng } from './masking/rng.js';
import { makeSurrogate } from './surrogate/index.js';

const credentials = new Set(SECRET_TYPES);

// The detection engine the service runs with: pattern detection, credential types, and
// surrogate generators fed from the operating system's random source.
export const engine = {
  detect,
  isCredential: (type) => credentials.has(type),
  surrogates: { makeSurrogate, rng: cryptoRng() },
};
