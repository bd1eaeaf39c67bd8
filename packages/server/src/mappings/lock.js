// @ts-check
import { spawnSync } from 'node:child_process';
import {
  closeSync,
  constants as fsc,
  fstatSync,
  ftruncateSync,
  mkdirSync,
  openSync,
  readSync,
  statSync,
  writeSync,
} from 'node:fs';
import { dirname } from 'node:path';

// One service writes a store at a time. The lock is an flock(2) on a file beside the store, in
// the owner-only data folder: only a process that can open that file can hold it, and the kernel
// lets go of it when the process ends, however it ends, so a killed service never leaves a stale
// lock behind. It is held for the life of the process; registries of one process share it.
//
// Node cannot take an flock itself; flock(1) (util-linux, on every Debian system) takes it on a
// descriptor this process hands it. An flock belongs to the open file, not to the process that
// took it, so it stays taken after the helper has ended, for as long as this process keeps its
// descriptor open. The file holds the holder's process id, for the one who finds it taken.

const FLOCK = 'flock';
const CONFLICT = 75; // the helper's exit status when another holds the lock

const held = new Map(); // dev:ino of a lock file -> its open descriptor

// The lock file of the store at `path`.
function lockPath(path) {
  return `${path}.lock`;
}

// Takes the lock of the store at `path`: { taken: true }, or { taken: false, holder } while
// another process holds it (`holder`: its process id as the file tells it, or null). A store whose
// lock file cannot be made or locked at all (a folder that cannot be written, a file system
// without flock) counts as taken: the lock keeps out another service, never this one.
export function lockStore(path) {
  for (let attempt = 0; ; attempt++) {
    const result = tryLock(path);
    // Replaced between the open and the lock (by hand): that file's lock keeps no one out.
    if (result !== REPLACED) return result;
    if (attempt === 2) return { taken: true };
  }
}

const REPLACED = Symbol('replaced');

function tryLock(path) {
  const file = lockPath(path);
  let fd;
  try {
    mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
    // Not through a link, and not waiting on a FIFO put there.
    fd = openSync(file, fsc.O_RDWR | fsc.O_CREAT | fsc.O_NOFOLLOW | fsc.O_NONBLOCK, 0o600);
  } catch {
    return { taken: true };
  }
  let st;
  try {
    st = fstatSync(fd);
  } catch {
    closeSync(fd);
    return { taken: true };
  }
  const key = `${st.dev}:${st.ino}`;
  if (held.has(key) || !st.isFile()) {
    // A second descriptor of a file this process has locked: closing it leaves the lock in place.
    closeSync(fd);
    return { taken: true };
  }
  const helper = spawnSync(FLOCK, ['--exclusive', '--nonblock', '--conflict-exit-code', String(CONFLICT), '3'], {
    stdio: ['ignore', 'ignore', 'ignore', fd],
    env: { PATH: process.env.PATH ?? '/usr/bin:/bin' }, // the service's tokens stay in the service
  });
  if (helper.status === CONFLICT) {
    const holder = holderOf(fd);
    closeSync(fd);
    return { taken: false, holder };
  }
  if (helper.status !== 0) {
    closeSync(fd);
    return { taken: true };
  }
  let now = null;
  try {
    now = statSync(file);
  } catch {}
  if (now?.dev !== st.dev || now?.ino !== st.ino) {
    closeSync(fd);
    return REPLACED;
  }
  try {
    ftruncateSync(fd, 0);
    writeSync(fd, `${process.pid}\n`, 0);
  } catch {
    // the lock holds all the same; the other side only learns less
  }
  held.set(key, fd);
  return { taken: true };
}

// The process id the lock file names, or null.
function holderOf(fd) {
  let pid;
  try {
    const buf = Buffer.alloc(32);
    const text = buf.toString('latin1', 0, readSync(fd, buf, 0, buf.length, 0)).trim();
    if (!/^[1-9]\d{0,9}$/.test(text)) return null;
    pid = Number(text);
  } catch {
    return null;
  }
  // A holder that has not written its own id yet leaves the last one's, whose process is gone.
  try {
    process.kill(pid, 0);
  } catch (err) {
    if (err?.code !== 'EPERM') return null;
  }
  return pid;
}
