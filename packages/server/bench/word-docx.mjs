// Word documents for the benchmarks, of about the size asked for, both prose drawn from a
// vocabulary (text a real document holds compresses about as much) with identifiers spread
// through it and a table now and then: `largeDocx`, the plain one (one run a paragraph), and
// `wordLikeDocx`, written the way word processors write one.
import {
  docx,
  footnoteMark,
  para,
  proofed,
  wordDocx,
  wordField,
  wordLink,
  wordPara,
  wordRun,
  table,
  wordTable,
} from '../test/documents-fixtures.js';

const WORDS = (
  'the of and to in for on with by from at as contract tenant landlord payment invoice account ' +
  'monthly annual report review budget office project client supplier service delivery schedule meeting ' +
  'agreement period notice clause section terms condition amount balance total due date signed copy ' +
  'department manager director team staff member policy insurance premium claim property address ' +
  'building floor room access keys inspection repair maintenance water electricity heating rent deposit ' +
  'refund transfer bank branch reference number order shipment warehouse stock price discount quarter ' +
  'revenue cost margin forecast plan strategy market customer product release version update support'
).split(' ');

const LINES = [
  'Contact Ana Garcia at ana.garcia@example.com or +34 612 345 678 about the lease.',
  'Payments go to IBAN ES91 2100 0418 4502 0005 1332 before the fifth of each month.',
  'The tenant, NIF 12345678Z, keeps the keys until the inspection is signed off.',
  'Meeting notes: budget review, hiring plan and the office move next spring.',
];

export function largeDocx(targetBytes) {
  let seed = 42;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const sentence = () => {
    const n = 8 + Math.floor(next() * 14);
    const words = Array.from({ length: n }, () => WORDS[Math.floor(next() * WORDS.length)]);
    return `${words.join(' ')}.`.replace(/^./, (c) => c.toUpperCase());
  };
  let body = para('Quarterly statement', 'Heading1');
  let bytes = docx(body);
  for (let block = 0; bytes.length < targetBytes; block++) {
    for (let i = 0; i < 200; i++) {
      let text = `${sentence()} ${sentence()} ${sentence()}`;
      if (i % 4 === 0) text += ` ${LINES[(block + i) % LINES.length]}`;
      body += para(text);
    }
    body += table([
      ['Field', 'Value'],
      ['Reference', `R-${block}-${Math.floor(next() * 1e6)}`],
      ['IBAN', 'ES91 2100 0418 4502 0005 1332'],
    ]);
    bytes = docx(body);
  }
  return bytes;
}

// Every sentence cut into several runs (revision ids, language tags, font properties on each),
// proofing marks and bookmarks between runs, bold and italic words, bulleted and numbered lists
// through the numbering part, styles, links through relationships, fields and footnote marks;
// some identifiers cut across runs as Word cuts them.

// Identifiers as runs: some whole, some cut where proofing or an edit cut them.
const VALUES = [
  () => wordRun('Contact Ana Garcia at ') + wordRun('ana.garcia') + wordRun('@example.com') + wordRun('.'),
  () => wordRun('Payments go to IBAN ') + wordRun('ES91 2100 0418 4502 0005 1332') + wordRun(' each month.'),
  () => wordRun('Call ') + wordRun('+34 612', { b: true }) + wordRun(' 345 678', { b: true }) + wordRun(' first.'),
  () => wordRun('The tenant, NIF ') + proofed('12345678Z') + wordRun(', keeps the keys.'),
];

export function wordLikeDocx(targetBytes, seed = 42) {
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const pick = (xs) => xs[Math.floor(next() * xs.length)];
  const sentence = () => {
    const n = 8 + Math.floor(next() * 14);
    const words = Array.from({ length: n }, () => pick(WORDS));
    words[0] = words[0][0].toUpperCase() + words[0].slice(1);
    let runs = '';
    for (let at = 0; at < n;) {
      const take = 2 + Math.floor(next() * 5);
      const piece = words.slice(at, at + take).join(' ') + (at + take >= n ? '. ' : ' ');
      const r = next();
      if (r < 0.08) runs += proofed(piece);
      else runs += wordRun(piece, { b: r < 0.12, i: r > 0.95 });
      at += take;
    }
    return runs;
  };
  const paragraph = (i) => {
    let runs = sentence() + sentence() + sentence();
    if (i % 4 === 0) runs += pick(VALUES)();
    if (i % 37 === 0) runs += wordRun(' See ') + wordLink('rIdLink', 'the portal') + footnoteMark(1);
    if (i % 53 === 0) runs += wordRun(' Page ') + wordField('PAGE', String(i));
    return runs;
  };

  let body = wordPara(wordRun('Quarterly statement'), { style: 'Titre1' });
  let bytes = null;
  for (let block = 0; !bytes || bytes.length < targetBytes; block++) {
    for (let i = 0; i < 200; i++) {
      if (i % 40 === 10) {
        for (let k = 0; k < 6; k++)
          body += wordPara(sentence(), { style: 'ListParagraph', list: [k % 3 ? 1 : 2, k % 2] });
      } else if (i % 50 === 0) body += wordPara(wordRun(`Section ${block}.${i}`), { style: 'Heading2' });
      else body += wordPara(paragraph(i));
    }
    body += wordTable([
      ['Field', 'Value'],
      ['Reference', `R-${block}-${Math.floor(next() * 1e6)}`],
      ['IBAN', 'ES91 2100 0418 4502 0005 1332'],
      ['Email', 'ana.garcia@example.com'],
    ]);
    // Word's XML packs about thirteen to one: no archive is made while far from the size.
    if (body.length < targetBytes * 8) continue;
    bytes = wordDocx(body, {
      links: { rIdLink: 'https://portal.example.com/account' },
      footnotes: { 1: 'Terms apply.' },
    });
  }
  return bytes;
}
