// @ts-check
// The service reads its whole configuration once, at start, from the environment the desktop
// application composes for it.

import { dirname } from 'node:path';

const TIERS = new Set(['regex', 'lite', 'full']);
const DEFAULT_PORT = 8787;
const AGENT_UNMASK_MODES = new Set(['local', 'receipt', 'full']);

export function readConfig(env = process.env) {
  const requestedTier = TIERS.has(env.OSKRA_TIER) ? env.OSKRA_TIER : 'regex';
  const persistPath = nonEmpty(env.OSKRA_PERSIST_PATH);
  const persistPass = nonEmpty(env.OSKRA_PERSIST_PASS);
  const auditDb = nonEmpty(env.OSKRA_AUDIT_DB);
  return {
    port: parsePort(env.OSKRA_PORT),
    requestedTier,
    // The tier that runs, once its models have loaded (models/tier.js); until then, and when
    // they cannot be, the pattern rules. /health reports this one, never the wish.
    tier: 'regex',
    modelDir: nonEmpty(env.OSKRA_MODEL_DIR),
    pfModelDir: nonEmpty(env.OSKRA_PF_MODEL_DIR),
    fullThreshold: parseThreshold(env.OSKRA_FULL_THRESHOLD),
    countries: parseCountries(env.OSKRA_COUNTRIES),
    linkage: env.OSKRA_LINKAGE === '1',
    personPseudo: env.OSKRA_PERSON_PSEUDO === '1',
    bridgeToken: nonEmpty(env.OSKRA_TOKEN),
    agentToken: nonEmpty(env.OSKRA_AGENT_TOKEN),
    // What the agent token may restore, as the user chose for AI tools: nothing ("local", also
    // when unset), into a file in the unmask folder ("receipt"), or the text itself ("full").
    agentUnmaskMode: AGENT_UNMASK_MODES.has(env.OSKRA_AGENT_UNMASK_MODE) ? env.OSKRA_AGENT_UNMASK_MODE : 'local',
    unmaskRoot: nonEmpty(env.OSKRA_UNMASK_ROOT),
    persist: persistPath && persistPass ? { path: persistPath, pass: persistPass } : null,
    persistIncomplete: Boolean(persistPath) !== Boolean(persistPass),
    // The mappings of the service this one replaces, when they lived in memory only: a file
    // and its one-time key (see mappings/handover.js).
    handover: pair(env.OSKRA_HANDOVER_PATH, env.OSKRA_HANDOVER_KEY),
    ttlMs: parseTtl(env.OSKRA_TTL_MS),
    parentPid: parsePid(env.OSKRA_PARENT_PID),
    auditDb,
    // The application's data folder, where the audit database and the mapping store lie: what
    // the service keeps there for the installation (the token numbers) goes beside them. Without
    // either, the service keeps nothing on disk.
    dataDir: auditDb ? dirname(auditDb) : persistPath ? dirname(persistPath) : null,
    // OCR language data lies in <assets>/lang, downloaded there by the application.
    ocrAssetsDir: nonEmpty(env.OSKRA_OCR_ASSETS_DIR),
    ocrLangs: parseLangs(env.OSKRA_OCR_LANGS),
  };
}

function pair(path, key) {
  return nonEmpty(path) && nonEmpty(key) ? { path, key } : null;
}

function nonEmpty(value) {
  return typeof value === 'string' && value.length > 0 ? value : null;
}

// Returns null for a value that is not a usable port, so the caller can refuse to start.
function parsePort(value) {
  if (value === undefined || value === '') return DEFAULT_PORT;
  if (!/^\d{1,5}$/.test(value)) return null;
  const port = Number(value);
  return port >= 1 && port <= 65535 ? port : null;
}

function parseCountries(value) {
  if (!value) return null;
  const list = [
    ...new Set(
      value
        .split(',')
        .map((c) => c.trim().toUpperCase())
        .filter(Boolean),
    ),
  ];
  return list.length ? list : null;
}

function parseLangs(value) {
  if (!value) return [];
  return [
    ...new Set(
      value
        .split(/[,+]/)
        .map((l) => l.trim().toLowerCase())
        .filter((l) => /^[a-z_]{2,16}$/.test(l)),
    ),
  ];
}

const DEFAULT_THRESHOLD = 0.5;

// A probability strictly between 0 and 1; anything else keeps the default.
function parseThreshold(value) {
  if (!value || !/^(?:0?\.\d+|0|1(?:\.0*)?)$/.test(value)) return DEFAULT_THRESHOLD;
  const t = Number(value);
  return t > 0 && t < 1 ? t : DEFAULT_THRESHOLD;
}

function parseTtl(value) {
  if (!value || !/^\d+$/.test(value)) return null;
  const ttl = Number(value);
  return ttl > 0 && Number.isSafeInteger(ttl) ? ttl : null;
}

function parsePid(value) {
  if (!value || !/^\d+$/.test(value)) return null;
  const pid = Number(value);
  return pid > 1 && pid <= 0x7fffffff ? pid : null;
}
