import { test } from "node:test";
import assert from "node:assert/strict";
import { buildPolicy, PSEUDO_ID_TYPES, CONTEXT_TYPES, SECRET_TYPES } from "../../src/main/logic/policy.js";

function tally(policy) {
  const by = {};
  for (const [k, v] of Object.entries(policy)) if (k !== "default") by[v] = (by[v] ?? 0) + 1;
  return by;
}

test("lists hold the identifier, context and credential types without overlap", () => {
  assert.equal(PSEUDO_ID_TYPES.length, 29);
  assert.equal(CONTEXT_TYPES.length, 7);
  assert.equal(SECRET_TYPES.length, 4);
  const all = [...PSEUDO_ID_TYPES, ...CONTEXT_TYPES, ...SECRET_TYPES, "address", "person"];
  assert.equal(new Set(all).size, all.length);
});

test("surrogates off: tokens for everything but context", () => {
  const p = buildPolicy(false);
  assert.equal(Object.keys(p).length, 12);
  assert.equal(p.default, "REDACT");
  assert.deepEqual(tally(p), { REDACT: 4, KEEP: 7 });
  assert.equal(p.person, undefined);
  assert.equal(p.email, undefined);
});

test("surrogates on: identifiers, address and person become fakes, credentials stay tokens", () => {
  const p = buildPolicy(true);
  assert.equal(Object.keys(p).length, 43);
  assert.equal(p.default, "REDACT");
  assert.deepEqual(tally(p), { PSEUDO: 31, REDACT: 4, KEEP: 7 });
  assert.equal(p.person, "PSEUDO");
  assert.equal(p.address, "PSEUDO");
  assert.equal(p.api_key, "REDACT");
  assert.equal(p.date, "KEEP");
});

test("every call gives a fresh object", () => {
  const a = buildPolicy(false);
  a.default = "KEEP";
  assert.equal(buildPolicy(false).default, "REDACT");
});
