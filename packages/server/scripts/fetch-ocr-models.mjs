// Installs the OCR assets into $OSKRA_OCR_OUT_DIR: worker.min.js from the OCR engine the service
// depends on, and for each code of $OSKRA_OCR_LANGS (all known ones when unset) its trained data
// from the @tesseract.js-data/<lang> package of the npm registry, whose tarball is checked
// against the integrity pinned in pins.json (the registry's own, copied when the packs were
// pinned). $OSKRA_OCR_LANGS_ONLY=1 installs the packs only. $OSKRA_OCR_BASE_URL points at a
// mirror of the registry. Failures end as the model scripts' do (fetch-lib.mjs).
import { mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { gunzipSync } from 'node:zlib';
import { FetchError, baseUrl, download, integrity, main, pins, requiredDir } from './fetch-lib.mjs';

// The trained data that balances speed and accuracy, as the OCR engine loads by default. The
// packs' other variant (4.0.0) adds the legacy engine's data to the same recognizer: on scans of
// identifiers (bench/ocr-read-bench.mjs) it reads no more of them right, with both engines
// together it takes two to three times as long a page, and its download is four times larger.
const VARIANT = '4.0.0_best_int';
const TAR_LIMIT = 256 * 1024 * 1024;

function chosenLangs(known) {
  const raw = process.env.OSKRA_OCR_LANGS;
  const list = raw
    ? raw
        .split(',')
        .map((l) => l.trim())
        .filter(Boolean)
    : known;
  for (const lang of list) if (!known.includes(lang)) throw new FetchError(`unknown OCR language: ${lang}`);
  return [...new Set(list)];
}

// One regular file out of a gzip-compressed tar archive, or null.
export function fileFromTarball(gz, want) {
  let tar;
  try {
    tar = gunzipSync(gz, { maxOutputLength: TAR_LIMIT });
  } catch (err) {
    throw new FetchError(`the package archive cannot be read (${err.code ?? err.message})`);
  }
  const text = (at, len) => {
    const raw = tar.subarray(at, at + len);
    const end = raw.indexOf(0);
    return raw.subarray(0, end < 0 ? len : end).toString('utf8');
  };
  for (let at = 0; at + 512 <= tar.length;) {
    if (tar[at] === 0) break;
    const size = parseInt(text(at + 124, 12).trim() || '0', 8);
    if (!Number.isFinite(size) || size < 0) break;
    const prefix = text(at + 345, 155);
    const name = prefix ? `${prefix}/${text(at, 100)}` : text(at, 100);
    const type = tar[at + 156];
    if (name === want && (type === 0x30 || type === 0)) return tar.subarray(at + 512, at + 512 + size);
    at += 512 + Math.ceil(size / 512) * 512;
  }
  return null;
}

function writeAtomically(dest, data) {
  const part = `${dest}.part`;
  try {
    writeFileSync(part, data);
    renameSync(part, dest);
  } catch (err) {
    rmSync(part, { force: true });
    if (err.code === 'ENOSPC' || err.code === 'EDQUOT') throw new FetchError('disk full', `cannot write ${part}`);
    throw new FetchError(`cannot write ${dest} (${err.code ?? err.message})`);
  }
}

async function installWorker(outDir) {
  let source;
  try {
    source = createRequire(import.meta.url).resolve('tesseract.js/dist/worker.min.js');
  } catch {
    throw new FetchError('the OCR engine (tesseract.js) is not installed beside the service');
  }
  writeAtomically(`${outDir}/worker.min.js`, readFileSync(source));
  console.log('worker.min.js: 100%');
}

async function installPack(lang, pin, version, langDir) {
  const registry = baseUrl('OSKRA_OCR_BASE_URL', 'https://registry.npmjs.org');
  const tarball = `${langDir}/.${lang}-${version}.tgz`;
  await download({
    url: `${registry}/@tesseract.js-data/${lang}/-/${lang}-${version}.tgz`,
    dest: tarball,
    digest: integrity(pin),
    label: `${lang} language pack`,
    what: `@tesseract.js-data/${lang} ${version}`,
    host: 'the package registry',
  });
  const data = fileFromTarball(readFileSync(tarball), `package/${VARIANT}/${lang}.traineddata.gz`);
  if (!data) throw new FetchError(`${lang} language pack: the package holds no ${VARIANT}/${lang}.traineddata.gz`);
  writeAtomically(`${langDir}/${lang}.traineddata.gz`, data);
  rmSync(tarball, { force: true });
}

main(async () => {
  const outDir = requiredDir('OSKRA_OCR_OUT_DIR');
  const { version, packs } = pins().ocr;
  const langs = chosenLangs(Object.keys(packs));
  const langDir = `${outDir}/lang`;
  mkdirSync(langDir, { recursive: true });
  if (process.env.OSKRA_OCR_LANGS_ONLY !== '1') await installWorker(outDir);
  for (const lang of langs) await installPack(lang, packs[lang], version, langDir);
});
