// @ts-check
import { isAbsolute } from 'node:path';
import { errors, logText } from '../errors.js';
import { requiredString } from '../http/fields.js';
import { handoverKey, writeHandover } from '../mappings/handover.js';

// The application is about to restart this service with new settings: the mappings it holds in
// memory only are written, encrypted with the application's one-time key, for the next one to
// take over (see mappings/handover.js). Answers how many were written; none when a store
// carries them, and then no file is made.
export function handover(body, { registry, log }) {
  const path = requiredString(body, 'path');
  const key = handoverKey(requiredString(body, 'key'));
  if (!isAbsolute(path) || !key) throw errors.badHandover();
  const mappings = registry.handOver();
  if (mappings.length) {
    try {
      writeHandover(path, key, mappings);
    } catch (err) {
      registry.reopen();
      throw errors.handoverFailed(err.code);
    }
  }
  log(logText.handedOver(mappings.length));
  return { mappings: mappings.length };
}
