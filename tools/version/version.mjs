#!/usr/bin/env node
// The version is written once, in VERSION at the top of the repository. This writes it into every
// file that must carry it as a literal (package files, lockfiles, the plugin manifest, the MCP
// server); the native build reads VERSION itself. `--check` changes nothing and fails when a file
// disagrees, which the test command runs.
import { readFileSync, writeFileSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const ROOT = join(here, "..", "..");

// JSON files and how many "version" members, counted from the top of the file, are the project's
// own: a lockfile names it twice (the lockfile itself and its root package).
const JSON_FILES = [
  ["package.json", 1],
  ["package-lock.json", 2],
  ["apps/desktop/package.json", 1],
  ["apps/desktop/package-lock.json", 2],
  ["packages/server/package.json", 1],
  ["packages/server/package-lock.json", 2],
  ["packages/mcp/package.json", 1],
  ["packages/plugin/.claude-plugin/plugin.json", 1],
];
const MCP_VERSION_FILE = "packages/mcp/src/version.js";

export function readVersion(root = ROOT) {
  const version = readFileSync(join(root, "VERSION"), "utf8").trim();
  if (!/^\d+\.\d+\.\d+(-[0-9A-Za-z.-]+)?$/.test(version)) throw new Error(`VERSION holds "${version}", not a version`);
  return version;
}

// The JSON file's text with its first `count` "version" members set, the layout kept as it is.
export function withJsonVersion(text, count, version) {
  let seen = 0;
  return text.replace(/("version"\s*:\s*)"[^"]*"/g, (whole, key) => (seen++ < count ? `${key}"${version}"` : whole));
}

export function mcpVersionSource(version) {
  return `// Generated from VERSION by tools/version/version.mjs; change VERSION, then run \`make version\`.\nexport const VERSION = '${version}';\n`;
}

// Every file whose text differs from what it should be: [{ file, want }].
export function stale(root = ROOT) {
  const version = readVersion(root);
  const out = [];
  for (const [file, count] of JSON_FILES) {
    const text = readFileSync(join(root, file), "utf8");
    const want = withJsonVersion(text, count, version);
    if (want !== text) out.push({ file, want });
  }
  let current = null;
  try {
    current = readFileSync(join(root, MCP_VERSION_FILE), "utf8");
  } catch {}
  const want = mcpVersionSource(version);
  if (current !== want) out.push({ file: MCP_VERSION_FILE, want });
  return out;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const check = process.argv.includes("--check");
  const files = stale();
  for (const { file, want } of files) {
    if (check) console.error(`${file} does not carry the version in VERSION (${readVersion()}); run \`make version\``);
    else writeFileSync(join(ROOT, file), want);
  }
  if (!check) for (const { file } of files) console.log(`wrote ${file}`);
  process.exit(check && files.length ? 1 : 0);
}
