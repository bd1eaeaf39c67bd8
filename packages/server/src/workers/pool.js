// @ts-check
import { availableParallelism } from 'node:os';
import { setFlagsFromString } from 'node:v8';
import { Worker, isMainThread, workerData } from 'node:worker_threads';
import { sharedLexicon } from '../detect/names/lexicon.js';
import { errors, reviveServiceError } from '../errors.js';
import { serveTasks } from './serve.js';

// Threads for heavy work, so the HTTP loop never waits on it. Work is named by task (see
// tasks.js) and runs in whichever worker is free; a worker that dies is replaced for the next
// task, and idle workers are let go after a while so their memory goes back.
//
// This module is also every worker's entry point: a worker is started on the file this code
// lives in, a piece of dist/ once bundled (tasks are loaded from there on demand) and this
// file when run from source.
const ENTRY = new URL(import.meta.url);
const ROLE = 'oskra-pool-worker';

if (!isMainThread && workerData?.role === ROLE) serveTasks(workerData.taskModule);

// True in the threads this pool starts, so the bundle's entry can stay out of their way.
export const inPoolWorker = !isMainThread && workerData?.role === ROLE;

const IDLE_MS = 10_000;
const CANCEL_GRACE_MS = 500;

export class WorkerPool {
  #size;
  #idleMs;
  #graceMs;
  #taskModule;
  #limits;
  #threads = new Set();
  #idle = [];
  #queue = [];
  #nextId = 1;
  #closed = false;

  // `size`: most threads at once. `idleMs`: a thread without work for that long ends (Infinity
  // keeps it, with whatever it has loaded). `cancelGraceMs`: how long a cancelled task may take
  // to notice before its thread is stopped. `taskModule`: a module URL whose exports are the
  // tasks, instead of the built-in table (tests; it cannot be inside the bundle).
  // `resourceLimits`: as for a Worker, for each thread.
  constructor({
    size = defaultSize(),
    idleMs = IDLE_MS,
    cancelGraceMs = CANCEL_GRACE_MS,
    taskModule = null,
    resourceLimits = undefined,
  } = {}) {
    if (!Number.isInteger(size) || size < 1) throw new RangeError('pool size must be a positive integer');
    this.#size = size;
    this.#idleMs = idleMs;
    this.#graceMs = cancelGraceMs;
    this.#taskModule = taskModule ? String(taskModule) : null;
    this.#limits = resourceLimits;
  }

  get size() {
    return this.#size;
  }

  // Threads running now, busy or idle.
  get threads() {
    return this.#threads.size;
  }

