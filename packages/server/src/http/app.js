import { createAudit } from '../audit/index.js';
import { ServiceError, errors, logText } from '../errors.js';
import { atWork, collectWhenQuiet } from '../memory/idle-gc.js';
import { RIGHTS, createAuthenticator } from './auth.js';
import { readJsonBody } from './body.js';
import { hostAllowed } from './host.js';
import { sendJson } from './reply.js';
import { routes } from './routes.js';

const LARGE_BODY = 1024 * 1024;
const DRAIN_MS = 5000;

// The request handler: host check, route, method, token, rights, body, handler, in that order,
// each failure answered with one fixed JSON error from errors.js.
export function createRequestHandler({
  config,
  registry,
  engine,
  documents,
  tokens,
  log = () => {},
  audit = createAudit({ config, log }),
  drainMs = DRAIN_MS,
}) {
  const authenticate = createAuthenticator(tokens);
  const context = { config, registry, engine, audit, documents, log };

  async function handle(req, res) {
    const path = req.url.split('?', 1)[0];
    // Under way until its reply is out, which a large reply is well after the handler returns.
    res.once('close', atWork());
    // Buffers a large text lies in, held until nothing reads it any more.
    const held = [];
    try {
      await respond(req, res, path, held);
    } finally {
      for (const release of held) release();
    }
  }

  async function respond(req, res, path, held) {
    try {
      if (!hostAllowed(req.headers.host, config.port)) throw errors.hostNotAllowed();
      const route = routes.get(path);
      if (!route) throw errors.notFound();
      if (req.method !== route.method) throw errors.methodNotAllowed(route.method);
      let holder = null;
      if (route.right) {
        holder = authenticate(req.headers.authorization);
        if (!holder) throw errors.unauthorized();
        if (!RIGHTS[holder].has(route.right)) throw errors.forbidden();
      }
      const body = route.bodyLimit
        ? await readJsonBody(req, route.bodyLimit, { sharedTextFrom: route.sharedTextFrom, held })
        : null;
      sendJson(res, 200, await route.handler(body, holder ? { ...context, holder } : context));
      if (req.socket.bytesRead > LARGE_BODY) collectWhenQuiet();
    } catch (err) {
      const known = err instanceof ServiceError ? err : null;
      if (!known) log(logText.requestFailed(routes.has(path) ? path : '(unknown)', err?.name ?? 'Error'));
      const failure = known ?? errors.internal();
      const headers = { ...failure.headers };
      if (res.headersSent) {
        res.destroy();
        return;
      }
      if (req.complete) {
        sendJson(res, failure.status, { error: failure.message }, headers);
        return;
      }
      // A body we never read (or stopped reading): the answer goes out at once, and the
      // connection is closed once the rest of the body has been read and dropped, or after
      // DRAIN_MS. Closed while the body still arrives, the connection would be reset under a
      // client still sending, which might then see the reset and not the answer.
      headers.Connection = 'close';
      sendJson(res, failure.status, { error: failure.message }, headers, { endAfter: drain(req, drainMs) });
    }
  }

  return handle;
}

// Resolves once the rest of `req`'s body has arrived and been dropped, its connection has closed,
// or `ms` have passed.
function drain(req, ms) {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    const done = () => {
      clearTimeout(timer);
      resolve();
    };
    req.once('end', done);
    req.once('close', done);
    req.resume();
  });
}
