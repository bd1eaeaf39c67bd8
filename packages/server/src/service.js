// @ts-check
import { randomBytes } from 'node:crypto';
import { createServer } from 'node:http';
import path from 'node:path';
import { clearRedactionLeftovers } from './audit/leftovers.js';
import { logText } from './errors.js';
import { documentLane } from './documents/lane.js';
import { createRequestHandler } from './http/app.js';
import { collectWhenQuiet } from './memory/idle-gc.js';
import { NUMBERS_FILE, TokenNumbers } from './mappings/numbers.js';
import { handoverKey, readHandover } from './mappings/handover.js';
import { MappingRegistry } from './mappings/registry.js';
import { Vault } from './mappings/vault.js';

const PARENT_POLL_MS = 1000;
const EXPIRY_SWEEP_MS = 60 * 60 * 1000;
const WARM_AFTER_MS = 100;

// Starts the service from a configuration and a detection engine: loads the mapping store,
// listens on 127.0.0.1, announces its own token on standard output once it can serve, and
// ends with its parent. Returns the server (listening shortly after).
export function startService({ config, engine, stdout = process.stdout, log, exit = process.exit }) {
  if (config.port === null) {
    log(logText.badPort());
    exit(2);
    return null;
  }
  const appToken = randomBytes(32).toString('base64url');
  if (config.persistIncomplete) log(logText.persistIncomplete());
  const vault = config.persist ? new Vault(config.persist.path, config.persist.pass) : null;
  const numbers = new TokenNumbers(config.dataDir ? path.join(config.dataDir, NUMBERS_FILE) : null);
  numbers.load(log);
  const registry = new MappingRegistry({ vault, ttlMs: config.ttlMs, log, numbers });
  registry.load();
  if (config.handover) takeOver(registry, config.handover, log);
  // What the detector reads its words from is made before the first request, not during it.
  engine.prepare?.();
  if (config.ttlMs !== null) {
    setInterval(
      () => {
        const before = registry.mappings.size;
        registry.expire();
        // An idle process does not collect by itself: forgotten mappings of many values would
        // stay in memory until the next large request.
        if (registry.mappings.size < before) collectWhenQuiet();
      },
      Math.min(EXPIRY_SWEEP_MS, Math.max(config.ttlMs, 1000)),
    ).unref();
  }

  if (config.auditDb) clearRedactionLeftovers(path.dirname(config.auditDb), { log });

  const documents = documentLane({ ocr: { assetsDir: config.ocrAssetsDir, langs: config.ocrLangs }, log });
  const handle = createRequestHandler({
    config,
    registry,
    engine,
    documents,
    tokens: { app: appToken, bridge: config.bridgeToken, agent: config.agentToken },
    log,
  });
  const server = createServer({ keepAliveTimeout: 5000 }, handle);
  const listenFailed = (err) => {
    log(logText.listenFailed(config.port, err.code));
    exit(1);
  };
  server.once('error', listenFailed);
  server.listen(config.port, '127.0.0.1', () => {
    server.off('error', listenFailed);
    server.on('error', (/** @type {NodeJS.ErrnoException} */ err) => log(logText.serverError(err.code)));
    log(logText.listening(config.port, config.tier));
    if (config.requestedTier !== config.tier) log(logText.tierFallback(config.requestedTier));
    stdout.write(`OSKRA_TOKEN=${appToken}\n`);
    // What a first paste would wait for is prepared once the first request (the application's
    // /health) has its answer, or a moment after listening if none comes.
    let warm = () => {
      warm = () => {};
      engine.warm?.();
    };
    server.once('request', (req, res) => res.once('close', () => warm()));
    setTimeout(() => warm(), WARM_AFTER_MS).unref();
  });

  if (config.parentPid !== null) watchParent(config.parentPid, log, exit);
  return server;
}

// Before the service announces itself, so that no request meets it without them. A hand-over
// that cannot be read is said and the service starts without it.
function takeOver(registry, { path, key }, log) {
  const bytes = handoverKey(key);
  let mappings;
  try {
    if (!bytes) throw Object.assign(new Error('key'), { code: 'EINVAL' });
    mappings = readHandover(path, bytes);
  } catch (err) {
    log(logText.takeOverFailed(err.code));
    return;
  }
  registry.takeHandedOver(mappings);
  log(logText.tookOver(mappings.length));
}

// When the parent started us directly, its death also shows as a new parent process id, which
// stays right even if the old id is reused by an unrelated process later.
function watchParent(pid, log, exit) {
  const direct = process.ppid === pid;
  const timer = setInterval(() => {
    let gone = direct && process.ppid !== pid;
    if (!gone) {
      try {
        process.kill(pid, 0);
      } catch (err) {
        gone = err.code !== 'EPERM'; // EPERM: alive, just not ours to signal
      }
    }
    if (gone) {
      log(logText.parentGone(pid));
      exit(0);
    }
  }, PARENT_POLL_MS);
  timer.unref();
}
