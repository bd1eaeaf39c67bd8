import { SECRET_TYPES, detect } from './detect/index.js';
import { cryptoRng } from './masking/rng.js';
import { makeSurrogate } from './surrogate/index.js';

const credentials = new Set(SECRET_TYPES);
// Credential kinds a future detector may name beyond the known ones (private_key, access_token).
const CREDENTIAL_NAME = /(?:^|_)(?:key|secret|password|passwd|token|credential)s?(?:$|_)/;

// The detection engine the service runs with: pattern detection, credential types, and
// surrogate generators fed from the operating system's random source.
export const engine = {
  detect,
  isCredential: (type) => credentials.has(type) || CREDENTIAL_NAME.test(type),
  surrogates: { makeSurrogate, rng: cryptoRng() },
};
