// @ts-check
// Where mask_file may write its masked text: a regular file inside the working folder tree,
// reached without symbolic links, never a file the user's ignore patterns withhold, never the
// pairing folder, never the file being masked. The text goes to a new file that is renamed into
// place, so a hard link elsewhere keeps its content and a reader never sees half a file.

import { constants as fsc, promises as fsp } from 'node:fs';
import { randomBytes } from 'node:crypto';
import path from 'node:path';
import { ToolError } from './errors.js';
import { ignoredBy, matchSubjects } from './glob.js';
import { pairingFolder } from './locations.js';

const inside = (child, parent) =>
  child === parent || child.startsWith(parent.endsWith(path.sep) ? parent : parent + path.sep);

const realOrNull = (p) => fsp.realpath(p).catch(() => null);

// Whether `p` (resolved) lies in the pairing folder, by its name or by where it really is.
export async function inPairingFolder(p, env) {
  const folder = path.resolve(pairingFolder(env));
  if (inside(p, folder)) return true;
  const real = await realOrNull(folder);
  return real !== null && inside(p, real);
}

// Checks outPath before anything is read or sent; returns where the text will go.
export async function checkOutPath(outPath, { cwd, env, ignore, source }) {
  const target = path.resolve(cwd, outPath);
  const rel = path.relative(cwd, target);
  if (rel === '' || rel === '..' || rel.startsWith(`..${path.sep}`) || path.isAbsolute(rel)) {
    throw new ToolError(`Refusing outPath ${outPath}: masked files are written only inside the working folder ${cwd}.`);
  }
  const hit = ignoredBy(ignore, matchSubjects(outPath, cwd, null));
  if (hit)
    throw new ToolError(`Refusing outPath ${outPath}: it matches the ignore pattern "${hit}" set in Oskra's settings.`);
  if (await inPairingFolder(target, env))
    throw new ToolError(`Refusing outPath ${outPath}: it lies in Oskra's pairing folder.`);

  const [realCwd, realParent] = await Promise.all([realOrNull(cwd), realOrNull(path.dirname(target))]);
  if (realParent === null) throw new ToolError(`Cannot write ${outPath}: its folder does not exist.`);
  if (realCwd === null || realParent !== path.join(realCwd, path.dirname(rel))) {
    throw new ToolError(`Refusing outPath ${outPath}: it leads through a symbolic link.`);
  }
  const where = path.join(realParent, path.basename(target));
  await checkTarget(where, outPath, source);
  return where;
}

// What stands at the target now: nothing, or a regular file that is not the source.
async function checkTarget(where, outPath, source) {
  let st;
  try {
    st = await fsp.lstat(where);
  } catch (err) {
    if (err.code === 'ENOENT') return null;
    throw new ToolError(`Cannot write ${outPath}: ${err.message}`);
  }
  if (st.isSymbolicLink()) throw new ToolError(`Refusing outPath ${outPath}: it is a symbolic link.`);
  if (!st.isFile()) throw new ToolError(`Refusing outPath ${outPath}: it is not a regular file.`);
  if (source && st.dev === source.dev && st.ino === source.ino)
    throw new ToolError('outPath must not be the file being masked.');
  return st;
}

export async function writeChecked(where, outPath, text, source) {
  const existing = await checkTarget(where, outPath, source);
  const temp = path.join(path.dirname(where), `.${path.basename(where)}.${randomBytes(6).toString('hex')}.oskra-tmp`);
  let handle = null;
  try {
    handle = await fsp.open(temp, fsc.O_WRONLY | fsc.O_CREAT | fsc.O_EXCL | fsc.O_NOFOLLOW, existing ? 0o600 : 0o666);
    if (existing) await handle.chmod(existing.mode & 0o777);
    await handle.writeFile(text, 'utf8');
    await handle.close();
    handle = null;
    await fsp.rename(temp, where);
  } catch (err) {
    await handle?.close().catch(() => {});
    await fsp.unlink(temp).catch(() => {});
    throw new ToolError(`Cannot write ${outPath}: ${err.message}`);
  }
}
