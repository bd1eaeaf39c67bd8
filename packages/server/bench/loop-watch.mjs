// Loaded into the service by the HTTP benchmark (node --import): how long the HTTP loop is held
// at a stretch, and how long the service itself takes over each request, asked for over the IPC
// channel the benchmark starts the service with. "start" begins watching the loop (answered
// "watching"); "stop" ends it and answers with the longest stretch in between. "time" begins
// recording requests (answered "timing"); "times" ends it and answers with their durations.
//
// Two loop figures: the wall-clock delay of a 1 ms timer (what a request waiting on the loop
// sees, a wait for a core included), and the loop thread's own CPU time between two turns of
// that timer (what the service's code holds the loop for, whatever else runs on the machine).
//
// A request's duration runs from its headers being read to its reply being handed to the
// kernel: what a client sees beyond that is the connection, the kernel and the client itself.
import { subscribe } from 'node:diagnostics_channel';
import { openSync, readSync } from 'node:fs';
import { monitorEventLoopDelay, performance } from 'node:perf_hooks';
import { isMainThread } from 'node:worker_threads';

if (isMainThread && process.send) {
  const delay = monitorEventLoopDelay({ resolution: 1 });
  // Nanoseconds this thread has run: the first field of its schedstat.
  const stat = openSync('/proc/thread-self/schedstat', 'r');
  const buf = Buffer.alloc(128);
  const ran = () => Number(buf.toString('latin1', 0, readSync(stat, buf, 0, buf.length, 0)).split(' ', 1)[0]);
  let tick = null;
  let last = 0;
  let longest = 0;

  let requests = null; // { path: [ms] } while recording
  const begun = new WeakMap();
  subscribe('http.server.request.start', ({ request, response }) => {
    if (requests) begun.set(response, { at: performance.now(), path: request.url });
  });
  subscribe('http.server.response.finish', ({ response }) => {
    const r = begun.get(response);
    if (r && requests) (requests[r.path] ??= []).push(performance.now() - r.at);
  });

  process.on('message', (msg) => {
    if (msg === 'start' && !tick) {
      delay.reset();
      delay.enable();
      last = ran();
      longest = 0;
      tick = setInterval(() => {
        const now = ran();
        longest = Math.max(longest, now - last);
        last = now;
      }, 1);
      process.send('watching');
    } else if (msg === 'stop' && tick) {
      clearInterval(tick);
      tick = null;
      delay.disable();
      process.send({ wallMs: delay.max / 1e6, cpuMs: longest / 1e6 });
    } else if (msg === 'time') {
      requests = {};
      process.send('timing');
    } else if (msg === 'times') {
      process.send(requests ?? {});
      requests = null;
    }
  });
  process.channel.unref();
}
