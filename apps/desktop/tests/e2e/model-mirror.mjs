// A loopback mirror of the model repositories and the registry's OCR packs, serving made
// models and made language packs, for the download test in the real program.
//   node model-mirror.mjs <scripts-dir> <work-dir>
// Writes pins.json for what it serves into <scripts-dir>, prints the folder of the made lite
// model and then its base address, and serves until it is ended.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { makeAll } from "../../../../packages/server/test/models/make.js";

const scripts = process.argv[2];
const work = process.argv[3];
makeAll(work);
const files = new Map();
const pins = JSON.parse(readFileSync(join(scripts, "pins.json"), "utf8"));
for (const repo of Object.keys(pins.models)) {
  const dir = join(work, repo.startsWith("Xenova/") ? "lite" : `models/${repo}`);
  for (const path of Object.keys(pins.models[repo].files)) {
    let body;
    try {
      body = readFileSync(join(dir, path));
    } catch {
      body = Buffer.from("{}");
    }
    files.set(`/${repo}/resolve/main/${path}`, body);
    pins.models[repo].files[path] = createHash("sha256").update(body).digest("hex");
  }
}
for (const lang of Object.keys(pins.ocr.packs)) {
  const pack = join(work, "packs", lang);
  mkdirSync(join(pack, "package/4.0.0_best_int"), { recursive: true });
  writeFileSync(join(pack, "package/4.0.0_best_int", `${lang}.traineddata.gz`), `made ${lang}`);
  execFileSync("tar", ["czf", `${pack}.tgz`, "-C", pack, "package"]);
  const tgz = readFileSync(`${pack}.tgz`);
  files.set(`/@tesseract.js-data/${lang}/-/${lang}-${pins.ocr.version}.tgz`, tgz);
  pins.ocr.packs[lang] = `sha512-${createHash("sha512").update(tgz).digest("base64")}`;
}
writeFileSync(join(scripts, "pins.json"), JSON.stringify(pins, null, 2));

const server = createServer((req, res) => {
  const body = files.get(req.url);
  if (!body) return res.writeHead(404).end();
  res.writeHead(200, { "Content-Length": body.length }).end(body);
});
server.listen(0, "127.0.0.1", () => console.log(`http://127.0.0.1:${server.address().port}`));
// The lite model the resource folder ships, for the caller to lay out.
console.log(join(work, "lite"));
