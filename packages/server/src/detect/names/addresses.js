// @ts-check
// Postal addresses, from the street (or the house, the estate, the box) through the postal code
// and the town, however they are laid out: on one line with commas, or as a block of lines.
//
// Two kinds of evidence meet. A street type of one of the languages we read, with the street's
// name and a house number (and the flat, floor or door after it), or a post-office box, is a
// street line wherever it stands. A postal code with its town ("28013 Madrid", "Bristol BS7
// 9LL", "São Paulo - SP, 01310-300") closes an address: from it the parts before it are read
// back, one at a time (a district, a town, a flat, a number after a comma, a street named
// without a type, a house name, a street line, the lines of a block above it), as long as each
// is a part an address holds; the address is taken when what was read holds a street, a house
// or a box (or, before a code of a country's own shape, the places of a rural address on lines
// of their own). A street named without a number ("la Calle Mayor estaba cortada") is a place
// and stays, and so does a postal code and town alone.
//
// Each line of an address is a finding of its own (no finding spans a line break: a large text
// is detected in pieces cut at line starts), and so is each cell of a table's row. Reading back from a code goes no further up than
// REACH characters, and reading down from a street line no further than that below it, which
// the pieces read beyond their own lines.

import { PRIORITY } from '../priority.js';
import {
  BOX,
  CODE_KINDS,
  HOUSE_AFTER,
  HOUSE_HINTS,
  HOUSE_WORDS,
  KEY_WORDS,
  NOT_TOWN,
  NOT_TOWN_WORDS,
  PERSON_OR_COMPANY,
  POSTCODE_RE,
  STATES,
  TYPE_AFTER,
  TYPE_BEFORE,
  TYPE_ENDINGS,
  UNIT_ALONE,
  UNIT_WORDS,
  alternation,
} from './address-words.js';
import { FAMILY, GIVEN, PLACE, fold, lexicon } from './lexicon.js';
import { TwoForms, asWritten } from './plane.js';

// How far above its postal code line an address block may begin, and below its street line
// the lines that go on with it: detect/pieces.js reads this far beyond a piece.
export const REACH = 128;

const U = '\\p{Lu}';
const L = '[\\p{L}\\p{M}]';
const SP = '[ \\u00a0]+';
const SP0 = '[ \\u00a0]*';
// One word of a street's or a town's name: capitalised, or an ordinal ("5th", "17.").
const NAMEW = `(?:${U}${L}*(?:['’.-]${L}+)*\\.?|\\d{1,3}(?:st|nd|rd|th|º|ª|\\.)(?=\\s))`;
const PART =
  "(?:de|del|dels|de la|de las|de los|d'|d’|di|della|delle|dei|degli|dello|dell'|dell’|dall'|sull'|all'|alla|alle|allo|agli|ai|al|sul|sulla|nel|nella|do|da|dos|das|du|des|de l'|la|le|les|el|l'|l’|en|na|sant|san|santa|sao|são|von|am|an der|auf der|in der|zum|zur|of|the|van|van de|van der|van den|van het|'t|ter|ten|te|op|aan)";
// A street's name, which may open with a day of a month ("ul. 3 Maja", "Calle 2 de Mayo").
const STREET_NAME = `(?:\\d{1,2}${SP}(?:de${SP})?(?=${U}))?(?:${PART}(?:${SP}|(?<=['’])))*${NAMEW}(?:${SP}(?:${PART}(?:${SP}|(?<=['’])))*${NAMEW}){0,5}`;
// A house number: "12", "12-14", "88/2/14", "210-A", "42a", "5 bis", "Nº 7", "No: 12".
const NUM =
  '(?:(?:n(?:º|°|o\\.?|úm\\.?|um\\.?|r\\.?|\\.)|N[ºo°O]\\.?|Núm\\.?|NÚM\\.?|N[rR]\\.?)[ \\u00a0]*:?[ \\u00a0]*)?\\d{1,5}' +
  '(?:(?:[ \\u00a0]?-[ \\u00a0]?|\\/)(?:\\d{1,4}[A-Za-z]?|[A-Za-z](?![\\p{L}])))*' +
  '(?:[a-zA-Z]|bis|ter|[ \\u00a0](?:bis|ter|quater|BIS|TER|[A-Z]))?(?![\\p{L}\\d])';
const SN = '(?:s\\/n|S\\/N|s\\/nº)';
// A flat, a floor, a door after the number: "3º B", "2ª izq.", "3.º Esq.", "3r 2a", "2. OG",
// "piso 4", "cj. 51", "m. 15", "bus 3", "links", "#23145".
const UNIT =
  `(?:,?${SP0}(?:-${SP0})?(?:` +
  [
    `\\d{1,2}\\.?${SP0}[ºª°]\\.?(?:${SP0}(?:[A-Z0-9]{1,2}|${UNIT_ALONE})(?![\\p{L}]))?\\.?`,
    `\\d{1,2}(?:r|n|t|è|o|er|e|ème)\\.?${SP0}\\d{0,2}[aª]?(?![\\p{L}])`,
    `\\d{1,2}\\.${SP0}(?:OG|EG|DG|UG|Stock|Etage|Obergeschoss)(?![\\p{L}])`,
    `(?:${UNIT_WORDS})(?![\\p{L}])${SP0}[:.]?${SP0}(?=[\\dA-Z#])[\\w.ºª°#/-]{1,6}(?![\\p{L}\\p{N}])`,
    `(?:${UNIT_ALONE})(?![\\p{L}])`,
    `#${SP0}\\d{1,6}(?![\\p{L}\\p{N}])`,
  ].join('|') +
  '))';