  // Tasks that would start at once now: none while tasks wait, else the threads not busy.
  get free() {
    if (this.#queue.length) return 0;
    return this.#size - (this.#threads.size - this.#idle.length);
  }

  // Runs `task` with `payload` (copied, except what `transfer` lists, which moves) and resolves
  // with its result. `signal` cancels it: a queued task is dropped, a running one is told (its
  // `cancelled()` turns true and its own signal aborts) and its thread is stopped if it has not
  // ended within the grace time. `onProgress` receives what the task reports along the way.
  run(task, payload, { transfer = [], signal = null, onProgress = null } = {}) {
    if (this.#closed) return Promise.reject(new Error('worker pool is closed'));
    if (signal?.aborted) return Promise.reject(abortReason(signal));
    return new Promise((resolve, reject) => {
      const job = {
        id: this.#nextId++,
        task,
        payload,
        transfer,
        onProgress,
        flag: new Int32Array(new SharedArrayBuffer(4)),
        thread: null,
        settle: null,
      };
      const detach = () => signal?.removeEventListener('abort', onAbort);
      const onAbort = () => this.#cancel(job, abortReason(signal));
      signal?.addEventListener('abort', onAbort, { once: true });
      job.settle = (err, value) => {
        detach();
        if (err) reject(err);
        else resolve(value);
      };
      this.#queue.push(job);
      this.#pump();
    });
  }

  // A share of the pool with its own limits: at most `running` of its tasks at once, at most
  // `waiting` more in line; beyond that `run` refuses at once with a 503 (busy). With `spare`,
  // up to that many run while the pool has threads that no other task is waiting for.
  lane({ running, spare = running, waiting = 0 }) {
    return new Lane(this, running, Math.max(running, spare), waiting);
  }

  // Starts threads ahead of work that is about to come (a large body still arriving).
  warm(count = this.#size) {
    while (!this.#closed && this.#threads.size < Math.min(count, this.#size)) this.#idleThread(this.#spawn());
  }

  // Ends every thread; queued and running tasks fail.
  async close() {
    this.#closed = true;
    const gone = new Error('worker pool is closed');
    for (const job of this.#queue.splice(0)) job.settle(gone);
    await Promise.all([...this.#threads].map((t) => t.worker.terminate()));
  }

  #pump() {
    while (this.#queue.length) {
      let thread = this.#idle.pop();
      if (!thread) {
        if (this.#threads.size >= this.#size) return;
        thread = this.#spawn();
      }
      this.#start(thread, this.#queue.shift());
    }
  }

  #spawn() {
    if (this.#limits?.maxYoungGenerationSizeMb) ownYoungGenerations();
    const worker = new Worker(ENTRY, {
      // The name rules' word lists, when this thread holds them: one copy for the process.
      workerData: { role: ROLE, taskModule: this.#taskModule, lexicon: sharedLexicon() },
      resourceLimits: this.#limits,
    });
    const thread = { worker, job: null, idleTimer: null, failure: null };
    worker.on('message', (msg) => this.#receive(thread, msg));
    worker.on('error', (err) => (thread.failure = err));
    // A message that cannot be read here (a value nested too deep to copy back) is lost to the
    // task that sent it, which then counts as finished on its side: without this its job would
    // wait for ever and hold the thread. The thread is stopped, so the job fails and another
    // thread takes the next task.
    worker.on('messageerror', (err) => {
      thread.failure ??= err;
      worker.terminate();
    });
    worker.on('exit', (code) => this.#exited(thread, code));
    this.#threads.add(thread);
    return thread;
  }

  #start(thread, job) {
    clearTimeout(thread.idleTimer);
    thread.job = job;
    job.thread = thread;
    thread.worker.ref();
    try {
      thread.worker.postMessage({ id: job.id, task: job.task, payload: job.payload, flag: job.flag }, job.transfer);
    } catch (err) {
      // The payload could not be copied (a function, a closed port): nothing ran.
      thread.job = null;
      job.settle(err);
      this.#idleThread(thread);
      this.#pump();
    }
  }

  #receive(thread, msg) {
    const job = thread.job;
    if (!job || msg.id !== job.id) return;
    if ('progress' in msg) {
      try {
        job.onProgress?.(msg.progress);
      } catch {
        // a failing progress listener must not lose the task's result
      }
      return;
    }
    clearTimeout(job.graceTimer);
    thread.job = null;
    if (job.cancelled) job.settle(job.cancelled);
    else if ('error' in msg) job.settle(fromPlain(msg.error));
    else job.settle(null, msg.value);
    this.#idleThread(thread);
    this.#pump();
  }

  #idleThread(thread) {
    if (this.#closed) return;
    thread.worker.unref();
    this.#idle.push(thread);
    if (Number.isFinite(this.#idleMs)) {
      thread.idleTimer = setTimeout(() => this.#retire(thread), this.#idleMs);
      thread.idleTimer.unref();
    }
  }

  // Out of the idle list first, so no task is handed to a thread that is on its way out.
  #retire(thread) {
    const at = this.#idle.indexOf(thread);
    if (at >= 0) this.#idle.splice(at, 1);
    thread.worker.terminate();
  }

  #exited(thread, code) {
    clearTimeout(thread.idleTimer);
    this.#threads.delete(thread);
    const at = this.#idle.indexOf(thread);
    if (at >= 0) this.#idle.splice(at, 1);
    const job = thread.job;
    if (job) {
      clearTimeout(job.graceTimer);
      thread.job = null;
      job.settle(job.cancelled ?? workerGone(thread.failure, code));
    }
    if (!this.#closed) this.#pump();
  }

  #cancel(job, reason) {
    if (job.cancelled) return;
    job.cancelled = reason;
    const queued = this.#queue.indexOf(job);
    if (queued >= 0) {
      this.#queue.splice(queued, 1);
      job.settle(reason);
      return;
    }
    const thread = job.thread;
    if (!thread || thread.job !== job) return; // already finished
    Atomics.store(job.flag, 0, 1);
    thread.worker.postMessage({ cancel: job.id });
    job.graceTimer = setTimeout(() => thread.worker.terminate(), this.#graceMs);
  }
}

class Lane {
  #pool;
  #running;
  #spare;
  #waiting;
  #active = 0;
  #line = [];

  constructor(pool, running, spare, waiting) {
    if (!Number.isInteger(running) || running < 1) throw new RangeError('a lane runs at least one task');
    this.#pool = pool;
    this.#running = running;
    this.#spare = spare;
    this.#waiting = waiting;
  }

  #room() {
    return this.#active < this.#running || (this.#active < this.#spare && this.#pool.free > 0);
  }

  run(task, payload, options = {}) {
    if (options.signal?.aborted) return Promise.reject(abortReason(options.signal));
    if (this.#room()) return this.#go(task, payload, options);
    if (this.#line.length >= this.#waiting) return Promise.reject(errors.busy());
    return new Promise((resolve, reject) => {
      const entry = { go: () => this.#go(task, payload, options).then(resolve, reject) };
      const { signal } = options;
      if (signal) {
        const onAbort = () => {
          const at = this.#line.indexOf(entry);
          if (at >= 0) {
            this.#line.splice(at, 1);
            reject(abortReason(signal));
          }
        };
        signal.addEventListener('abort', onAbort, { once: true });
        const go = entry.go;
        entry.go = () => {
          signal.removeEventListener('abort', onAbort);
          return go();
        };
      }
      this.#line.push(entry);
    });
  }

  #go(task, payload, options) {
    this.#active++;
    return this.#pool.run(task, payload, options).finally(() => {
      this.#active--;
      while (this.#line.length && this.#room()) this.#line.shift().go();
    });
  }
}

// Threads of the shared pool keep a small young generation: the work is mostly short-lived
// objects, and eight threads with the default one hold a hundred megabytes more for nothing.
// 2 MB (V8's least) rather than 4 takes about 2 MB off each working thread, and neither a 10 MiB
// text nor the documents' work measured slower for it.
const SHARED_LIMITS = { maxYoungGenerationSizeMb: 2 };

// Threads for a large text sent to be masked or restored: its body parsed, its values found
// and its reply written. Detection makes objects faster than anything else the service runs,
// and with the shared pool's least young generation a quarter of a thread's time went to
// collecting them: these threads keep 8 MB, which took about 15 % off a 10 MiB log's CPU time. They are
// a pool of their own, so that the audit's and the documents' threads keep their smaller heaps.
const TEXT_LIMITS = { maxYoungGenerationSizeMb: 8 };

let shared = null;
let text = null;

// The service's pool for heavy work, sized to the machine, started on first use.
export function sharedPool() {
  shared ??= new WorkerPool({ resourceLimits: SHARED_LIMITS });
  return shared;
}

// The pool for large texts sent as text (see TEXT_LIMITS), sized to the machine, started on
// first use.
export function textPool() {
  text ??= new WorkerPool({ resourceLimits: TEXT_LIMITS });
  return text;
}

// The service is started with a semi-space size for its HTTP thread (NODE_OPTIONS), and V8 lets
// that process-wide flag win over a thread's own young-generation limit: every pool thread would
// then keep twice the young generation it asks for. The HTTP thread's heap was sized from the
// flag when the process started and keeps it; cleared before the first thread starts, it leaves
// each thread the size it is given.
let youngGenerationsOwn = false;

function ownYoungGenerations() {
  if (youngGenerationsOwn) return;
  youngGenerationsOwn = true;
  setFlagsFromString('--max-semi-space-size=0');
}

function defaultSize() {
  return Math.max(1, availableParallelism());
}

function abortReason(signal) {
  return signal.reason ?? new DOMException('the task was cancelled', 'AbortError');
}

// Errors cross threads as plain records; a service error keeps its status and fixed text, any
// other error its name and message (never shown to a client: the HTTP layer answers 500).
function fromPlain(plain) {
  if (plain?.status) return reviveServiceError(plain);
  const err = /** @type {NodeJS.ErrnoException} */ (new Error(plain?.message ?? 'task failed'));
  err.name = plain?.name ?? 'Error';
  if (plain?.code) err.code = plain.code;
  return err;
}

function workerGone(failure, code) {
  const err = new Error(failure ? `worker failed: ${failure.message}` : `worker stopped (exit code ${code})`);
  err.name = 'WorkerStopped';
  return err;
}
