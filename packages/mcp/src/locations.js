// @ts-check
// Where the pairing file lies, worked out as the desktop application does.

// HOME when set (even empty), else USERPROFILE, else the current folder; a value that did not
// decode as UTF-8 (the runtime turns bad bytes into U+FFFD) counts as unset, as in the app.
function homeFolder(env = process.env) {
  for (const name of ['HOME', 'USERPROFILE']) {
    const value = env[name];
    if (typeof value === 'string' && !value.includes('\uFFFD')) return value;
  }
  return '.';
}

// Joins like the application does: one "/" between parts, none after an empty or "/"-ended base.
function join(base, ...parts) {
  let out = base;
  for (const part of parts) out = out === '' || out.endsWith('/') ? out + part : `${out}/${part}`;
  return out;
}

export function pairingFolder(env = process.env) {
  return join(homeFolder(env), '.oskra');
}

export function pairingPath(env = process.env) {
  return join(pairingFolder(env), 'mcp.json');
}
