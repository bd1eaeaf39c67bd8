// Writes the Word document of the files round trip to argv[2] and its text, as the service reads
// it into Markdown, to argv[3]: what the restored copy must be.
import { writeFileSync } from "node:fs";
import { docx, para, table } from "../../../../packages/server/test/documents-fixtures.js";
import { docxToMarkdown } from "../../../../packages/server/src/documents/docx.js";

const bytes = docx(
  para("Service agreement", "Heading1") +
    para("Contact: ana.garcia@example.com or 612 345 678.") +
    table([
      ["Field", "Value"],
      ["IBAN", "ES91 2100 0418 4502 0005 1332"],
      ["NIF", "12345678Z"],
    ]) +
    para("Payment within 30 days."),
);
writeFileSync(process.argv[2], bytes);
writeFileSync(process.argv[3], (await docxToMarkdown(bytes)).text);
