// @ts-check
import { inPoolWorker } from './workers/pool.js';

// The worker pool starts its threads on this same file (the bundle is one file). They serve
// tasks and must not start a service of their own, nor even load its code: everything else is
// imported here, on the main thread only, so that a thread loads no more than its tasks need.
if (!inPoolWorker) {
  // Named for the user who checks what listens on this machine (the Protection panel shows
  // `lsof -i -P | grep -i oskra`): a process called plain "node" is not found by it.
  process.title = 'oskra-service';

  const [{ readConfig }, { engine }, { startService }, { startModelTier, withModels }] = await Promise.all([
    import('./config.js'),
    import('./engine.js'),
    import('./service.js'),
    import('./models/tier.js'),
  ]);

  // Lines on standard error reach the application's log: counts, codes and ids only.
  const log = (line) => process.stderr.write(`[oskra-service] ${line}\n`);

  // The application may stop reading our output (its reader ends on bad input); a write to a
  // closed pipe must not take the service down with it.
  process.stdout.on('error', () => {});
  process.stderr.on('error', () => {});

  // SIGTERM means "reconfigure or quit": leave at once. Every mapping change was saved before
  // its reply went out, so there is nothing left to write.
  process.on('SIGTERM', () => process.exit(0));
  process.on('SIGINT', () => process.exit(0));

  const config = readConfig();
  const models = await startModelTier(config, log);
  startService({
    config: { ...config, tier: models ? models.tier : 'regex' },
    engine: withModels(engine, models),
    log,
  });
}
