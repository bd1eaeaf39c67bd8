// @ts-check
// Temporary files of history redactions that did not finish. A redaction writes its result
// into a hidden temporary file beside its target and renames it into place; a service killed
// before the rename leaves that file behind, in an AI tool's folder or among the copies. Each
// one is noted first in a journal of the process in the data folder, and the next start
// removes the ones that journals of ended processes name.

import { readFile, readdir, unlink } from 'node:fs/promises';
import path from 'node:path';
export const TEMP_MARK = '.oskra-tmp-';
const JOURNAL = /^redacting-(\d+)\.list$/;

export function journalOf(dataDir, pid = process.pid) {
  return path.join(dataDir, `redacting-${pid}.list`);
}

export async function clearRedactionLeftovers(
  dataDir,
  { log = /** @type {(line: string) => void} */ (() => {}), alive = isAlive } = {},
) {
  const names = await readdir(dataDir).catch(() => []);
  let removed = 0;
  for (const name of names) {
    const pid = JOURNAL.exec(name)?.[1];
    if (!pid || (Number(pid) !== process.pid && alive(Number(pid)))) continue;
    const journal = path.join(dataDir, name);
    const listed = (await readFile(journal, 'utf8').catch(() => '')).split('\n');
    for (const file of listed) {
      // Only what a redaction names its temporary files: a damaged journal deletes nothing else.
      if (!path.isAbsolute(file) || !path.basename(file).startsWith('.') || !file.includes(TEMP_MARK)) continue;
      if (
        await unlink(file).then(
          () => true,
          () => false,
        )
      )
        removed++;
    }
    await unlink(journal).catch(() => {});
  }
  if (removed) log(`removed ${removed} temporary files of history redactions that did not finish`);
}

function isAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (err) {
    return err.code === 'EPERM';
  }
}
