// @ts-check
import { createHash, timingSafeEqual } from 'node:crypto';

// Who may do what. The application holds the token the service made itself and may use
// everything, and alone hands the mappings over to the next service; the browser extension
// (bridge token) and the AI tools (agent token) only mask and restore text.
export const RIGHTS = {
  app: new Set(['text', 'files', 'history', 'audit', 'service']),
  bridge: new Set(['text']),
  agent: new Set(['text']),
};

const digest = (token) => createHash('sha256').update(token, 'utf8').digest();

// Returns a function from the Authorization header to the holder's name, or null. Tokens are
// compared as fixed-length digests in constant time, and every known token is compared on
// every call, so neither the length nor the holder of a token leaks through timing.
export function createAuthenticator({ app, bridge, agent }) {
  const known = Object.entries({ app, bridge, agent })
    .filter(([, token]) => typeof token === 'string' && token.length > 0)
    .map(([holder, token]) => /** @type {[string, Buffer]} */ ([holder, digest(token)]));
  return function authenticate(header) {
    if (typeof header !== 'string') return null;
    const m = /^Bearer +(\S+) *$/i.exec(header);
    if (!m) return null;
    const presented = digest(m[1]);
    let holder = null;
    for (const [name, expected] of known) {
      if (timingSafeEqual(presented, expected) && holder === null) holder = name;
    }
    return holder;
  };
}
