import { test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ROOT, stale, withJsonVersion } from "./version.mjs";

test("every file that carries the version agrees with VERSION", () => {
  assert.deepEqual(
    stale().map((s) => s.file),
    [],
  );
});

test("only the project's own version members change, the layout stays", () => {
  const lock =
    '{\n  "name": "x",\n  "version": "1.0.0",\n  "packages": {\n    "": { "version": "1.0.0" },\n    "node_modules/a": {\n      "version": "1.0.0"\n    }\n  }\n}\n';
  assert.equal(
    withJsonVersion(lock, 2, "2.0.0"),
    lock.replace('"version": "1.0.0"', '"version": "2.0.0"').replace('"version": "1.0.0" }', '"version": "2.0.0" }'),
  );
});

test("a file left behind after VERSION changes is named", () => {
  const dir = mkdtempSync(join(tmpdir(), "oskra-version-"));
  try {
    for (const f of [
      "VERSION",
      "package.json",
      "package-lock.json",
      "apps/desktop/package.json",
      "apps/desktop/package-lock.json",
      "packages/server/package.json",
      "packages/server/package-lock.json",
      "packages/mcp/package.json",
      "packages/plugin/.claude-plugin/plugin.json",
      "packages/mcp/src/version.js",
    ])
      cpSync(join(ROOT, f), join(dir, f), { recursive: true });
    writeFileSync(join(dir, "VERSION"), "9.9.9\n");
    const files = stale(dir);
    assert.ok(files.some((s) => s.file === "packages/mcp/src/version.js"));
    const server = files.find((s) => s.file === "packages/server/package.json");
    assert.equal(JSON.parse(server.want).version, "9.9.9");
    assert.equal(JSON.parse(readFileSync(join(dir, "packages/server/package.json"), "utf8")).version !== "9.9.9", true);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
