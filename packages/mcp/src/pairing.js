// @ts-check
// The pairing file that the desktop application keeps at ~/.oskra/mcp.json: the service's port,
// the agent token and the user's agent options. It is read afresh on every call, so a changed
// option, port or token is in force at once.

import { ToolError } from './errors.js';
import { openRegular, readAll } from './files.js';
import { pairingPath } from './locations.js';

export const DEFAULT_IGNORE = ['.env*', '**/*.pem', '**/*.key', '**/id_rsa*'];
const UNMASK_MODES = new Set(['local', 'receipt', 'full']);
const PROMPT_GUARDS = new Set(['off', 'warn', 'block']);
const MAX_PAIRING_BYTES = 64 * 1024;

export async function readPairing(env = process.env) {
  const file = pairingPath(env);
  let opened;
  try {
    opened = await openRegular(file, { noFollow: true });
  } catch (err) {
    if (err.code === 'ENOENT' || err.code === 'ENOTDIR') {
      throw new ToolError(
        `Oskra is not paired: ${file} does not exist. Turn on "AI tools" in Oskra's settings and keep Oskra running.`,
      );
    }
    if (err.code === 'ELOOP') throw new ToolError(`Refusing the pairing file ${file}: it is a symbolic link.`);
    if (err.code === 'ENOTREG') throw new ToolError(`Refusing the pairing file ${file}: it is not a regular file.`);
    throw new ToolError(`Cannot read the pairing file ${file}: ${err.message}`);
  }
  const { handle, st } = opened;
  try {
    // The file holds the agent token: anything readable or writable by others may have been
    // read or planted, so it is not trusted.
    if ((st.mode & 0o077) !== 0) {
      throw new ToolError(
        `Refusing the pairing file ${file}: its mode is ${(st.mode & 0o777).toString(8)}, and it must be owner-only (600). Switch "AI tools" off and on again in Oskra's settings to rewrite it.`,
      );
    }
    if (typeof process.getuid === 'function' && st.uid !== process.getuid()) {
      throw new ToolError(`Refusing the pairing file ${file}: it belongs to another user.`);
    }
    const bytes = await readAll(handle, st.size, MAX_PAIRING_BYTES);
    if (bytes === null) throw new ToolError(`Refusing the pairing file ${file}: it is too large.`);
    return parsePairing(bytes.toString('utf8'), file);
  } finally {
    await handle.close();
  }
}

function parsePairing(text, file = 'the pairing file') {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    throw new ToolError(`The pairing file ${file} is not valid JSON (it may be being rewritten); try again.`);
  }
  if (!value || typeof value !== 'object' || Array.isArray(value))
    throw new ToolError(`The pairing file ${file} is not a JSON object.`);
  if (value.version !== 1)
    throw new ToolError(
      `The pairing file ${file} has version ${JSON.stringify(value.version)}; this server understands version 1.`,
    );
  const { port, token } = value;
  if (!Number.isInteger(port) || port < 1 || port > 65535)
    throw new ToolError(`The pairing file ${file} has no valid port.`);
  if (typeof token !== 'string' || token.length === 0 || /\s/.test(token))
    throw new ToolError(`The pairing file ${file} has no valid token.`);
  const ignore = Array.isArray(value.scope?.ignore)
    ? value.scope.ignore.filter((p) => typeof p === 'string' && p.trim() !== '').map((p) => p.trim())
    : [];
  return {
    port,
    token,
    unmaskMode: UNMASK_MODES.has(value.unmaskMode) ? value.unmaskMode : 'local',
    promptGuard: PROMPT_GUARDS.has(value.promptGuard) ? value.promptGuard : 'off',
    ignore: ignore.length ? ignore : DEFAULT_IGNORE,
  };
}
