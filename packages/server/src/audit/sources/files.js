// @ts-check
// Finding the files a source means, safely: regular files only, nothing reached through a
// symbolic link that leaves the place being scanned, bounded depth, count and size.

import { lstat, opendir, realpath, stat } from 'node:fs/promises';
import path from 'node:path';

export const MB = 1024 * 1024;

// Folders that hold dependencies, build output or version-control internals, not what people
// wrote or pasted.
const SKIP_DIRS = new Set([
  'node_modules',
  '.git',
  '.hg',
  '.svn',
  '__pycache__',
  '.venv',
  'venv',
  '.tox',
  '.cache',
  '.npm',
  '.cargo',
  '.rustup',
  'target',
  '.gradle',
  '.m2',
  '.pnpm-store',
  '.yarn',
]);

// A single well-known file: followed through a link only when the link stays inside `root`.
export async function knownFile(root, relative) {
  const full = path.join(root, relative);
  try {
    const info = await lstat(full);
    if (info.isFile()) return { path: full, size: info.size, mtimeMs: info.mtimeMs };
    if (!info.isSymbolicLink()) return null;
    const real = await realpath(full);
    if (!inside(root, real)) return null;
    const target = await stat(real);
    return target.isFile() ? { path: real, size: target.size, mtimeMs: target.mtimeMs } : null;
  } catch {
    return null;
  }
}

// A folder tree, walked without following any link. `match(name, relativePath)` picks files.
export async function walk(
  root,
  {
    match = /** @type {(name: string, relative: string) => boolean} */ (() => true),
    maxDepth = 8,
    maxFiles = 100_000,
    skipDirs = SKIP_DIRS,
  } = {},
) {
  const found = [];
  let base;
  try {
    base = await realpath(root);
    if (!(await stat(base)).isDirectory()) return found;
  } catch {
    return found;
  }
  /** @type {[string, number][]} */
  const pending = [[base, 0]];
  while (pending.length && found.length < maxFiles) {
    const [dir, depth] = pending.pop();
    let handle;
    try {
      handle = await opendir(dir);
    } catch {
      continue;
    }
    try {
      for await (const entry of handle) {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory()) {
          if (depth < maxDepth && !skipDirs.has(entry.name)) pending.push([full, depth + 1]);
        } else if (entry.isFile() && match(entry.name, path.relative(base, full))) {
          try {
            const info = await lstat(full);
            found.push({ path: full, size: info.size, mtimeMs: info.mtimeMs });
          } catch {
            // gone since the listing
          }
          if (found.length >= maxFiles) break;
        }
      }
    } catch {
      // a folder that went away or turned unreadable mid-listing: keep what was read
    }
  }
  return found.sort((a, b) => (a.path < b.path ? -1 : 1));
}

function inside(root, candidate) {
  const rel = path.relative(root, candidate);
  return rel === '' || (!rel.startsWith('..') && !path.isAbsolute(rel));
}

export async function isDirectory(dir) {
  try {
    return (await stat(dir)).isDirectory();
  } catch {
    return false;
  }
}