const BEFORE = '(?<![\\p{L}\\p{N}_@/.-])';
const AFTER = '(?![\\p{L}\\p{N}@]|\\/[\\p{L}\\p{N}])';
const TYPE_FIRST = `(?:${TYPE_BEFORE})(?:${SP}|(?<=[./])(?=${U}))`;
// Words that open a one-word street name of the Netherlands or Germany ("Burgemeester
// Prinsstraat", "Nieuwe Ebbingestraat", "Venloer Straße").
const OPENER = `(?:${alternation(
  'burgemeester nieuwe oude korte lange hoge kleine grote sint prins koningin koning graaf dokter van de den alte neue große grosse obere untere hohe kurze breite sankt dr. prof.',
)}|${U}\\p{Ll}+er)`;
const ENDINGS = `(?:${TYPE_ENDINGS}|${TYPE_ENDINGS.toUpperCase()})`;
const DE_TYPE = alternation('straße strasse str. weg allee platz gasse ring damm ufer chaussee');
const DE_AT = alternation(
  'am an_der an_den auf_der auf_dem im in_der in_den zum zur unter_den hinter_der hinter_dem vor_dem beim bei_der zu_den',
);
const TR_TYPE =
  '(?:Mahallesi|Mah\\.|Sokak|Sokağı|Sok\\.|Caddesi|Cad\\.|Cd\\.|Bulvarı|Blv\\.|Kalea|kalea|Etorbidea|etorbidea)';

const PATTERNS = [
  // Calle Mayor, 12, 3º B · Carrer de Verdi 112 · Via Garibaldi 5 · ul. Długa 44/6 m. 2
  // (a number of four or five digits with a capitalised word after it is the postal code and town)
  `${TYPE_FIRST}${STREET_NAME},?${SP0}(?:(?!\\d{4,5}${SP}${U})${NUM}|${SN})${AFTER}(?:${UNIT}){0,3}`,
  // 12 rue de la Paix · 12 bis, avenue Victor Hugo · 4, place Bellecour
  `\\d{1,4}(?:${SP0}(?:bis|ter|BIS|TER|[A-Z]))?,?${SP}${TYPE_FIRST}${STREET_NAME}(?![\\p{L}\\p{N}])(?:${UNIT}){0,2}`,
  // Flat 3, 221B Baker Street · 450 West 57th Street, Apt 3
  `(?:(?:Flat|FLAT|Apt\\.?|APT\\.?|Apartment|Unit|UNIT|Suite|Plot|House|Block|Blk|Erf|Stand)${SP}\\w{1,5},?${SP})?\\d{1,5}[A-Za-z]?(?:-\\d{1,5})?,?${SP}${STREET_NAME}${SP}(?:${TYPE_AFTER})${AFTER}(?:,?${SP0}(?:Apt\\.?|Apartment|Suite|Ste\\.?|Unit|Flat|Floor|Fl\\.?|#)${SP0}\\w{1,5})?`,
  // Plot 5, Adeola Odeku Street · Unit 2 Dublin Rd
  `(?:Plot|House|Block|Erf|Stand|Flat|Apartment|Apt\\.?|Unit|UNIT)${SP}\\d{1,5}[A-Za-z]?,?${SP}${STREET_NAME}${SP}(?:${TYPE_AFTER})${AFTER}`,
  // Lindenstraße 12 · Prinsengracht 263 · Burgemeester Prinsstraat 3 · GOETHESTRASSE 17, 2. OG
  `(?:${OPENER}${SP})?${U}[\\p{L}ß-]*${ENDINGS}${SP}${NUM}${AFTER}(?:${UNIT}){0,2}`,
  // Berliner Straße 5a · Venloer Str. 601
  `${U}[\\p{L}-]*${SP}(?:${DE_TYPE})${SP}${NUM}${AFTER}(?:${UNIT}){0,2}`,
  // Am Markt 3 · An der Alster 12 · Unter den Linden 77
  `(?:${DE_AT})${SP}${U}${L}+(?:${SP}${U}${L}+)?${SP}${NUM}${AFTER}`,
  // Atatürk Caddesi No: 12 D: 3 · Nagusia kalea 5
  `(?:${U}${L}*${SP}){1,3}${TR_TYPE}(?:,?${SP}(?:${U}${L}*${SP}){1,3}${TR_TYPE})?,?\\s*(?:(?:No|Nu|no)\\s*[:.]?\\s*)?\\d{1,4}(?:\\s*\\/\\s*\\d{1,3})?(?:\\s*(?:D|Daire|Kat|K)\\s*[:.]?\\s*\\d{1,3})*`,
  // P.O. Box 12345-00100, Nairobi · Apartado de Correos 45 · Postfach 10 20 30 · BP 17
  `${BOX}${SP0}X?\\d{1,6}(?:${SP}\\d{2}){0,2}(?:${SP0}-${SP0}\\d{5})?(?:,?${SP0}(?:GPO${SP})?${U}${L}+(?=${SP0}(?:[\\n,.;]|$)))?`,
];

// Each pattern is a regular expression of its own, tried in this order (as one alternation of
// them all would try them): V8 spends far longer making one pattern of them all than making each
// alone, and would make it whole in the middle of a user's first paste.
const STREET_RES = PATTERNS.map((p) => new TwoForms(`${BEFORE}(?:${p})`, 'uy'));
// The patterns that can start at a digit (a house number first, perhaps after "Flat 3,") and at
// a lower-case letter (a street type or a box written so): the others open with a capital.
const FROM_DIGIT = [STREET_RES[1], STREET_RES[2]];
const FROM_LOWER = [STREET_RES[0], STREET_RES[8]];
const BOX_RE = new TwoForms(`^${BOX}`, 'u');

// Every street line holds one of these words (a street type, a box), or a word ending in a
// street type of one word: the patterns are tried only on the words just before each of them.
// The words are looked for without Unicode classes and lookbehinds (which would cost a pattern
// of them all dearly at every position); what surrounds a hit is checked by the patterns.
const NOT_LETTER_AFTER = '(?![A-Za-z\\u00C0-\\u024F])';
const KEY_RE = new RegExp(`\\b(?:${KEY_WORDS})${NOT_LETTER_AFTER}|(?:${TYPE_ENDINGS})${NOT_LETTER_AFTER}`, 'gi');
// How far before its street word an address may begin ("Flat 3, 221B Baker Street").
const KEY_REACH = 72;

