// @ts-check
import { errors } from '../errors.js';

export const REDACT = 'REDACT';
export const PSEUDO = 'PSEUDO';
export const KEEP = 'KEEP';
const ACTIONS = [REDACT, PSEUDO, KEEP];

// Context and quasi-identifiers: harmless alone, identifying next to a direct identifier.
// With linkage on, a KEEP for one of these turns into REDACT in any text that also holds a
// direct identifier that is being masked.
const CONTEXT_TYPES = new Set(['organization', 'location', 'job_title', 'nationality', 'date', 'age', 'url']);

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
export function decideActions(policy, spans, rules) {
  const actionOf = actionDecider(policy, rules);
  const decided = spans.map(({ type }) => actionOf(type));
  if (rules.linkage) linkContext(spans, decided);
  return decided;
}

// The action for a type, worked out once per type: a text holds a handful of types and
// thousands of values.
export function actionDecider(policy, { isCredential, personPseudo }) {
  const byType = new Map();
  return (type) => {
    let action = byType.get(type);
    if (action === undefined) {
      action = policy.actions.get(type) ?? policy.fallback;
      if (action === PSEUDO && (isCredential(type) || (type === 'person' && !personPseudo))) action = REDACT;
      byType.set(type, action);
    }
    return action;
  };
}

// With linkage on, context values kept in a text that also holds a masked direct identifier
// are masked too. `keep` and `redact` are what `decided` holds for those actions.
/**
 * @param {string | number} [keep]
 * @param {string | number} [redact]
 */
export function linkContext(spans, decided, keep = KEEP, redact = REDACT) {
  const anchored = spans.some(({ type }, i) => decided[i] !== keep && !CONTEXT_TYPES.has(type));
  if (!anchored) return;
  spans.forEach(({ type }, i) => {
    if (decided[i] === keep && CONTEXT_TYPES.has(type)) decided[i] = redact;
  });
}
