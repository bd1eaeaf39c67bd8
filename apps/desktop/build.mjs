// Builds the pages into dist/: two script bundles with source maps, the two
// HTML documents, the stylesheet and the bundled web font with its licence.
import { build } from "esbuild";
import { copyFile, mkdir, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.dirname(fileURLToPath(import.meta.url));
const src = path.join(root, "src");
const dist = path.join(root, "dist");
const require = createRequire(import.meta.url);
const fontDir = path.dirname(require.resolve("@fontsource-variable/jetbrains-mono/package.json"));

await rm(dist, { recursive: true, force: true });
await mkdir(path.join(dist, "fonts"), { recursive: true });

await build({
  entryPoints: { main: path.join(src, "main/index.js"), about: path.join(src, "about/index.js") },
  outdir: dist,
  bundle: true,
  format: "iife",
  target: ["es2022"],
  sourcemap: true,
  minify: true,
  legalComments: "none",
  logLevel: "warning",
});

const copies = [
  [path.join(src, "index.html"), "index.html"],
  [path.join(src, "about.html"), "about.html"],
  [path.join(src, "styles.css"), "styles.css"],
  [path.join(fontDir, "files/jetbrains-mono-latin-wght-normal.woff2"), "fonts/jetbrains-mono-latin-wght-normal.woff2"],
  [
    path.join(fontDir, "files/jetbrains-mono-latin-ext-wght-normal.woff2"),
    "fonts/jetbrains-mono-latin-ext-wght-normal.woff2",
  ],
  [path.join(fontDir, "LICENSE"), "fonts/OFL.txt"],
];
for (const [from, to] of copies) await copyFile(from, path.join(dist, to));
