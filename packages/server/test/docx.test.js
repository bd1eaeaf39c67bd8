// The Word reader on a document written as word processors write them, values that formatting
// cuts in two, and the bounds that keep a hostile table or document from costing without end.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { detect } from '../src/detect/index.js';
import { docxToMarkdown } from '../src/documents/docx.js';
import { LIMITS } from '../src/documents/limits.js';
import { marksAroundValues, withoutMarks } from '../src/documents/marks.js';
import { shareText } from '../src/workers/shared-text.js';
import { tableToMarkdown } from '../src/documents/table.js';
import {
  docx,
  footnoteMark,
  proofed,
  wordDocx,
  wordField,
  wordLink,
  wordPara,
  wordRun,
  wordTable,
  zip,
} from './documents-fixtures.js';

const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';

const read = async (bytes) => docxToMarkdown(new Uint8Array(bytes));

// A text box as Word writes it: the drawing for new readers, the same text again for old ones.
const textBox = (text) =>
  '<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wps:txbx><w:txbxContent>' +
  wordPara(wordRun(text)) +
  '</w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict><v:textbox><w:txbxContent>' +
  wordPara(wordRun(text)) +
  '</w:txbxContent></v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r>';

describe('the Word reader', () => {
  test('a document as Word writes it reads as the Markdown of what it shows', async () => {
    const body =
      wordPara(wordRun('Tenancy ') + proofed('agreemnt'), { style: 'Titre1' }) +
      wordPara(
        wordRun('Between the ') +
          wordRun('land', { b: true }) +
          proofed('lord', { b: true }) +
          wordRun(' and the ten') +
          wordRun('ant') +
          wordRun(', see') +
          footnoteMark(1) +
          wordRun('.'),
      ) +
      wordPara(
        wordRun('Deposit ') +
          '<w:del w:id="9" w:author="A"><w:r><w:delText>five</w:delText></w:r></w:del>' +
          `<w:ins w:id="10" w:author="A">${wordRun('six')}</w:ins>` +
          '<w:r><w:rPr><w:rPrChange w:id="11" w:author="A"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr><w:t xml:space="preserve"> hundred</w:t></w:r>',
      ) +
      wordPara(wordRun('Keys'), { style: 'ListParagraph', list: [1, 0] }) +
      wordPara(wordRun('Front door'), { style: 'ListParagraph', list: [1, 1] }) +
      wordPara(wordRun('Meters'), { style: 'ListParagraph', list: [1, 0] }) +
      wordPara(wordRun('Pay rent'), { list: [2, 0] }) +
      wordPara('') +
      wordPara(wordRun('Pay bills'), { list: [2, 0] }) +
      wordTable([
        ['Field', 'Value'],
        ['Email', 'a|b'],
      ]) +
      wordPara(
        wordRun('Write to ') +
          wordLink('rId20', 'our office') +
          wordRun(' or read ') +
          wordField('HYPERLINK "https://example.org/terms"', 'the terms') +
          wordRun(', page ') +
          wordField('PAGE', '3') +
          wordRun('.'),
      ) +
      wordPara(wordRun('Note') + textBox('Boxed'), { style: 'Heading2' });
    const bytes = wordDocx(body, { links: { rId20: 'https://example.org/contact' }, footnotes: { 1: 'Footnote' } });
    const { text } = await read(bytes);
    assert.equal(
      text,
      [
        '# Tenancy agreemnt',
        '',
        'Between the **landlord** and the tenant, see[^1].',
        '',
        'Deposit six hundred',
        '',
        '- Keys',
        '   - Front door',
        '- Meters',
        '',
        '1. Pay rent',
        '2. Pay bills',
        '',
        '| Field | Value |',
        '| --- | --- |',
        '| Email | a\\|b |',
        '',
        'Write to [our office](https://example.org/contact) or read [the terms](https://example.org/terms), page 3.',
        '',
        '## Note',
        '',
        'Boxed',
        '',
        '## Footnotes',
        '',
        '[^1]: Footnote',
        '',
      ].join('\n'),
    );
  });

  test('a document type declaration (entity expansion, external entities) or endless nesting is refused', async () => {
    await assert.rejects(read(docx('<w:sdt>'.repeat(5000) + '</w:sdt>'.repeat(5000))), (err) => err.status === 422);
    for (const doctype of [
      '<!DOCTYPE d [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>',
      '<!DOCTYPE d [<!ENTITY x SYSTEM "file:///etc/passwd">]>',
    ]) {
      const document = `<?xml version="1.0"?>${doctype}<w:document ${W}><w:body><w:p><w:r><w:t>&b;&x;</w:t></w:r></w:p></w:body></w:document>`;
      await assert.rejects(read(zip({ 'word/document.xml': document })), (err) => err.status === 422);
    }
  });
});

