import assert from "node:assert/strict";
import { test } from "node:test";

import { deadExports, moduleFacts } from "./dead-exports.mjs";

test("an export is dead unless another module imports it, by name, whole or dynamically", () => {
  const sources = {
    "packages/server/src/a.js": "export const used = 1; export function unused() {} export { used as alias };",
    "packages/server/src/b.js": "export const whole = 1; export class Kept {}",
    "packages/server/src/c.js": "export const late = 1;",
    "packages/server/src/d.js": "export { fromA } from './e.js'; export * from './f.js';",
    "packages/server/src/e.js": "export const fromA = 1;",
    "packages/server/src/f.js": "export const anything = 1;",
    "packages/server/test/a.test.js":
      "import { used, alias } from '../src/a.js'; import * as b from '../src/b.js'; await import('../src/c.js'); import '../src/d.js';",
    // Outside the checked folders nothing is held to its use.
    "tools/x.mjs": "export const tool = 1;",
  };
  const modules = new Map(Object.entries(sources).map(([f, s]) => [f, moduleFacts(f, s)]));
  // A re-export passes its names on: what it names counts as imported from where it comes.
  assert.deepEqual(deadExports(modules), [{ file: "packages/server/src/a.js", name: "unused" }]);
});
