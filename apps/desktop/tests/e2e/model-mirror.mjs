// The loopback stand-in of the model host for the application's end-to-end run: the made models
// behind the host's protocol (a commit, published digests, files from that commit) and made OCR
// packs (eng holds the real trained data the service's tests use, so OCR reads). The source-file
// model's weights are served with bytes that differ from their published digest; SIGUSR2 serves
// the right ones, SIGUSR1 the wrong ones again.
//   node model-mirror.mjs <scripts-dir> <work-dir>
// Pins the OCR packs it serves in <scripts-dir>/pins.json (the models keep no pin: their digests
// come from the stand-in), prints the folder of the made lite model and then its base address,
// and serves until it is ended.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { startModelHost } from "../../../../packages/server/test/model-host.js";
import { makeAll } from "../../../../packages/server/test/models/make.js";

const [scripts, work] = process.argv.slice(2);
makeAll(work);
const pins = JSON.parse(readFileSync(join(scripts, "pins.json"), "utf8"));
const read = (dir, paths) => Object.fromEntries(paths.map((p) => [p, readFileSync(join(work, dir, p))]));
const repos = {};
for (const repo of ["onnx-community/gliner_multi_pii-v1", "openai/privacy-filter"]) {
  repos[repo] = read(`models/${repo}`, Object.keys(pins.models[repo].files));
}

const packs = {};
const engData = createRequire(new URL("../../../../packages/server/package.json", import.meta.url)).resolve(
  "@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz",
);
for (const lang of Object.keys(pins.ocr.packs)) {
  const pack = join(work, "packs", lang);
  const data = join(pack, "package/4.0.0_best_int", `${lang}.traineddata.gz`);
  mkdirSync(join(pack, "package/4.0.0_best_int"), { recursive: true });
  if (lang === "eng") copyFileSync(engData, data);
  else writeFileSync(data, `made ${lang}`);
  execFileSync("tar", ["czf", `${pack}.tgz`, "-C", pack, "package"]);
  const tgz = readFileSync(`${pack}.tgz`);
  packs[`/@tesseract.js-data/${lang}/-/${lang}-${pins.ocr.version}.tgz`] = tgz;
  pins.ocr.packs[lang] = `sha512-${createHash("sha512").update(tgz).digest("base64")}`;
}
writeFileSync(join(scripts, "pins.json"), JSON.stringify(pins, null, 2));

const host = await startModelHost({ repos, packs });
const PF = "openai/privacy-filter";
const WEIGHTS = "onnx/model_quantized.onnx_data";
const good = repos[PF][WEIGHTS];
const tampered = Buffer.from(good);
tampered[tampered.length >> 1] ^= 0xff;
host.serve(PF, WEIGHTS, tampered);
process.on("SIGUSR1", () => host.serve(PF, WEIGHTS, tampered));
process.on("SIGUSR2", () => host.serve(PF, WEIGHTS, good));
process.on("SIGTERM", () => host.close().then(() => process.exit(0)));
// The lite model the resource folder ships, for the caller to lay out.
console.log(join(work, "lite"));
console.log(host.base);
