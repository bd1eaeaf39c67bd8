// @ts-check
import { parentPort } from 'node:worker_threads';
import { ServiceError } from '../errors.js';
import { collectWhenQuiet } from '../memory/idle-gc.js';
import { tasks as builtIn } from './tasks.js';
import { Transferring } from './transfer.js';

// The worker's side: runs each task it is sent and answers with its result or a plain record of
// its error. A task gets `(payload, { signal, cancelled, progress })`: `cancelled()` can be
// polled inside a long synchronous loop, `signal` suits asynchronous work, `progress(value)`
// reaches the caller's `onProgress`.
export function serveTasks(taskModule) {
  const table = taskModule ? import(taskModule).then((m) => m.tasks) : Promise.resolve(builtIn);
  const running = new Map();

  parentPort.on('message', (msg) => {
    if ('cancel' in msg) running.get(msg.cancel)?.abort();
    else run(msg);
  });

  async function run({ id, task, payload, flag }) {
    const controller = new AbortController();
    running.set(id, controller);
    const context = {
      signal: controller.signal,
      cancelled: () => Atomics.load(/** @type {Int32Array} */ (flag), 0) === 1,
      progress: (value) => parentPort.postMessage({ id, progress: value }),
    };
    try {
      const known = await table;
      const load = Object.hasOwn(known, task) ? known[task] : null;
      if (typeof load !== 'function') throw new Error(`no such task: ${task}`);
      const fn = await load();
      const result = await fn(payload, context);
      if (result instanceof Transferring) parentPort.postMessage({ id, value: result.value }, result.list);
      else parentPort.postMessage({ id, value: result });
    } catch (err) {
      parentPort.postMessage({ id, error: toPlain(err) });
    } finally {
      running.delete(id);
      // A thread that read a large piece holds a heap grown to match until it ends, seconds
      // later, or until its next task; collected once it has been quiet a moment, it gives that
      // memory back while it stays warm.
      collectWhenQuiet();
    }
  }
}

function toPlain(err) {
  if (err instanceof ServiceError) return { status: err.status, message: err.message, headers: err.headers ?? null };
  if (err instanceof Error) {
    const code = /** @type {NodeJS.ErrnoException} */ (err).code;
    return { name: err.name, message: err.message, code: typeof code === 'string' ? code : null };
  }
  return { name: 'Error', message: String(err) };
}
