// Answered without a token: it tells the application which detection tier really runs.
export function health(_body, { config }) {
  return { tier: config.tier, requestedTier: config.requestedTier };
}
