// @ts-check
// The timer that memory's quiet times run on: `after(ms, fn)` calls `fn` once `ms` have passed
// without keeping the process alive for it, and returns what cancels it. Tests put in their own
// and end a quiet time when they choose, rather than wait for one.
export const quietTimer = {
  after(ms, fn) {
    const timer = setTimeout(fn, ms);
    timer.unref();
    return () => clearTimeout(timer);
  },
};
