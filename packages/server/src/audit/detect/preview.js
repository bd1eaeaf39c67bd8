// @ts-check
// Censored previews: enough of a value for its owner to recognise it, never enough to use it.
// A "…" stands where the hidden middle was.

// `lead`: the length of a public prefix (a provider's "sk-", "ghp_") that may be shown whole.
export function censor(value, lead = 0) {
  const n = value.length;
  const tail = n >= 24 ? 4 : n >= 12 ? 2 : 0;
  let head = Math.min(lead, n - tail - 8);
  if (head <= 0) head = n >= 16 ? 2 : n >= 6 ? 1 : 0;
  return `${value.slice(0, head)}…${value.slice(n - tail)}`;
}

// A credential inside a URL: the scheme, the user and the host stay, the secret goes.
export function censorUrl(scheme, user, host) {
  const who = user ? `${user}:` : '';
  return `${scheme}://${who}…@${host}`;
}
