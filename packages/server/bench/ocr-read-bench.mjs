// How well scans are read: pages written by a word processor, printed to PDF and scanned (at 200
// and 300 dpi, turned by up to a degree or so, with the noise of a scanner), read the way
// /mask-file reads an image, and then detected as text read from an image.
//
//   node bench/ocr-read-bench.mjs [--data DIR] [--langs eng,spa] [--code DIR] [--pages N]
//                                 [--scans DIR] [--seed N]
//
// Per resolution: how many planted identifiers the recognizer read exactly (letters and digits
// as written, blanks aside), how many are left readable after masking (the value, or its digits,
// still in the masked text), and the time a page takes (median, one recognizer).
// --data: an OCR assets folder (lang/<code>.traineddata[.gz]); by default the language packs the
//   fetch script would install, taken from the packs under node_modules or --packs DIR.
// --code: the service folder whose reading and detection code is measured (another checkout,
//   to compare with an earlier version); by default this one.
// --scans: where the scans are kept between runs (made with LibreOffice, pdftoppm; the first run
//   makes them, which takes a minute).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const SEED = Number(opt('seed', 7));
const PAGES = Number(opt('pages', 8));
const LANGS = opt('langs', 'eng').split(',');
const CODE = path.resolve(opt('code', path.join(here, '..')));
const SCANS = path.resolve(opt('scans', path.join(tmpdir(), `oskra-ocr-scans-${SEED}-${PAGES}`)));
const DPIS = [200, 300];

// ---------------------------------------------------------------- planted values

function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const DNI_LETTERS = 'TRWAGMYFPDXBNJZSQVHLCKE';
const mod97 = (s) => [...s].reduce((r, c) => (r * 10 + Number(c)) % 97, 0);
const ibanDigits = (s) => [...s].map((c) => (c >= 'A' ? String(c.charCodeAt(0) - 55) : c)).join('');
const group4 = (s) => s.match(/.{1,4}/g).join(' ');

function makers(random) {
  const digits = (n) => Array.from({ length: n }, () => Math.floor(random() * 10)).join('');
  const pick = (list) => list[Math.floor(random() * list.length)];
  const iban = (cc, bban) => {
    const check = String(98 - mod97(ibanDigits(bban + cc + '00'))).padStart(2, '0');
    return group4(cc + check + bban);
  };
  const luhn = (body) => {
    let sum = 0;
    for (let i = 0; i < body.length; i++) {
      let v = Number(body[body.length - 1 - i]);
      if (i % 2 === 0) v = v * 2 > 9 ? v * 2 - 9 : v * 2;
      sum += v;
    }
    return body + ((10 - (sum % 10)) % 10);
  };
  const nhs = () => {
    for (;;) {
      const d = digits(9);
      const sum = [...d].reduce((s, c, i) => s + Number(c) * (10 - i), 0);
      const check = 11 - (sum % 11);
      if (check === 10) continue;
      const all = d + (check === 11 ? 0 : check);
      return `${all.slice(0, 3)} ${all.slice(3, 6)} ${all.slice(6)}`;
    }
  };
  return [
    [
      'NIF',
      () => {
        const n = String(10000000 + Math.floor(random() * 89999999));
        return n + DNI_LETTERS[Number(n) % 23];
      },
    ],
    [
      'NIE',
      () => {
        const k = Math.floor(random() * 3);
        const n = digits(7);
        return 'XYZ'[k] + n + DNI_LETTERS[Number(k + n) % 23];
      },
    ],
    ['IBAN', () => iban('ES', digits(20))],
    ['IBAN', () => iban('DE', digits(18))],
    ['IBAN', () => iban('GB', pick(['NWBK', 'LOYD', 'MIDL', 'BUKB']) + digits(14))],
    ['Tel.', () => `+34 ${pick(['6', '7'])}${digits(2)} ${digits(3)} ${digits(3)}`],
    ['Mobile', () => `+44 7${digits(3)} ${digits(6)}`],
    [
      'Karte',
      () => {
        const prefix = pick(['4', '51', '55']);
        return group4(luhn(prefix + digits(15 - prefix.length)));
      },
    ],
    ['NHS', nhs],
    [
      'E-mail',
      () =>
        `${pick(['ana', 'luis', 'marta', 'jonas', 'priya'])}.${pick(['garcia', 'okafor', 'weber', 'rossi'])}${digits(2)}@${pick(['example.com', 'correo.es', 'web-post.de'])}`,
    ],
  ];
}

