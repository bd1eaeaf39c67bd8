// The documents of the end-to-end redaction run, and the proof that their redacted copies hold
// none of the values: not in a text layer, not in what OCR reads off the pixels, not in the
// metadata, not anywhere in the file's bytes.
//   node burn-check.mjs make <dir>             writes <dir>/deal.pdf and <dir>/shot.png
//   node burn-check.mjs check <dir> <ocr-dir>  reads <dir>/deal.redacted.pdf and
//                                              <dir>/shot.redacted.png with OCR data from <ocr-dir>
import { writeFileSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { crc32 } from "node:zlib";
import { openPdf, pageText, renderPage } from "../../../../packages/server/src/documents/pdf.js";
import { Ocr } from "../../../../packages/server/src/documents/ocr.js";
import { pngOf, textPdf } from "../../../../packages/server/test/documents-fixtures.js";

const { PDFDocument } = createRequire(new URL("../../../../packages/server/package.json", import.meta.url))("pdf-lib");

const NAME = "Marta Vidal Roca";
const EMAIL = "ana.garcia@example.com";
const IBAN = "ES91 2100 0418 4502 0005 1332";
// What must not be readable anywhere, down to the pieces OCR might split a value into.
const VALUES = [NAME, EMAIL, IBAN, "Marta", "Vidal", "ana.garcia", "example.com", "ES91", "0418", "4502"];
const LINES = [`Seller ${NAME} signed the contract`, `Contact ${EMAIL}`, `IBAN ${IBAN}`, "Payment within 30 days"];
// Read both before and after: proof that OCR saw the page at all.
const KEPT = /Payment within 30 days/;

// A PNG with a text chunk (metadata a redaction must not carry over).
function withText(png, keyword, text) {
  const data = Buffer.from(`${keyword}\0${text}`, "latin1");
  const chunk = Buffer.alloc(12 + data.length);
  chunk.writeUInt32BE(data.length, 0);
  chunk.write("tEXt", 4, "latin1");
  data.copy(chunk, 8);
  chunk.writeUInt32BE(crc32(chunk.subarray(4, 8 + data.length)), 8 + data.length);
  return Buffer.concat([png.subarray(0, 33), chunk, png.subarray(33)]);
}

async function make(dir) {
  const pdf = await textPdf([LINES], { size: 14, title: `${NAME} <${EMAIL}>` });
  writeFileSync(join(dir, "deal.pdf"), pdf);
  writeFileSync(
    join(dir, "shot.png"),
    withText(await pngOf(await textPdf([LINES], { size: 16 }), 200), "Author", NAME),
  );
}

async function check(dir, ocrDir) {
  const ocr = new Ocr({ assetsDir: ocrDir, langs: ["eng"] });
  const problems = [];
  const noValues = (what, text) => {
    for (const v of VALUES) if (text.includes(v)) problems.push(`${what} holds ${v}`);
  };
  try {
    const pdf = readFileSync(join(dir, "deal.redacted.pdf"));
    noValues("the redacted PDF's bytes", pdf.toString("latin1"));
    const meta = await PDFDocument.load(pdf, { updateMetadata: false });
    noValues(
      "the redacted PDF's metadata",
      [meta.getTitle(), meta.getAuthor(), meta.getSubject(), meta.getKeywords()].join(" "),
    );
    const doc = await openPdf(new Uint8Array(pdf));
    let seen = "";
    for (let n = 1; n <= doc.numPages; n++) {
      const page = await doc.getPage(n);
      const layer = (await pageText(page)).text;
      if (layer.trim()) problems.push(`page ${n} of the redacted PDF keeps a text layer`);
      noValues("the redacted PDF's text layer", layer);
      const { canvas } = await renderPage(page, 300);
      seen += `${(await ocr.recognize(await canvas.encode("png"))).text}\n`;
    }
    await doc.destroy();
    if (!KEPT.test(seen)) problems.push(`OCR could not read the redacted PDF at all: ${JSON.stringify(seen)}`);
    noValues("OCR of the redacted PDF", seen);

    const png = readFileSync(join(dir, "shot.redacted.png"));
    noValues("the redacted PNG's bytes", png.toString("latin1"));
    const read = (await ocr.recognize(png)).text;
    if (!KEPT.test(read)) problems.push(`OCR could not read the redacted PNG at all: ${JSON.stringify(read)}`);
    noValues("OCR of the redacted PNG", read);
  } finally {
    await ocr.close();
  }
  if (problems.length) {
    for (const p of problems) console.error(`burn check: ${p}`);
    process.exit(1);
  }
  console.log("burn check: no value readable in the redacted PDF and PNG (text layer, OCR, metadata, bytes)");
}

const [what, dir, ocrDir] = process.argv.slice(2);
if (what === "make") await make(dir);
else await check(dir, ocrDir);
