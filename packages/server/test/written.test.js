// Documents as a word processor writes them (fixtures/written: LibreOffice 7.4 made the DOCX and
// RTF files from the .fodt beside them with `soffice --headless --convert-to docx|rtf`), through
// /mask-file: nothing planted in a header, footer, footnote, endnote, comment or table cell is
// readable in the Markdown, the shape of the document survives, and restoring gives back the
// Markdown the document reads as.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { readConfig } from '../src/config.js';
import { docxToMarkdown } from '../src/documents/docx.js';
import { rtfToText } from '../src/documents/rtf.js';
import { engine } from '../src/engine.js';
import { startService } from '../src/service.js';
import { call, freePort } from './helpers.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const fixture = (name) => readFileSync(path.join(here, 'fixtures', 'written', name));

const NOTES = {
  header: ['Marisol Etxeberria'],
  footer: ['+34 622 118 903', 'marisol.etxeberria@example.org'],
  footnote: ['Iker Zubizarreta', '+34 633 902 117'],
  endnote: ['Ainhoa Garmendia', '+34 644 557 210'],
  comment: ['Begoña Arrieta', 'begona.arrieta@example.org'],
  // Grouped with no-break hyphens, no-break spaces, and cut by a soft hyphen.
  'no-break hyphen': ['4111 1111 1111 1111'],
  'no-break space': ['ES91 2100 0418 4502 0005 1332'],
  'soft hyphen': ['jon.mugica@example.org'],
};
const NOTES_KEPT = [
  '# Informe trimestral',
  'Las cifras son provisionales hasta el cierre de la auditoría.[^1] El equipo revisó',
  '## Header\n\nAtelier Norte · ',
  '## Footer\n\nTel. ',
  '## Footnotes\n\n[^1]: Contacto: ',
  '## Endnotes\n\n[^2]: Revisado por ',
  '## Comments\n\nComment by ',
];

const TABLE = {
  'table cells': ['Leire Olaizola', 'leire.olaizola@example.org', '+34 655 201 884', 'Unai Berasategui'],
  'value on two lines of a cell': ['DE29 8563 3782 9343 4242 22'],
  'value in two paragraphs of a cell': ['GB29 NWBK 6016 1331 9268 19'],
};
const TABLE_KEPT = [
  '# Lista de contactos\n\nLos datos de contacto',
  /\| Nombre \| Correo \| Teléfono \| IBAN \|\n\| --- \| --- \| --- \| --- \|\n(?:\| ⟦PERSON_\d+⟧ \| ⟦EMAIL_\d+⟧ \| ⟦PHONE_\d+⟧ \| ⟦IBAN_\d+⟧ \|\n){2}/,
  '## Notas\n\nActualizado cada trimestre.',
];

const CASES = [
  ['notes.docx', NOTES, NOTES_KEPT, docxToMarkdown],
  ['notes.rtf', NOTES, NOTES_KEPT, rtfToText],
  ['table.docx', TABLE, TABLE_KEPT, docxToMarkdown],
  ['table.rtf', TABLE, TABLE_KEPT, rtfToText],
];

// Letters and digits only: a value is readable whatever blanks, hyphens, invisible characters or
// Markdown stand between its characters; a number also by its digits in one run.
const compact = (s) => s.replace(/[^\p{L}\p{N}@.]/gu, '').toLowerCase();
function readable(text, value) {
  if (compact(text).includes(compact(value))) return true;
  const digits = value.replace(/\D/g, '');
  return digits.length >= 7 && text.replace(/[^\d]/g, ' ').includes(digits);
}

let service;
let post;
before(async () => {
  const port = await freePort();
  let token = '';
  await new Promise((resolve) => {
    const config = readConfig({ OSKRA_PORT: String(port) });
    const stdout = {
      write: (s) => {
        token = s.trim().slice('OSKRA_TOKEN='.length);
        resolve();
      },
    };
    service = startService({ config, engine, stdout, log: () => {}, exit: () => {} });
  });
  post = (p, body) => call(port, { path: p, token, body, headers: { Connection: 'close' } });
});
after(() => service?.close());

describe('documents from a word processor', () => {
  for (const [name, planted, kept, read] of CASES) {
    test(name, async () => {
      const bytes = fixture(name);
      const reply = await post('/mask-file', { filename: name, dataBase64: bytes.toString('base64') });
      assert.equal(reply.status, 200, JSON.stringify(reply.body));
      const masked = reply.body.text;
      for (const [where, values] of Object.entries(planted))
        for (const value of values) assert.ok(!readable(masked, value), `${where}: ${value} readable in\n${masked}`);
      for (const piece of kept) {
        const there = typeof piece === 'string' ? masked.includes(piece) : piece.test(masked);
        assert.ok(there, `${piece} missing from\n${masked}`);
      }
      assert.ok(!/^\t/m.test(masked), 'a line starts with a tab');
      const back = await post('/unmask', { mappingId: reply.body.mappingId, text: masked });
      assert.equal(back.status, 200, JSON.stringify(back.body));
      const got = await read(new Uint8Array(bytes));
      assert.equal(back.body.text, typeof got === 'string' ? got : got.text);
    });
  }
});