const PROSE = [
  'Le escribimos en relación con el expediente abierto el mes pasado y con los datos que figuran más abajo.',
  'Please keep this letter with your records; the figures below were checked against the statement.',
  'Die Angaben wurden mit den Unterlagen verglichen und sind bis zum Abschluss der Prüfung vorläufig.',
  'Si alguno de los datos no fuera correcto, le rogamos que nos lo comunique a la mayor brevedad.',
];
const FONTS = ['Liberation Serif', 'Liberation Sans', 'DejaVu Sans', 'DejaVu Serif'];
const SIZES = ['10pt', '11pt', '12pt'];

const escape = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;');

function fodt(paragraphs, font, size) {
  const body = paragraphs.map((p) => `<text:p text:style-name="P">${escape(p)}</text:p>`).join('');
  return `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles><style:style style:name="P" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.12cm"/><style:text-properties style:font-name="${font}" fo:font-family="'${font}'" fo:font-size="${size}"/></style:style></office:automatic-styles>
<office:body><office:text>${body}</office:text></office:body></office:document>`;
}

// ---------------------------------------------------------------- scans

async function makeScans() {
  const { createCanvas, loadImage } = await import(
    pathToFileURL(path.join(here, '..', 'node_modules', '@napi-rs', 'canvas', 'index.js')).href
  );
  mkdirSync(SCANS, { recursive: true });
  const random = rng(SEED);
  const kinds = makers(random);
  const truth = [];
  for (let p = 0; p < PAGES; p++) {
    const values = [];
    const lines = [`Expediente ${p + 1}`];
    for (let k = 0; k < 16; k++) {
      if (k % 4 === 0) lines.push(PROSE[(p + k) % PROSE.length]);
      const [label, make] = kinds[(p * 5 + k) % kinds.length];
      const value = make();
      values.push(value);
      lines.push(k % 3 === 0 ? `${label}: ${value}` : `Referencia del cliente, ${label} ${value}, según lo acordado.`);
    }
    writeFileSync(path.join(SCANS, `page-${p}.fodt`), fodt(lines, FONTS[p % FONTS.length], SIZES[p % SIZES.length]));
    truth.push({ page: p, values });
  }
  execFileSync(
    'soffice',
    [
      `-env:UserInstallation=file://${SCANS}/profile`,
      '--headless',
      '--convert-to',
      'pdf',
      '--outdir',
      SCANS,
      ...truth.map((t) => path.join(SCANS, `page-${t.page}.fodt`)),
    ],
    { stdio: 'ignore' },
  );
  for (const t of truth) {
    for (const dpi of DPIS) {
      const base = path.join(SCANS, `render-${t.page}-${dpi}`);
      execFileSync('pdftoppm', [
        '-r',
        String(dpi),
        '-gray',
        '-png',
        '-singlefile',
        '-f',
        '1',
        '-l',
        '1',
        path.join(SCANS, `page-${t.page}.pdf`),
        base,
      ]);
      const image = await loadImage(readFileSync(`${base}.png`));
      // Turned a little, as paper lies in a scanner, with the grain and specks of one.
      const angle = ((random() * 2 - 1) * 1.2 * Math.PI) / 180;
      const canvas = createCanvas(image.width, image.height);
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = '#fff';
      ctx.fillRect(0, 0, image.width, image.height);
      ctx.translate(image.width / 2, image.height / 2);
      ctx.rotate(angle);
      ctx.drawImage(image, -image.width / 2, -image.height / 2);
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      const data = ctx.getImageData(0, 0, image.width, image.height);
      const px = data.data;
      for (let i = 0; i < px.length; i += 4) {
        // Paper a little grey and uneven, ink a little light, grain over both.
        let v = px[i] * 0.82 + 30 + (random() + random() + random() - 1.5) * 28;
        if (random() < 0.0015) v = random() < 0.5 ? 40 : 255;
        v = Math.max(0, Math.min(255, v));
        px[i] = px[i + 1] = px[i + 2] = v;
      }
      ctx.putImageData(data, 0, 0);
      const out = dpi === 200 ? await canvas.encode('jpeg', 80) : await canvas.encode('png');
      writeFileSync(path.join(SCANS, `scan-${t.page}-${dpi}.${dpi === 200 ? 'jpg' : 'png'}`), out);
    }
  }
  writeFileSync(path.join(SCANS, 'truth.json'), JSON.stringify(truth));
}

