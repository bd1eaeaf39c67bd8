// Where the pairing file and the receipts folder lie, worked out as the desktop application does.

import path from 'node:path';

const APP_ID = 'studio.mq.oskra';

// HOME when set (even empty), else USERPROFILE, else the current folder; a value that did not
// decode as UTF-8 (the runtime turns bad bytes into U+FFFD) counts as unset, as in the app.
export function homeFolder(env = process.env) {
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

// The folder the service writes receipts into: <data>/unmask, the data folder being resolved as
// the application resolves it.
export function unmaskRoot(env = process.env) {
  if (env.OSKRA_UNMASK_ROOT) return env.OSKRA_UNMASK_ROOT;
  // An empty or relative OSKRA_DATA_DIR is passed over by the application too.
  if (env.OSKRA_DATA_DIR && path.isAbsolute(env.OSKRA_DATA_DIR)) return path.join(env.OSKRA_DATA_DIR, 'unmask');
  const dataHome = env.XDG_DATA_HOME && path.isAbsolute(env.XDG_DATA_HOME)
    ? env.XDG_DATA_HOME
    : path.join(homeFolder(env), '.local', 'share');
  return path.join(dataHome, APP_ID, 'unmask');
}
