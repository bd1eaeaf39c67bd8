// @ts-check
// Answered without a token: it tells the application which detection tier really runs, and
// what keeps the mapping store from working, if anything (codes only, never a path or content).
export function health(_body, { config, registry }) {
  const problem = registry.problem();
  return { tier: config.tier, requestedTier: config.requestedTier, ...(problem ? { problem } : {}) };
}
