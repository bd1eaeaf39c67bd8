// @ts-check
// From a scan request to the files it means, and the module list the Audit panel shows.

import path from 'node:path';
import { errors } from '../../errors.js';
import { TIERS } from '../detect/scan.js';
import { modules, moduleById } from './catalogue.js';
import { isDirectory, walk } from './files.js';

const MAX_SINCE_DAYS = 36_500;

// Every module with its targets found on this machine (a target with no file is left out).
export async function describeModules(home) {
  return Promise.all(
    modules().map(async (m) => {
      const targets = await Promise.all(
        m.targets.map(async (t) => {
          const found = await t.find(home);
          const out = { id: t.id, label: t.label, count: found.length };
          if (t.defaultOn === false) out.defaultOn = false;
          return out;
        }),
      );
      const present = targets.filter((t) => t.count > 0);
      return {
        id: m.id,
        title: m.title,
        description: m.description,
        kind: m.kind,
        defaultOn: m.defaultOn,
        present: Boolean(m.alwaysPresent) || present.length > 0,
        acceptsFolders: m.acceptsFolders,
        targets: present,
      };
    }),
  );
}

// `request`: { modules, targets, sinceDays, tier, pii? } as the pages (or the history command)
// send it. Unknown modules, targets that are not this module's, folders that are not folders
// and a module left with nothing to scan are refused before any job starts.
export async function resolveTargets(request, home) {
  if (request === null || typeof request !== 'object' || Array.isArray(request)) throw errors.bodyNotObject();
  const ids = request.modules ?? [];
  if (!Array.isArray(ids) || ids.some((id) => typeof id !== 'string'))
    throw errors.wrongType('modules', 'a list of module ids');
  if (ids.length === 0) throw errors.auditNoModule();
  const chosen = request.targets ?? {};
  if (typeof chosen !== 'object' || Array.isArray(chosen)) throw errors.wrongType('targets', 'an object');
  const tier = request.tier ?? 'fast';
  if (!TIERS.includes(tier)) throw errors.auditBadTier();
  const sinceDays = request.sinceDays ?? null;
  if (sinceDays !== null && !(Number.isInteger(sinceDays) && sinceDays >= 0 && sinceDays <= MAX_SINCE_DAYS))
    throw errors.auditBadSince();
  if (request.pii !== undefined && typeof request.pii !== 'boolean') throw errors.wrongType('includePII', 'a boolean');

  const plan = { modules: [], title: '', tier, sinceDays, maxFileSize: 0, targets: [] };
  for (const id of [...new Set(ids)]) {
    const m = moduleById(id);
    if (!m) throw errors.auditUnknownModule();
    const picked = chosen[id];
    if (picked !== undefined && (!Array.isArray(picked) || picked.some((t) => typeof t !== 'string')))
      throw errors.wrongType('targets', 'lists of target ids');
    // Personal data is looked for where it was asked for: by the request, else by the module's
    // kind, so a scan of histories and shell history together reads shell history for
    // credentials only.
    const pii = request.pii ?? m.kind !== 'secrets';
    const targets = await pickTargets(m, picked?.length ? picked : null, home, pii);
    if (targets.length === 0 && m.acceptsFolders && m.targets.length === 0) throw errors.auditNoFolder();
    plan.modules.push(id);
    plan.targets.push(...targets);
    plan.maxFileSize = Math.max(plan.maxFileSize, m.maxFileSize);
  }
  plan.title = plan.modules.length === 1 ? moduleById(plan.modules[0]).title : 'sources';
  return plan;
}

async function pickTargets(m, picked, home, pii) {
  const known = (t) => ({ tool: t.tool, format: t.format, pii, files: () => t.find(home) });
  if (!picked) return m.targets.filter((t) => t.defaultOn !== false).map(known);
  const out = [];
  for (const id of new Set(picked)) {
    const target = m.targets.find((t) => t.id === id);
    if (target) {
      out.push(known(target));
      continue;
    }
    if (!m.acceptsFolders || !path.isAbsolute(id)) throw errors.auditUnknownTarget();
    const dir = path.resolve(id);
    if (!(await isDirectory(dir))) throw errors.auditBadFolder();
    const { tool, format, match } = m.folder;
    out.push({ tool, format, pii, files: () => walk(dir, { match, maxDepth: 12, maxFiles: 50_000 }) });
  }
  return out;
}
