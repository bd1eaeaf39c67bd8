// @ts-check
// The audit routes. Each answers the shapes the Audit panel reads; the scanning itself runs as
// jobs in the worker pool.

import path from 'node:path';
import { errors } from '../errors.js';
import { sanitizeHistories } from '../audit/sanitize.js';
import { describeModules } from '../audit/sources/select.js';

export function auditModules(_body, { audit }) {
  return describeModules(audit.home);
}

export function auditStart(body, { audit }) {
  const { modules, targets, sinceDays, tier } = body;
  return audit.open().jobs.start({ modules, targets, sinceDays, tier });
}

export function auditJobs(_body, { audit }) {
  return audit.open().jobs.list();
}

export function auditCancel(body, { audit }) {
  if (typeof body.id !== 'string') throw errors.wrongType('id', 'a string');
  return audit.open().jobs.cancel(body.id);
}

export function auditRuns(_body, { audit }) {
  return audit.open().store.runs();
}

export async function auditRun(body, { audit }) {
  const id = body.id ?? null;
  if (id !== null && !Number.isSafeInteger(id)) throw errors.wrongType('id', 'a run id or null');
  const { store } = audit.open();
  const state = await store.state(id);
  if (state === null && id !== null) throw errors.auditUnknownRun();
  return state;
}

export function auditLatest(_body, { audit }) {
  return audit.open().store.state(null);
}

export function auditRotate(body, { audit }) {
  if (typeof body.type !== 'string' || body.type === '') throw errors.wrongType('type', 'a credential type');
  if (typeof body.rotated !== 'boolean') throw errors.wrongType('rotated', 'a boolean');
  return audit.open().store.rotate(body.type, body.rotated);
}

// The AI-tool histories scanned to the end; the reply is the run's findings.
export async function scanHistory(body, { audit }) {
  const none =
    body.modules === undefined || body.modules === null || (Array.isArray(body.modules) && body.modules.length === 0);
  const modules = none ? ['ai-assistants'] : body.modules;
  const pii = body.includePII ?? false;
  const { jobs, store } = audit.open();
  const runId = await jobs.runToEnd({ modules, sinceDays: body.sinceDays ?? null, tier: body.tier ?? 'fast', pii });
  return store.state(runId);
}

export function sanitizeHistory(body, { audit, config }) {
  const { jobs } = audit.open();
  return sanitizeHistories({
    mode: body.mode ?? 'copy',
    tier: body.tier ?? 'fast',
    home: audit.home,
    dataDir: config.auditDb ? path.dirname(config.auditDb) : null,
    countries: config.countries,
    lane: jobs.lane,
  });
}
