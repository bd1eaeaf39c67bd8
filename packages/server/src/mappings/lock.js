// @ts-check
import { createHash } from 'node:crypto';
import { mkdirSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { basename, dirname, resolve } from 'node:path';

// One service writes a store at a time. The lock is a listening socket in the abstract
// namespace, named after the store: binding it is atomic, and the kernel lets go of it when the
// process ends, however it ends, so a killed service never leaves a stale lock behind. It is
// held for the life of the process; registries of one process share it.

const held = new Map(); // lock name -> listening server

// The store's name for the lock: its folder's device and inode (made first, owner-only, as the
// store would make it), so that every path to the same folder finds the same lock.
function lockName(path) {
  let where;
  try {
    mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
    const st = statSync(dirname(path));
    where = `${st.dev}:${st.ino}:${basename(path)}`;
  } catch {
    where = resolve(path); // the store cannot be written there anyway
  }
  return `\0oskra-mapping-store-${createHash('sha256').update(where).digest('hex').slice(0, 32)}`;
}

// Takes the lock of the store at `path`; false while another process holds it.
export function lockStore(path) {
  const name = lockName(path);
  if (held.has(name)) return true;
  const server = createServer();
  server.maxConnections = 0; // nothing is served: a connection is closed at once
  server.on('error', () => {});
  // A listen on a socket path binds before it returns: `listening` already tells.
  server.listen({ path: name });
  if (!server.listening) {
    server.close();
    return false;
  }
  server.unref();
  held.set(name, server);
  return true;
}
