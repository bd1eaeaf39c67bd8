// Exports nothing imports: a name exported from a module of the pages, the masking service or the
// MCP server that no other JavaScript file of the repository (tests, benchmarks and tools
// included) imports is dead weight that reads as part of the module's interface. `make lint` fails
// on one: an export used only inside its own file loses its `export`, one used nowhere goes.
//
//   node tools/lint/dead-exports.mjs
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { parse } from "acorn";
import { simple } from "acorn-walk";

const repoRoot = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
// The modules whose exports are held to their use; everything tracked is searched for the use.
const CHECKED = /^(apps\/desktop\/src|packages\/server\/src|packages\/mcp\/src)\//;

// Every JavaScript module of the repository, by path from its root.
export function trackedModules(root = repoRoot) {
  return execFileSync("git", ["ls-files", "*.js", "*.mjs"], { cwd: root, encoding: "utf8" })
    .split("\n")
    .filter((f) => f && !f.includes("node_modules/"))
    .concat(["packages/mcp/oskra-mcp"]);
}

// What one module exports (by name) and imports ({from: resolved path, names, all}).
export function moduleFacts(file, source) {
  const ast = parse(source, { ecmaVersion: "latest", sourceType: "module", allowHashBang: true });
  const exports = [];
  const imports = [];
  const from = (spec) => (spec.startsWith(".") ? join(dirname(file), spec) : null);
  const declared = (d) => {
    if (!d) return;
    if (d.id) exports.push(d.id.name);
    else if (d.declarations) for (const v of d.declarations) if (v.id.type === "Identifier") exports.push(v.id.name);
  };
  for (const node of ast.body) {
    if (node.type === "ExportNamedDeclaration") {
      declared(node.declaration);
      if (node.source) imports.push({ from: from(node.source.value), names: node.specifiers.map((s) => s.local.name) });
      else for (const s of node.specifiers) exports.push(s.exported.name ?? s.exported.value);
    } else if (node.type === "ExportAllDeclaration") {
      imports.push({ from: from(node.source.value), all: true });
    } else if (node.type === "ImportDeclaration") {
      imports.push({
        from: from(node.source.value),
        names: node.specifiers.filter((s) => s.type === "ImportSpecifier").map((s) => s.imported.name),
        all: node.specifiers.some((s) => s.type === "ImportNamespaceSpecifier"),
      });
    }
  }
  // import("./x.js") with a literal path: the whole module counts as used.
  simple(ast, {
    ImportExpression(node) {
      if (node.source.type === "Literal" && typeof node.source.value === "string")
        imports.push({ from: from(node.source.value), all: true });
    },
  });
  return { exports, imports };
}

export function deadExports(modules) {
  const used = new Map();
  const wholly = new Set();
  for (const { imports } of modules.values())
    for (const i of imports) {
      if (!i.from) continue;
      const target = resolve("/", i.from);
      if (i.all) wholly.add(target);
      for (const n of i.names ?? []) {
        if (!used.has(target)) used.set(target, new Set());
        used.get(target).add(n);
      }
    }
  const dead = [];
  for (const [file, { exports }] of modules) {
    if (!CHECKED.test(file)) continue;
    const key = resolve("/", file);
    if (wholly.has(key)) continue;
    for (const name of exports) if (name !== "default" && !used.get(key)?.has(name)) dead.push({ file, name });
  }
  return dead;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const modules = new Map();
  for (const file of trackedModules()) {
    const source = readFileSync(join(repoRoot, file), "utf8");
    try {
      modules.set(file, moduleFacts(file, source));
    } catch (e) {
      // A script that is no module (a page's classic script, a CommonJS file) exports nothing.
      if (CHECKED.test(file)) {
        console.log(`${file}: cannot be read as a module: ${e.message}`);
        process.exitCode = 1;
      }
    }
  }
  const dead = deadExports(modules);
  for (const { file, name } of dead) console.log(`${file}: "${name}" is exported but imported nowhere`);
  if (dead.length) process.exitCode = 1;
  else if (!process.exitCode) console.log("dead-exports: every export is imported somewhere");
}