// Every street address holds a house number (or "s/n"): before its street word, or after it
// with nothing between them but words, blanks and the marks of a number ("Nº", "No:"). Most
// street words in running text ("way", "place", "in") have no number near them, and trying
// every pattern from each word before them is the dearest part of reading a text.
const NUMBER_RE = /[0-9]|s\/n|S\/N/g;
const NOT_BEFORE_NUMBER_RE = /[^\p{L}\p{M}\s0-9'’.,:/ºª°-]/gu;

// Where the next number (or "s/n") and the next character that no street may hold before its
// number stand from a place on, for street words met in order through one text.
class NumberAhead {
  constructor(text) {
    this.text = text;
    this.number = -1;
    this.stop = -1;
  }

  // Whether a number follows `at` before any such character.
  from(at) {
    if (this.number < at) this.number = nextAt(NUMBER_RE, this.text, at);
    if (this.stop < at) this.stop = nextAt(NOT_BEFORE_NUMBER_RE, this.text, at);
    return this.number < this.stop;
  }
}

function nextAt(re, text, at) {
  re.lastIndex = at;
  return re.exec(text)?.index ?? text.length;
}

const CAPITAL_RE = /\p{Lu}/uy;

function startsAddress(text, p) {
  const c = text.charCodeAt(p);
  if (c >= 48 && c <= 57) return true;
  CAPITAL_RE.lastIndex = p;
  return CAPITAL_RE.test(text);
}

// The street line that covers the street word at `hit`, tried from each word start before it.
function streetAt(text, hit, hitEnd, from, ahead, written) {
  let p = Math.max(from, hit - KEY_REACH);
  let digit = false;
  for (let k = hit - 1; k >= p; k--) {
    const c = text.charCodeAt(k);
    if (c === 10) {
      p = k + 1;
      break;
    }
    if (c >= 48 && c <= 57) digit = true;
  }
  if (!digit && !ahead.from(hitEnd)) return null;
  for (; p <= hit; p++) {
    if (p > 0 && !/[\s,;:(("'“«/]/.test(text[p - 1])) continue;
    // Before its street word an address starts with a number or a capital: one that starts
    // with a street type in lower case ("calle Mayor 5") starts at a street word of its own,
    // tried when that word was met.
    if (p < hit && !startsAddress(text, p)) continue;
    const m = streetFrom(text, p, written);
    if (m !== null && p + m[0].length >= hitEnd) return m;
  }
  return null;
}

// The first pattern's match at `p`, or null.
function streetFrom(text, p, written) {
  const c = text.charCodeAt(p);
  const forms = c >= 48 && c <= 57 ? FROM_DIGIT : c >= 97 && c <= 122 ? FROM_LOWER : STREET_RES;
  for (const form of forms) {
    const street = form.for(written);
    street.lastIndex = p;
    const m = street.exec(text);
    if (m !== null) return m;
  }
  return null;
}

// The street lines of `text`, in order, none over another: [{ start, end, box }].
function streetLines(text, written) {
  const found = [];
  let from = 0;
  let key;
  const ahead = new NumberAhead(text);
  KEY_RE.lastIndex = 0;
  while ((key = KEY_RE.exec(text)) !== null) {
    const m = streetAt(text, key.index, key.index + key[0].length, from, ahead, written);
    if (m === null) continue;
    let end = m.index + m[0].length;
    // "via Slack 3 times": after a bare number, a word of running text says it was no address.
    if (/^[Vv]ia\s/.test(m[0]) && /^\s+\p{Ll}{2,}/u.test(text.slice(end, end + 12))) continue;
    from = end;
    if (KEY_RE.lastIndex < end) KEY_RE.lastIndex = end;
    // A name broken over a line is no address; the match stays on its line.
    const nl = m[0].indexOf('\n');
    if (nl >= 0) end = m.index + nl;
    end = trimEnd(text, m.index, end);
    const box = BOX_RE.for(written).test(m[0]);
    // Two street words of one line found one after the other ("Av. Paulista, 2202" and a
    // later key word inside its units) stay one line.
    const last = found[found.length - 1];
    if (last && m.index < last.end) last.end = Math.max(last.end, end);
    else found.push({ start: m.index, end, box });
  }
  return found;
}

// ------------------------------------------------------------------ postal codes and towns

const TOWN_WORD = `(?:(?:St|Ste|Mt|Ft|Co)\\.(?=${SP}${U})|(?!(?:${NOT_TOWN})(?![\\p{L}]))(?:'s-)?${U}${L}*(?:['’-]${L}+)*(?![\\p{L}\\p{M}]))`;
const CONNECT =
  '(?:de|del|de la|do|da|dos|das|di|della|im|am|an der|sur|sous|en|i|la|le|les|upon|on|the|bei|ob|van|aan|aan de|aan den|op|bij|in)';
// The words of a town after the first, none of them the first of the words in lower case of a
// sentence that goes on after the town ("10126 Torino We open at nine").
const TOWN = `${TOWN_WORD}(?:(?:${SP}(?:${CONNECT}${SP})?|-)${TOWN_WORD}(?!${SP}(?!${CONNECT}${SP}\\p{Lu})\\p{Ll})){0,3}`;
// A province, a state or a cedex after the town: "(SI)", "MI", "- SP", "/İstanbul", "Cedex 06".
const REGION =
  `(?:${SP0}\\((?:${U}${L}*(?:${SP}${U}${L}*)?|[A-Z]{2})\\)|${SP}[A-Z]{2}(?![\\p{L}\\p{N}])|${SP0}-${SP0}[A-Z]{2}(?![\\p{L}\\p{N}])` +
  `|${SP0}\\/${SP0}${TOWN_WORD}|${SP}(?:Cedex|CEDEX)(?:${SP}\\d{1,2})?(?![\\p{L}\\p{N}])|,${SP0}(?:CDMX|CABA|D\\.F\\.)(?![\\p{L}]))`;
const TOWN_AFTER_RE = new TwoForms(`[ \\u00a0\\t]*(?:-[ \\u00a0]*)?${TOWN}(?:${REGION})*`, 'uy');
// What may stand right before a postal code and go with it: "CEP 01310-300", "PLZ 10115".
const CODE_LABEL_RE = /(?:CEP|C\.P\.|CP|PLZ|CAP)[ \u00a0:.]*$/;
// A state before a code that follows its town: "NY 10019", "QLD 4558".
const STATE_BEFORE_RE = new RegExp(`(?:^|[\\s,])(?:${STATES})[ \\u00a0]+$`);
const CAPITAL_AT_RE = /\p{Lu}/u;
const LOWER_AT_RE = /\p{Ll}/u;

// Whether a capital stands after `at`, past blanks and a dash: where a town may begin.
function capitalAfter(text, at) {
  let k = at;
  for (const stop = Math.min(text.length, at + 4); k < stop; k++) {
    const c = text.charCodeAt(k);
    if (c !== 32 && c !== 9 && c !== 45) break;
  }
  if (k === at || k >= text.length) return false;
  const c = text.charCodeAt(k);
  if (c >= 65 && c <= 90) return true;
  if (c < 0xc0) return c === 39;
  return CAPITAL_AT_RE.test(text[k]);
}

// Whether the word right before `at`, past a blank, is capitalised and may be a town ("Pretoria
// 0081"): no word of a phone's or a mail's label.
function townBefore(text, at) {
  const k = at - 1;
  if (k < 1 || text.charCodeAt(k) !== 32) return false;
  let a = k;
  while (a > 0 && a > k - 40 && (isWordChar(text.charCodeAt(a - 1)) || text.charCodeAt(a - 1) === 45)) a--;
  if (a === k || (a > 0 && text.charCodeAt(a - 1) === 46)) return false;
  const first = text[a];
  if (first === first.toLowerCase() || !CAPITAL_AT_RE.test(first)) return false;
  return !NOT_TOWN_WORDS.has(text.slice(a, k).toLowerCase());
}

// Whether a blank stands before `at` with a letter before it: where a town or a state may end.
function wordBefore(text, at) {
  if (at < 2 || text.charCodeAt(at - 1) !== 32) return false;
  const c = text.charCodeAt(at - 2);
  return (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 46 || c >= 0xc0;
}

// Where postal codes may begin, in order. Digits are many in most texts (a log's every line has
// a time) and codes few: the places where a code can stand are looked for with one plain pattern,
// by what stands beside them, and only these are read with the pattern of all codes:
// - two to six digits after a blank, a parenthesis or a comma, with a capital after them past a
//   blank or a dash, or a hyphen and three digits ("28013 Madrid", "4050-263 Porto", "1016 GV
//   Amsterdam"); or after a word or a colon and a blank ("Pretoria 0081", "NY 10019", "CEP:
//   01310-300");
// - the codes of Great Britain and Ireland ("NW1 6XE", "H91 E2K7"), a capital and four digits
//   ("C1123"), a country's letters and a hyphen ("D-79098"), an Irish county.
const CODE_START_RE =
  /[ \t\n(,][0-9]{2,6}(?![0-9A-Za-z_])(?=-[0-9]{3}(?![0-9])|[ \t-]{1,3}[A-Z\u00C0-\u00DE'])|[A-Za-z\u00C0-\u024F.:] [0-9]{2,6}(?![0-9A-Za-z_]|[.,][0-9]| [0-9])|[A-Z](?:[A-Z]?[0-9][0-9A-Z]?[ \u00a0]?[0-9][A-Z]{2}(?![0-9A-Za-z])|[0-9][0-9W][ \u00a0]?[0-9A-Z]{4}(?![0-9A-Za-z])|[0-9]{4}|[A-Z]?-[0-9]{4}|o\.? [A-Z]|O\.? [A-Z]|ounty |OUNTY )/g;
const FIRST_CODE_RE = /^[0-9]{2,6}(?![0-9A-Za-z_])/;

function codeStarts(text) {
  const starts = [];
  if (FIRST_CODE_RE.test(text)) starts.push(0);
  CODE_START_RE.lastIndex = 0;
  let m;
  while ((m = CODE_START_RE.exec(text)) !== null) {
    const first = m[0].charCodeAt(0);
    const second = m[0].charCodeAt(1);
    let at;
    if (second === 32) at = m.index + 2;
    else if (first === 32 || first === 9 || first === 10 || first === 40 || first === 44) at = m.index + 1;
    else if (m.index > 0 && isWordChar(text.charCodeAt(m.index - 1))) continue;
    else at = m.index;
    starts.push(at);
    CODE_START_RE.lastIndex = m.index + m[0].length;
  }
  return starts;
}

const isDigit = (c) => c >= 48 && c <= 57;
const isUpper = (c) => c >= 65 && c <= 90;
const isWordChar = (c) =>
  isDigit(c) ||
  isUpper(c) ||
  (c >= 97 && c <= 122) ||
  c === 95 ||
  (c >= 0xc0 && c !== 0xd7 && c !== 0xf7 && c < 0x2000);

// A saint's name, which opens the names of towns and streets.
const SAINT_RE = /^(?:San|Santa|Sant|Santo|São|Sao|Saint|Sainte|St\.?|Ste\.?|Sankt|Sint|Santi|Święt[ay])$/i;

// The postal code at `m` (a match of POSTCODE_RE) with what goes with it, or null when it is
// none: { start, end, strong } (strong: a code of a country's own shape, which a number in
// running text seldom has). Most numbers of a text have neither a town after them nor a word
// before them, and are told from codes without a pattern.
function postcodeAt(text, m, written) {
  let kind = 1;
  while (m[kind] === undefined) kind++;
  const code = CODE_KINDS[kind - 1];
  let start = m.index;
  const codeEnd = start + m[0].length;
  let end = codeEnd;
  let town = null;
  // A code of Great Britain or Ireland follows its town; one of Brazil mostly does too, and has
  // one after it only with the state after that, or at the line's end.
  if (code !== 'uk' && code !== 'ie' && code !== 'county' && capitalAfter(text, codeEnd)) {
    const re = TOWN_AFTER_RE.for(written);
    re.lastIndex = codeEnd;
    town = re.exec(text);
    if (
      town !== null &&
      code === 'br' &&
      !/[A-Z]{2}\)?$/.test(town[0]) &&
      !/^[ \t]*(?:[\n,.;]|$)/.test(text.slice(codeEnd + town[0].length, codeEnd + town[0].length + 3))
    )
      town = null;
    if (town !== null) end = codeEnd + town[0].length;
  }
  const before =
    wordBefore(text, start) || text.charCodeAt(start - 1) === 58 ? text.slice(Math.max(0, start - 6), start) : '';
  const label = before === '' ? null : CODE_LABEL_RE.exec(before);
  if (label) start -= label[0].length;
  if (code === 'uk' || code === 'ie' || code === 'county') return { start, end: codeEnd, strong: true };
  if (code === 'br') return { start, end, strong: true };
  if (code === 'pt' || code === 'pl' || code === 'nl') return town === null ? null : { start, end, strong: true };
  if (code === 'ar') return town === null ? null : { start, end, strong: false };
  // Four to six digits.
  if (m[0].charCodeAt(0) > 57) return town === null ? null : { start, end, strong: true };
  if (before !== '' && m[0].length <= 5 && STATE_BEFORE_RE.test(before)) return { start, end: codeEnd, strong: true };
  if (town !== null) return { start, end, strong: /Cedex|CEDEX/.test(town[0]) };
  if (before !== '' && townBefore(text, start)) return { start, end: codeEnd, strong: false };
  return null;
}

// ------------------------------------------------------------------ the parts of an address

const NAMES = `(?:${NAMEW}|${PART}|&|-)(?:${SP}(?:${NAMEW}|${PART}|&|-)){0,6}`;
// What a part between commas (or a line of a block) may be, read whole.
const NUMBER_PART = new TwoForms(`^${NUM}$`, 'u');
const UNIT_PART = new TwoForms(`^(?:${UNIT.replace(/^\(\?:,\?/, '(?:')})(?:${UNIT})*$`, 'u');
// A street without a type: "27 Ashgrove Road" aside, "8 The Chase", "Prinsengracht 263",
// "Gut Hohenfelde 2", "SQN 308 Bloco C apto 402", "Dublin 6".
const NUMBER_FIRST_PART = new TwoForms(`^\\d{1,4}[A-Za-z]?(?:[-/]\\d{1,4})?,?${SP}${NAMES}$`, 'u');
const NUMBER_LAST_PART = new TwoForms(`^(?:(?:${TYPE_BEFORE})${SP0})?${NAMES}${SP}${NUM}(?:${UNIT}){0,3}$`, 'u');
// A street named without a number, a house, an estate, a rural place.
const STREET_NAME_PART = new TwoForms(
  `^(?:(?:${TYPE_BEFORE})(?:${SP}|(?<=[./]))${STREET_NAME}|${STREET_NAME}${SP}(?:${TYPE_AFTER})|(?:${OPENER}${SP})?${U}[\\p{L}ß-]*${ENDINGS})$`,
  'u',
);
const HOUSE_PART = new TwoForms(
  `^(?:${NAMES}${SP}(?:${HOUSE_AFTER})|(?:${HOUSE_WORDS})(?![\\p{L}])(?:${SP0}${NAMES})?)$`,
  'u',
);
// A district, a town, a county, a state: "Bela Vista", "Co. Galway", "SP", "Chalfont St Giles".
const PLACE_PART = new TwoForms(`^(?:${NAMES}(?:${SP0}\\/${SP0}[A-Z]{2})?|[A-Z]{2,4})$`, 'u');
const BOX_PART = new TwoForms(`^${BOX}\\.?${SP0}X?\\d{1,6}(?:${SP}\\d{2}){0,2}$`, 'u');

const HAS_DIGIT_RE = /[0-9]/;
// A street type's, a house's or a box's word anywhere in a part, read without regard to case and
// without Unicode classes: a cheap test before the patterns that read a part whole.
const HINT_RE = new RegExp(`(?:${KEY_WORDS}|${TYPE_ENDINGS}|${HOUSE_HINTS})(?![A-Za-z\\u00C0-\\u024F])`, 'i');

const STREET = 1;
const STREET_NAMED = 2;
const HOUSE = 4;
const NUMBER = 8;
const UNIT_KIND = 16;
const PLACE_KIND = 32;
const BOX_KIND = 64;
// Parts that make what is read back an address (a flat or a floor names a building).
const MAKES = STREET | STREET_NAMED | HOUSE | BOX_KIND | UNIT_KIND;

// What `part` (trimmed) is, as a bit above, or 0. `tail`: only kinds that may open an address
// in running text (a part's end after words that are not its own: "residente in Via Roma 12").
function kindOf(part, written, tail) {
  if (part.length === 0 || part.length > 80) return 0;
  // Only a part with a digit in it can be a box, a flat, a number or a numbered street, and only
  // one with a street type's or a house's word in it a street without a number or a house.
  const digit = HAS_DIGIT_RE.test(part);
  if (digit) {
    if (BOX_PART.for(written).test(part)) return BOX_KIND;
    if (!tail && UNIT_PART.for(written).test(part)) return UNIT_KIND;
    if (!tail && NUMBER_PART.for(written).test(part)) return NUMBER;
  }
  const hint = HINT_RE.test(part);
  if (!digit && !hint && tail) return 0;
  if (PERSON_OR_COMPANY.for(written).test(part)) return 0;
  if (digit) {
    if (!tail && NUMBER_FIRST_PART.for(written).test(part)) return STREET;
    if (NUMBER_LAST_PART.for(written).test(part)) return STREET;
  }
  if (hint) {
    if (HOUSE_PART.for(written).test(part)) return HOUSE;
    if (STREET_NAME_PART.for(written).test(part)) return STREET_NAMED;
  }
  if (!tail && PLACE_PART.for(written).test(part) && !personLike(part)) return PLACE_KIND;
  return 0;
}

// Whether a part that reads as a place reads rather as a person's name: a given name that is no
// place and no saint's, and a family or given name after it (a word alone is taken for a town:
// many towns are given names too). The lists of common words hold many names, which therefore
// rule nothing out.
function personLike(part) {
  const words = part.split(/[ \u00a0]+/);
  if (words.length < 2 || words.length > 3 || SAINT_RE.test(words[0])) return false;
  const lex = lexicon();
  const first = lex.of(fold(words[0]));
  const last = lex.of(fold(words[words.length - 1].replace(/[.,]$/, '')));
  if (!(first & GIVEN) || first & PLACE || last & PLACE) return false;
  return (last & (FAMILY | GIVEN)) !== 0;
}

const WORD_START_RE =
  /(?:^|[ \u00a0])(?=[\p{Lu}\d]|(?:ul|al|pl|os|rue|via|calle|rua|avenida|avenue|chemin|allée|impasse|place|quai|route|boulevard|bd|corso|viale|piazza|carrer|paseo|camino|travessa|estrada)[ .])/gu;

// The end of a part that may open an address when the part's beginning is running text:
// { at, kind }, from the longest such end, or null.
function tailOf(text, s, e, written) {
  const part = text.slice(s, e);
  // After a word that says an address follows ("demeure", "wohnhaft", "residente in"), the
  // address may open with a place: "demeure Les Hauts de Queuleu, bât. C, 57070 Metz".
  const cue = ADDRESS_CUE_RE.exec(part);
  if (cue !== null) {
    const at = cue.index + cue[0].length;
    if (at < part.length && kindOf(part.slice(at), written, false) & (PLACE_KIND | HOUSE | STREET_NAMED | STREET))
      return { at: s + at, kind: PLACE_KIND };
  }
  if (!HAS_DIGIT_RE.test(part) && !HINT_RE.test(part)) return null;
  WORD_START_RE.lastIndex = 0;
  let m;
  while ((m = WORD_START_RE.exec(part)) !== null) {
    const at = m.index + m[0].length;
    if (at === 0) {
      WORD_START_RE.lastIndex++;
      continue;
    }
    const kind = kindOf(part.slice(at), written, true);
    if (kind !== 0) return { at: s + at, kind };
    if (WORD_START_RE.lastIndex === m.index) WORD_START_RE.lastIndex++;
  }
  return null;
}

const isBlank = (c) => c === 32;

// Whether the full stop at `k` ends a sentence: after a word of four letters or more in lower
// case at its end that is no abbreviation of a street's parts ("Avda.", "Ctra.", "Fraz.").
function sentenceEnd(text, k) {
  let a = k;
  while (a > 0 && a > k - 30 && /\p{L}/u.test(text[a - 1])) a--;
  const word = text.slice(a, k);
  return word.length >= 4 && LOWER_AT_RE.test(word[word.length - 1]) && !ABBREVIATION_RE.test(word);
}
const ABBREVIATION_RE =
  /^(?:avda|avgda|ctra|fraz|pral|entlo|apto|appt|izda|dcha|blvd|pkwy|depto|dpto|conj|trav|loja|bloq)$/i;

// Words that say an address follows them.
const ADDRESS_CUE_RE =
  /(?:^|\s)(?:demeurant|demeure|domicilié|domiciliée|domiciliado|domiciliada|con domicilio en|domicilio en|wohnhaft(?: in)?|wohnt in|residente (?:in|a|na|no|em|en)|resident at|residing at|lives at|living at|vive en|vive na|mora na|mora no|mora em|zam\.|zamieszkał[a-z]*(?: w| przy)?|wonende|woonachtig(?: aan| te)?|woont aan)\s+(?=\S)/iu;

// Where the part that ends at `e` begins: after the comma, the line break, the colon, the
// parenthesis or the dash with blanks around it before it. `stop`: a colon, a parenthesis, a
// semicolon or a bar opens it, and nothing before it is part of the same address.
function partStart(text, e, from) {
  const lo = Math.max(from, e - 100);
  for (let k = e - 1; k >= lo; k--) {
    const c = text[k];
    if (c === '\n') return { at: k + 1, stop: false, cut: false };
    // A comma without a blank after it parts the cells of a row, not the parts of an address.
    if (c === ',') return { at: k + 1, stop: k + 1 < e && !isBlank(text.charCodeAt(k + 1)), cut: false };
    if (c === '|' || c === '\t') return { at: k + 1, stop: false, cut: false };
    if (c === '.' && isBlank(text.charCodeAt(k + 1)) && sentenceEnd(text, k))
      return { at: k + 1, stop: true, cut: false };
    if (c === ':' || c === '(' || c === ';' || c === '[' || c === '"' || c === '“' || c === '«')
      return { at: k + 1, stop: true, cut: false };
    if (
      (c === '-' || c === '—' || c === '·' || c === '–') &&
      isBlank(text.charCodeAt(k - 1)) &&
      isBlank(text.charCodeAt(k + 1))
    )
      return { at: k + 1, stop: false, cut: false };
  }
  return lo === from ? { at: lo, stop: false, cut: false } : { at: lo, stop: true, cut: true };
}

// The separator before `pos` (blanks aside): { at, nl } with `at` where the part before it
// ends, or null where none stands (the text's start, or words run on).
function separatorBefore(text, pos) {
  let k = pos;
  while (k > 0 && isBlank(text.charCodeAt(k - 1))) k--;
  if (k === 0) return null;
  const c = text[k - 1];
  if (c === ',' && k === pos && text[k] !== '\n') return null;
  // The cells of a table's row are read as the parts of a line.
  if (c === ',' || c === '\n' || c === '|' || c === '\t') {
    let e = k - 1;
    const nl = c === '\n';
    while (e > 0 && isBlank(text.charCodeAt(e - 1))) e--;
    // A line that ends with a comma: "Kilcolgan Road, Clarinbridge,⏎Co. Galway H91 K2X8".
    if (nl && text[e - 1] === ',') {
      e--;
      while (e > 0 && isBlank(text.charCodeAt(e - 1))) e--;
    }
    return { at: e, nl, end: k - 1 };
  }
  if ((c === '-' || c === '—' || c === '·' || c === '–') && k < pos && isBlank(text.charCodeAt(k - 2))) {
    let e = k - 1;
    while (e > 0 && isBlank(text.charCodeAt(e - 1))) e--;
    return { at: e, nl: false, end: k - 1 };
  }
  return null;
}

// The address that a postal code closes, read back from `code` ({ start, end, strong }): its
// start, or -1 when what stands before the code makes no address. `streets`: the street lines
// of the text (sorted); `at` an index into them at or after the code.
function readBack(text, code, streets, floor, written) {
  const lineStart = text.lastIndexOf('\n', code.start - 1) + 1;
  let pos = code.start;
  let seen = 0;
  let near = true;
  let places = 0;
  let tail = false;
  // Where the address began before a number that must have its street's name before it.
  let number = -1;
  for (let n = 0; n < 12; n++) {
    let e;
    if (n === 0) {
      // The words right before the code on its part: its town ("Bristol BS7 9LL", "Cape Town 8001").
      e = pos;
      while (e > lineStart && isBlank(text.charCodeAt(e - 1))) e--;
      if (e === lineStart || !/[\p{L}\p{N}.)]/u.test(text[e - 1])) continue;
    } else {
      const sep = separatorBefore(text, pos);
      if (sep === null || sep.at <= floor) break;
      e = sep.at;
      // A blank line ends a block, and so does the reach of the pieces.
      if (sep.nl && (e === 0 || text[e - 1] === '\n' || lineStart - e > REACH)) break;
    }
    let ps = partStart(text, e, text.lastIndexOf('\n', e - 1) + 1);
    // A part never reaches into the address before it.
    let s = Math.max(ps.at, floor);
    while (s < e && /[\s.,;]/.test(text[s])) s++;
    if (s >= e) break;
    // A word broken over two lines with a hyphen ("Riverside Busi-⏎ness Park") is read whole.
    let broken = false;
    while (
      s >= 3 &&
      text[s - 1] === '\n' &&
      text[s - 2] === '-' &&
      LOWER_AT_RE.test(text[s]) &&
      /\p{L}/u.test(text[s - 3])
    ) {
      ps = partStart(text, s - 2, text.lastIndexOf('\n', s - 3) + 1);
      s = Math.max(ps.at, floor);
      while (s < e && /[\s.,;]/.test(text[s])) s++;
      broken = true;
    }
    // A street line found by its type covers the part (or its end).
    const street = streetOver(streets, s, e);
    let kind;
    let at = s;
    let cut = false;
    if (street !== null) {
      kind = street.box ? BOX_KIND : STREET;
      at = street.start;
      cut = street.start > s;
    } else {
      kind = ps.cut ? 0 : kindOf(broken ? text.slice(s, e).replace(/-\n/g, '') : text.slice(s, e), written, false);
      if (kind === 0) {
        const t = tailOf(text, s, e, written);
        if (t === null) break;
        kind = t.kind;
        at = t.at;
        cut = true;
      }
    }
    // A number after a comma is a house number when the street's name stands before it on its
    // line ("Rua Augusta, 274"); else it was no part of the address.
    if (number >= 0) {
      if (!(kind & (STREET | STREET_NAMED)) || text.lastIndexOf('\n', pos - 1) >= s) break;
      number = -1;
    }
    // Beyond the street, only the flat, the house or the estate, and the number of a street
    // whose name came after it ("4, place Bellecour").
    if (!near && kind === PLACE_KIND) break;
    if (!near && kind === NUMBER && !(seen & STREET_NAMED)) break;
    if (kind === PLACE_KIND && ++places > 4) break;
    if (kind === NUMBER) number = pos;
    seen |= kind;
    if (kind & (STREET | STREET_NAMED | BOX_KIND)) near = false;
    if (kind === HOUSE && seen & STREET) near = false;
    pos = at;
    tail = cut;
    if (cut || ps.stop) break;
  }
  if (number >= 0) {
    pos = number;
    seen &= ~NUMBER;
  }
  if (seen & MAKES) return pos;
  // A rural address: places on lines of their own (or after a label) above a code of a
  // country's own shape.
  const before = text.slice(text.lastIndexOf('\n', pos - 1) + 1, pos);
  if (code.strong && seen & PLACE_KIND && !tail && /^[ \t]*$|[:(][ \t]*$/.test(before)) return pos;
  return -1;
}

// The street line over [s, e), if any (the last one that starts before e).
function streetOver(streets, s, e) {
  let lo = 0;
  let hi = streets.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (streets[mid].start < e) lo = mid + 1;
    else hi = mid;
  }
  const f = streets[lo - 1];
  return f !== undefined && f.end > s ? f : null;
}

// ------------------------------------------------------------------ labels and lines below

// The value of an address label, to the end of its line.
const LABEL_RE = new RegExp(
  '(?:^|\\n)[ \\t]*(?:[-*•][ \\t]*)?(?:' +
    [
      'address|home address|postal address|mailing address|residential address|street address|billing address|shipping address|delivery address|registered address|correspondence address|permanent address|physical address|previous address|new address|addr',
      'dirección|direccion|dirección postal|domicilio|domicilio fiscal|domicilio social|residencia|adreça|adreca|helbidea|enderezo',
      'adresse|adresse postale|domicile|siège social|siege social|demeurant',
      'anschrift|adresse|wohnort|wohnanschrift|postanschrift|straße|strasse',
      'indirizzo|residenza|recapito|sede legale',
      'morada|endereço|endereco|residência|residencia',
      'adres|ev adresi|anwani',
    ].join('|') +
    ')[ \\t]*[:：][ \\t]*',
  'giu',
);
// Where a label's value goes on to something else on its line: a phone or an e-mail address
// after it, a column, a sentence after its end.
const VALUE_END_RE =
  /\s[|]\s|\t|\s{3,}|[;,.]?\s+(?=(?:tel|tél|telefon|teléfono|telefone|telefono|tlf|phone|mobile|mob|móvil|movil|handy|cell|cel|fax|e-?mail|mail|web)\b)|(?<=\p{Ll}{3})\.\s+(?=\p{Lu})/iu;

// A line that goes on an address block: a district or a town with its region, under a street
// line: "Wuse II, Abuja", "Victoria Island, Lagos".
const PLACE_LINE_RE = new TwoForms(`^[ \\t]*${TOWN}(?:,${SP0}${TOWN}){0,2}[ \\t.,]*$`, 'u');

// Whether a street address stands anywhere in `line`.
const STREETISH = PATTERNS.map((p) => new TwoForms(`${BEFORE}(?:${p})`, 'u'));
function streetish(line, written) {
  for (const form of STREETISH) if (form.for(written).test(line)) return true;
  return false;
}

// The end of the line from `i`, looked for no further than an address block line can be long.
function lineEnd(text, i) {
  const stop = Math.min(text.length, i + 400);
  for (let k = i; k < stop; k++) if (text.charCodeAt(k) === 10) return k;
  return stop;
}

// Trailing commas, blanks and dots are not part of an address.
function trimEnd(text, start, end) {
  while (end > start && /[\s,;:–—-]/.test(text[end - 1])) end--;
  if (
    end > start &&
    text[end - 1] === '.' &&
    !/(?:\b[A-Z]|St|Rd|Ave|Dr|Pl|Sq|Cres|Blvd|Ln|Ct|str|Str|STR|Esq|Dto|Dt|izq|izda|dcha|Co)\.$/.test(
      text.slice(start, end),
    )
  )
    end--;
  return end;
}

// Lines below a street line or a box that carry on its block without a postal code: the district
// and town ("Victoria Island, Lagos"), a box's town.
function placeLinesBelow(text, f, ranges, written) {
  let at = f.end;
  const rest = text.slice(at, lineEnd(text, at)).trim();
  if (rest !== '' && rest !== ',') return;
  at = lineEnd(text, at);
  for (let k = 0; k < 2 && at < text.length && at - f.end <= REACH; k++) {
    const s = at + 1;
    const e = lineEnd(text, s);
    const line = text.slice(s, e);
    if (!PLACE_LINE_RE.for(written).test(line) || line.length > 60) return;
    if (!line.includes(',') && !(k === 0 && f.box)) return;
    if (personLike(line.trim())) return;
    ranges.push({ start: s, end: e });
    at = e;
  }
}

// The places after a street line on its line, to the line's end: "Unit 2 Dublin Rd, Tuam, Co.
// Galway".
function placesAfter(text, f, written) {
  let e = lineEnd(text, f.end);
  let rest = text.slice(f.end, e);
  if (!/^,[ \t]*\S/.test(rest)) return f.end;
  // To the line's end, or to where a sentence or another value goes on after it.
  const cut = rest.search(PLACES_END_RE);
  if (cut > 0) {
    rest = rest.slice(0, cut);
    e = f.end + cut;
  }
  if (rest.length > 60 || !PLACE_LINE_RE.for(written).test(rest.slice(1))) return f.end;
  return e;
}

const PLACES_END_RE =
  /[.;!?](?:\s|$)|\s[(—–|-]\s?|\s(?=(?:tel|tél|telefon|teléfono|telefone|telefono|tlf|phone|mobile|móvil|movil|handy|cell|fax|e-?mail|mail|web)\b)/iu;

// Where a finding ends: a line's end, a table cell's.
const CELL_END = new Set([10, 9, 124]);

function push(out, start, end) {
  if (end > start) out.push({ start, end, type: 'address', prio: PRIORITY.address });
}

export function scanAddresses(text, out, written = asWritten(text)) {
  const streets = streetLines(text, written);
  const ranges = [];
  // Postal codes, and the addresses they close.
  let last = -1;
  for (const at of codeStarts(text)) {
    if (at < last) continue;
    POSTCODE_RE.lastIndex = at;
    const m = POSTCODE_RE.exec(text);
    // A number of a street line or a box is no postal code.
    if (m === null || streetOver(streets, at, at + m[0].length) !== null) continue;
    const code = postcodeAt(text, m, written);
    if (code === null) continue;
    const start = readBack(text, code, streets, last, written);
    const prev = ranges[ranges.length - 1];
    // A code right after an address read already goes on with it ("Co. Galway H91 K2X8").
    if (
      start < 0 &&
      prev !== undefined &&
      /^[\s,.-]*$/.test(text.slice(prev.end, code.start)) &&
      code.start - prev.end < 4
    )
      prev.end = code.end;
    else if (start < 0) continue;
    else ranges.push({ start, end: code.end });
    last = code.end;
  }
  // Street lines and boxes without a postal code, and what goes on with them.
  for (const f of streets) {
    ranges.push({ start: f.start, end: placesAfter(text, f, written) });
    placeLinesBelow(text, f, ranges, written);
  }
  // Address labels.
  LABEL_RE.lastIndex = 0;
  let m;
  while ((m = LABEL_RE.exec(text)) !== null) {
    const s = m.index + m[0].length;
    let e = lineEnd(text, s);
    if (s === e) {
      // The label on a line of its own: the block below it, to a blank line, three lines at most.
      let at = e;
      for (let k = 0; k < 3 && at < text.length && at - s <= REACH; k++) {
        const ls = at + 1;
        const le = lineEnd(text, ls);
        const line = text.slice(ls, le);
        if (line.trim() === '' || line.length > 120) break;
        if (k === 0 && !/\d/.test(line) && !streetish(line, written)) break;
        ranges.push({ start: ls, end: le });
        at = le;
      }
      continue;
    }
    const cut = text.slice(s, e).search(VALUE_END_RE);
    if (cut >= 0) e = s + cut;
    const value = text.slice(s, e);
    if (value.length > 160 || value.length < 4) continue;
    if (!/\d/.test(value) && !streetish(value, written)) continue;
    // A value read as an address already is as it was read.
    if (ranges.some((r) => r.start < e && s < r.end)) continue;
    ranges.push({ start: s, end: e });
  }
  if (ranges.length === 0) return;
  ranges.sort((a, b) => a.start - b.start || b.end - a.end);
  // One finding for each line of each address, none over another.
  let cur = null;
  const lines = (r) => {
    for (let s = r.start; s < r.end;) {
      let e = s;
      while (e < r.end && !CELL_END.has(text.charCodeAt(e))) e++;
      let a = s;
      while (a < e && /[\s,;]/.test(text[a])) a++;
      push(out, a, trimEnd(text, a, e));
      s = e + 1;
    }
  };
  for (const r of ranges) {
    if (cur !== null && r.start <= cur.end) cur.end = Math.max(cur.end, r.end);
    else {
      if (cur !== null) lines(cur);
      cur = { ...r };
    }
  }
  if (cur !== null) lines(cur);
}
