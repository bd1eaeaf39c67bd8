// @ts-check
import { withTransfer } from './transfer.js';

// Every task the worker pool can run, by name. Each entry loads its function on first use, so
// a worker only evaluates the code of the tasks it is actually given. Add a line here for new
// heavy work; the function receives (payload, { signal, cancelled, progress }).
export const tasks = {
  auditSanitize: () => import('../audit/sanitize-task.js').then((m) => m.sanitizeFile),
  auditScan: () => import('../audit/scan-task.js').then((m) => m.scanPiece),
  parseJson: () => import('../http/body.js').then((m) => m.parseJsonBytes),
  detectPieces: () => import('../detect/pieces.js').then((m) => moving(m.detectPieces, (r) => [r.spans.buffer])),
  renderPiece: () =>
    import('../masking/render.js').then((m) =>
      moving(m.renderPiece, (r) => [r.text.buffer, r.spans?.buffer].filter(Boolean)),
    ),
  readDocument: () => import('../documents/tasks.js').then((m) => m.readDocumentTask),
  locateText: () => import('../documents/tasks.js').then((m) => m.locateTextTask),
  paintDocument: () => import('../documents/tasks.js').then((m) => m.paintDocumentTask),
  modelsLoad: () => import('../models/tasks.js').then((m) => m.loadModels),
  modelsDetect: () => import('../models/tasks.js').then((m) => m.detectWithModels),
};

// Hands the result's buffers back without copying them.
function moving(fn, buffersOf) {
  return (payload) => {
    const result = fn(payload);
    return withTransfer(result, buffersOf(result));
  };
}
