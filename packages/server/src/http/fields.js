// @ts-check
import { errors } from '../errors.js';
import { SharedText } from '../workers/shared-text.js';

// Field checks for request bodies. Null counts as absent for optional fields, as the
// application sends null for "none".

export function requiredString(body, name) {
  const value = body[name];
  if (value === undefined || value === null) throw errors.missingField(name);
  if (typeof value !== 'string') throw errors.wrongType(name, 'a string');
  return value;
}

export function optionalString(body, name) {
  const value = body[name];
  if (value === undefined || value === null) return null;
  if (typeof value !== 'string') throw errors.wrongType(name, 'a string');
  return value;
}

export function optionalBoolean(body, name) {
  const value = body[name];
  if (value === undefined || value === null) return false;
  if (typeof value !== 'boolean') throw errors.wrongType(name, 'a boolean');
  return value;
}

// A string, or a large text the body left in shared memory.
export function requiredText(body, name) {
  return body[name] instanceof SharedText ? body[name] : requiredString(body, name);
}
