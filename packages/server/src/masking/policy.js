import { errors } from '../errors.js';

export const REDACT = 'REDACT';
export const PSEUDO = 'PSEUDO';
export const KEEP = 'KEEP';
const ACTIONS = [REDACT, PSEUDO, KEEP];

// Context and quasi-identifiers: harmless alone, identifying next to a direct identifier.
// With linkage on, a KEEP for one of these turns into REDACT in any text that also holds a
// direct identifier that is being masked.
export const CONTEXT_TYPES = new Set(['organization', 'location', 'job_title', 'nationality', 'date', 'age', 'url']);

// The masking policy as the pages send it: a flat object from entity type to action, with
// "default" for every type it does not name. Absent or null means "mask everything as tokens".
export function parsePolicy(raw) {
  const actions = new Map();
  let fallback = REDACT;
  if (raw === undefined || raw === null) return { actions, fallback };
  if (typeof raw !== 'object' || Array.isArray(raw)) throw errors.wrongType('policy', 'an object');
  for (const [key, action] of Object.entries(raw)) {
    if (!ACTIONS.includes(action)) throw errors.badPolicyAction(ACTIONS);
    if (key === 'default') fallback = action;
    else actions.set(key.toLowerCase(), action);
  }
  return { actions, fallback };
}

// Decides the action for every span of one text. `isCredential(type)` says whether a type is a
// credential; credentials never become surrogates because a plausible fake key misleads.
export function decideActions(policy, spans, { isCredential, personPseudo, linkage }) {
  // A text holds a handful of types and thousands of values: each type is decided once.
  const byType = new Map();
  const decided = spans.map(({ type }) => {
    let action = byType.get(type);
    if (action === undefined) {
      action = policy.actions.get(type) ?? policy.fallback;
      if (action === PSEUDO && (isCredential(type) || (type === 'person' && !personPseudo))) action = REDACT;
      byType.set(type, action);
    }
    return action;
  });
  if (linkage) {
    const anchored = spans.some(({ type }, i) => decided[i] !== KEEP && !CONTEXT_TYPES.has(type));
    if (anchored) {
      spans.forEach(({ type }, i) => {
        if (decided[i] === KEEP && CONTEXT_TYPES.has(type)) decided[i] = REDACT;
      });
    }
  }
  return decided;
}
