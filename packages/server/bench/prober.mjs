// Another client of the service, in a process of its own: asks for /health and masks a 2 KB
// paste, one after the other, from "go" until "stop" (IPC messages from the benchmark), and
// answers "stop" with the times of each. Run apart, so that none of the benchmark's own work on
// a large request (its JSON, its socket) lands in these figures.
// Setup message: { port, token, pastes, policy }; answered "ready".
import { exchange, post } from './service.mjs';

let setup = null;
let running = null;

async function probe() {
  const { port, token, pastes, policy } = setup;
  const health = [];
  const paste = [];
  const timed = async (fn) => {
    const t0 = process.hrtime.bigint();
    await fn();
    return Number(process.hrtime.bigint() - t0) / 1e6;
  };
  for (let i = 0; running; i++) {
    health.push(await timed(() => exchange(port, null, 'GET', '/health')));
    if (running) paste.push(await timed(() => post(port, token, '/mask', { text: pastes[i % pastes.length], policy })));
  }
  return { health, paste };
}

let done = null;
process.on('message', (msg) => {
  if (msg === 'go') {
    running = true;
    done = probe();
  } else if (msg === 'stop') {
    running = false;
    done.then(
      (r) => process.send(r),
      (err) => process.send({ error: String(err) }),
    );
  } else {
    setup = msg;
    process.send('ready');
  }
});