describe('values split by formatting', () => {
  // Each case: runs as [text, bold, italic], and the Markdown with the values found in braces.
  const cases = [
    [[['Hello '], ['World', true], ['!']], 'Hello **World**!'],
    [[['john.'], ['bold', true], ['@example.com']], '{john.bold@example.com}'],
    [[['GB82 WEST '], ['1234 5698', true], [' 765432']], '{GB82 WEST 1234 5698 765432}'],
    [[['call +34 '], ['612 345', false, true], [' 678 please']], 'call {+34 612 345 678} please'],
    [[['card 4111 '], ['1111 1111', true, true], [' 1111']], 'card {4111 1111 1111 1111}'],
    [[['Mail '], ['to ana', true], ['@example.com now']], 'Mail **to** {ana@example.com} now'],
    [[['ana@example.com', true, true]], '***{ana@example.com}***'],
  ];
  for (const [runs, expected] of cases) {
    test(expected, async () => {
      const body = `<w:p>${runs.map(([t, b, i]) => wordRun(t, { b, i })).join('')}</w:p>`;
      const { text, marks } = await read(docx(body));
      // A large document's texts come to the HTTP thread in shared memory.
      for (const sent of [(t) => t, shareText]) {
        let out = text;
        if (marks) {
          const plain = withoutMarks(text, marks);
          const placed = marksAroundValues(sent(text), sent(plain), marks, detect(plain));
          out = String(placed.text);
          for (const { start, end } of [...placed.found].reverse())
            out = `${out.slice(0, start)}{${out.slice(start, end)}}${out.slice(end)}`;
        }
        assert.equal(out, `${expected}\n`);
      }
    });
  }
});

describe('bounds on hostile tables and documents', () => {
  test('a long CSV is read; cells past the bound are refused before the table is built', () => {
    // Enough rows to overflow the stack when every row is spread into one call.
    const long = tableToMarkdown(Buffer.from('n\n' + '1\n'.repeat(150_000)));
    assert.equal(long.split('\n').length, 150_003);
    const saved = LIMITS.tableCells;
    LIMITS.tableCells = 1000;
    try {
      assert.throws(
        () => tableToMarkdown(Buffer.from(',,,'.repeat(200) + '\nx\nx\n')),
        (err) => err.status === 413 && /table of more than 1000 cells/.test(err.message),
      );
      assert.throws(
        () => tableToMarkdown(Buffer.from('x\n'.repeat(1001))),
        (err) => err.status === 413,
      );
      assert.equal(tableToMarkdown(Buffer.from('a,b\n'.repeat(500))).split('\n').length, 502);
    } finally {
      LIMITS.tableCells = saved;
    }
  });

  test('a docx of too many paragraphs, or a table too wide, is refused as it is read', async () => {
    const saved = { ...LIMITS };
    LIMITS.docxParagraphs = 100;
    LIMITS.tableCells = 1000;
    try {
      await assert.rejects(
        read(docx('<w:p/>'.repeat(101))),
        (err) => err.status === 413 && /more than 100 paragraphs/.test(err.message),
      );
      const spanned =
        '<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val="2000000000"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>';
      await assert.rejects(read(docx(spanned)), (err) => err.status === 413 && /table/.test(err.message));
      await assert.rejects(read(docx(`<w:tbl>${'<w:tr/>'.repeat(1001)}</w:tbl>`)), (err) => err.status === 413);
      assert.match((await read(docx('<w:p/>'.repeat(99) + `<w:p>${wordRun('ok')}</w:p>`))).text, /^ok\n$/);
    } finally {
      Object.assign(LIMITS, saved);
    }
  });
});
