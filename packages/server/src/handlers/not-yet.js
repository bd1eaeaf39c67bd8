import { errors } from '../errors.js';

// File, history and audit work arrives in later versions; until then their routes exist, check
// their rights, and say plainly that they are not available.
export function notYet() {
  throw errors.notImplemented();
}
