// Loaded into the service by the HTTP benchmark (node --import): how long the HTTP loop is held
// at a stretch, asked for over the IPC channel the benchmark starts the service with. "start"
// begins watching (answered "watching"); "stop" ends it and answers with the longest stretch
// in between.
//
// Two figures: the wall-clock delay of a 1 ms timer (what a request waiting on the loop sees, a
// wait for a core included), and the loop thread's own CPU time between two turns of that timer
// (what the service's code holds the loop for, whatever else runs on the machine).
import { openSync, readSync } from 'node:fs';
import { monitorEventLoopDelay } from 'node:perf_hooks';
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
    }
  });
  process.channel.unref();
}
