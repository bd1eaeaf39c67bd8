// @ts-check
import * as audit from '../handlers/audit.js';
import { handover } from '../handlers/handover.js';
import { health } from '../handlers/health.js';
import { burnFile, maskFile } from '../handlers/files.js';
import { LIMITS } from '../documents/limits.js';
import { mask, unmask } from '../handlers/text.js';
import { LARGE_TEXT } from '../masking/large.js';

const MB = 1024 * 1024;
const TEXT_BODY_LIMIT = 32 * MB;
const SMALL_BODY_LIMIT = 1 * MB;

// Every endpoint, its method, the right a token needs for it (null: no token needed), the body
// size it accepts and its handler. Nothing outside this table is served. `sharedTextFrom`: the
// handler takes a `text` this long as a SharedText.
const table = [
  { path: '/health', method: 'GET', right: null, handler: health },
  {
    path: '/mask',
    method: 'POST',
    right: 'text',
    bodyLimit: TEXT_BODY_LIMIT,
    sharedTextFrom: LARGE_TEXT,
    handler: mask,
  },
  {
    path: '/unmask',
    method: 'POST',
    right: 'text',
    bodyLimit: TEXT_BODY_LIMIT,
    sharedTextFrom: LARGE_TEXT,
    handler: unmask,
  },
  { path: '/handover', method: 'POST', right: 'service', bodyLimit: SMALL_BODY_LIMIT, handler: handover },
  { path: '/mask-file', method: 'POST', right: 'files', bodyLimit: LIMITS.bodyBytes, handler: maskFile },
  { path: '/burn-file', method: 'POST', right: 'files', bodyLimit: LIMITS.bodyBytes, handler: burnFile },
  { path: '/scan-history', method: 'POST', right: 'history', bodyLimit: SMALL_BODY_LIMIT, handler: audit.scanHistory },
  {
    path: '/sanitize-history',
    method: 'POST',
    right: 'history',
    bodyLimit: SMALL_BODY_LIMIT,
    handler: audit.sanitizeHistory,
  },
  ...Object.entries({
    latest: audit.auditLatest,
    rotate: audit.auditRotate,
    modules: audit.auditModules,
    start: audit.auditStart,
    jobs: audit.auditJobs,
    cancel: audit.auditCancel,
    runs: audit.auditRuns,
    run: audit.auditRun,
  }).map(([name, handler]) => ({
    path: `/audit-${name}`,
    method: 'POST',
    right: 'audit',
    bodyLimit: SMALL_BODY_LIMIT,
    handler,
  })),
];

export const routes = new Map(table.map((route) => [route.path, route]));