// ---------------------------------------------------------------- reading

function defaultData() {
  const dir = path.join(tmpdir(), `oskra-ocr-data-${process.pid}`);
  mkdirSync(path.join(dir, 'lang'), { recursive: true });
  const variant =
    JSON.parse(readFileSync(path.join(here, '..', 'scripts', 'pins.json'), 'utf8')).ocr.variant ?? '4.0.0_best_int';
  for (const lang of LANGS) {
    const from = path.join(
      opt('packs', path.join(here, '..', 'node_modules', '@tesseract.js-data')),
      lang,
      variant,
      `${lang}.traineddata.gz`,
    );
    writeFileSync(path.join(dir, 'lang', `${lang}.traineddata.gz`), readFileSync(from));
  }
  return dir;
}

const compact = (s) => s.replace(/[^0-9A-Za-z@.]/g, '').toUpperCase();
const digitsOf = (s) => s.replace(/\D/g, '');

// Still readable: the value as written, or its digits in one run of digits (a misread letter
// at the end leaves the rest readable all the same).
function readable(masked, value) {
  if (compact(masked).includes(compact(value))) return true;
  const d = digitsOf(value);
  if (d.length < 7) return false;
  return masked.split(/[^0-9 ]/).some((run) => digitsOf(run).includes(d));
}

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

async function main() {
  if (!existsSync(path.join(SCANS, 'truth.json'))) await makeScans();
  const truth = JSON.parse(readFileSync(path.join(SCANS, 'truth.json'), 'utf8'));
  const data = opt('data', null) ?? defaultData();
  const load = (rel) => import(pathToFileURL(path.join(CODE, 'src', rel)).href);
  const [{ Ocr }, { greyPage }, { detect }] = await Promise.all([
    load('documents/ocr.js'),
    load('documents/image.js'),
    load('detect/index.js'),
  ]);
  const ocr = new Ocr({ assetsDir: data, langs: LANGS, parallel: 1 });
  console.log(
    `code ${CODE}\ndata ${data} (${readdirSync(path.join(data, 'lang')).join(', ')})\nscans ${SCANS}: ${truth.length} pages a resolution`,
  );
  try {
    ocr.warm();
    for (const dpi of DPIS) {
      let planted = 0;
      let read = 0;
      let left = 0;
      const times = [];
      const misses = [];
      for (const t of truth) {
        const file = readdirSync(SCANS).find((f) => f.startsWith(`scan-${t.page}-${dpi}.`));
        const bytes = new Uint8Array(readFileSync(path.join(SCANS, file)));
        const t0 = performance.now();
        const { text } = await ocr.recognize(await greyPage(bytes), { ruled: true });
        times.push(performance.now() - t0);
        const spans = detect(text, { names: false, ocr: true });
        let masked = text;
        for (const s of [...spans].reverse()) masked = masked.slice(0, s.start) + '#' + masked.slice(s.end);
        for (const v of t.values) {
          planted++;
          if (compact(text).includes(compact(v))) read++;
          else {
            const head = compact(v).slice(0, 5);
            const line = text
              .split('\n')
              .find((l) => compact(l).includes(head) || compact(l).includes(compact(v).slice(-5)));
            misses.push(`${v} → ${line ?? '(not found)'}`);
          }
          if (readable(masked, v)) {
            left++;
            misses.push(`${v} left readable`);
          }
        }
      }
      console.log(
        `${dpi} dpi: read exactly ${read}/${planted} (${((100 * read) / planted).toFixed(1)}%), ` +
          `readable after masking ${left}, ${(median(times) / 1000).toFixed(2)} s a page`,
      );
      if (args.includes('--misses')) for (const m of misses) console.log(`  ${m}`);
    }
  } finally {
    await ocr.close();
  }
}

await main();
