// @ts-check
// Postal addresses: a street type of one of the languages we read with the street's name and a
// house number (floor, door, flat), the postal code and town where they follow, post-office
// boxes, the value of an address label, and the lines of an address block below its street
// line. A street named without a number ("la Calle Mayor estaba cortada") is a place and stays.
// Each line of an address is a finding of its own: no finding spans a line break.

import { PRIORITY } from '../priority.js';
import { TwoForms, asWritten } from './plane.js';

const U = '\\p{Lu}';
const L = '[\\p{L}\\p{M}]';
// One word of a street's or a town's name: capitalised, or an ordinal ("5th", "17.").
const NAMEW = `(?:${U}${L}*(?:['’.-]${L}+)*\\.?|\\d{1,3}(?:st|nd|rd|th|º|ª|\\.)(?=\\s))`;
const PART =
  "(?:de|del|dels|de la|de las|de los|d'|d’|di|della|delle|dei|degli|dello|dell'|dell’|dall'|sull'|all'|do|da|dos|das|du|des|de l'|la|le|les|el|l'|l’|en|na|sant|san|santa|sao|são|von|am|an der|auf der|in der|zum|zur|of|the)";
const SP = '[ \\u00a0]+';
const STREET_NAME = `(?:${PART}(?:${SP}|(?<=['’])))*${NAMEW}(?:${SP}(?:${PART}(?:${SP}|(?<=['’])))*${NAMEW}){0,5}`;
const NUM =
  '(?:(?:n(?:º|°|o\\.?|úm\\.?|um\\.?|r\\.?|\\.)|No\\.?|Nº|Núm\\.?|Nr\\.?)\\s*)?\\d{1,5}(?:\\s?[-/]\\s?\\d{1,4})?(?:\\s?(?:bis|ter|quater|[A-Za-z])(?![\\p{L}\\d]))?';
const SN = '(?:s\\/n|S\\/N|sin número|sn)';
const UNIT =
  '(?:,?\\s*(?:-\\s*)?(?:' +
  [
    '\\d{1,2}\\s?[ºª°]\\.?(?:\\s?(?:[A-Z0-9]{1,2}|izq(?:da|uierda)?|dcha|der(?:echa)?|dch|esq\\.?|dto\\.?|dt\\.?|frente)(?![\\p{L}]))?\\.?',
    '\\d{1,2}(?:r|n|t|è|o|er|e|ème)\\.?\\s?\\d{0,2}[aª]?(?![\\p{L}])',
    '(?:piso|planta|pl\\.|puerta|pta\\.?|esc(?:alera)?\\.?|bajo|bajos|entlo\\.?|entresuelo|ático|atico|principal|pral\\.?|bloque|blq\\.?|portal|local|int\\.?|interno|scala|sc\\.|apt\\.?|apto\\.?|appt\\.?|apartment|flat|suite|ste\\.?|unit|floor|fl\\.|étage|etage|bât\\.?|bâtiment|bat\\.?|escalier|porte|andar|sala|stock|og|whg\\.?|wohnung|daire|kat|d\\.?)(?:\\s*[:.]?\\s*[\\w.ºª°-]{1,6})?',
  ].join('|') +
  '))';
const TOWN = `(?:${U}${L}*(?:['’.-]${L}+)*(?:[ -](?:(?:de|del|la|le|sur|sous|am|an der|im|di|del|da|do|en|i)\\s)?${U}${L}*(?:['’.-]${L}+)*){0,3}(?:\\s?\\((?:${U}${L}*|[A-Z]{2})\\)|\\/${U}${L}*)?)`;
const POSTCODE =
  '(?:\\d{5}|\\d{4}-\\d{3}|[A-Z]{1,2}\\d[A-Z\\d]?\\s\\d[A-Z]{2}|[A-Z]-\\d{4,5}|\\d{4}|D-\\d{5}|F-\\d{5}|I-\\d{5}|E-\\d{5})';
const UK_POST = '[A-Z]{1,2}\\d[A-Z\\d]?\\s?\\d[A-Z]{2}';
// The town with its postal code, after the street: "28013 Madrid", "London NW1 6XE",
// "Springfield, IL 62704", "Pretoria 0081", "Nairobi 00100".
const TAIL =
  `(?:,?\\s*(?:-\\s*)?${POSTCODE}\\s+${TOWN}` +
  `|(?:,\\s*${TOWN}){1,2},?\\s+(?:[A-Z]{2}\\s+\\d{5}(?:-\\d{4})?|${UK_POST}|\\d{4,5}(?:-\\d{3})?)(?![\\w]))`;

const TYPE_FIRST =
  "(?:[Cc]alle|C\\/|[Aa]vda\\.?|[Aa]venida|[Aa]v\\.|[Cc]arrer|C\\.(?=\\s*d[e'’])|[Rr]úa|[Rr]ua|R\\.(?=\\s*d[aoe]s?\\s)|[Pp]laza|[Pp]za\\.?|[Pp]laça|[Pp]raza|[Pp]aseo|P[ºo]\\.?|[Pp]asseig|[Pp]g\\.|[Cc]amino|[Cc]amí|[Rr]onda|[Tt]ravesía|[Tt]ravessera|[Cc]arretera|[Cc]tra\\.?|[Gg]lorieta|[Uu]rb\\.|[Uu]rbanización|[Vv]ia|V\\.le|[Vv]iale|[Pp]iazza|P\\.z?za|[Pp]iazzale|[Cc]orso|C\\.so|[Ll]argo|[Vv]icolo|[Ss]trada|[Pp]raça|[Tt]ravessa|[Ee]strada|[Aa]lameda|[Rr]ue|[Bb]oulevard|[Bb]d|[Bb]lvd|[Aa]llée|[Cc]hemin|[Ii]mpasse|[Qq]uai|[Cc]ours|[Rr]oute|[Aa]venue)";
const FR_TYPE =
  '(?:rue|Rue|avenue|Avenue|av\\.|Av\\.|boulevard|Boulevard|bd|Bd|place|Place|allée|Allée|chemin|Chemin|impasse|Impasse|quai|Quai|cours|Cours|route|Route|square|Square|passage|Passage|rond-point|faubourg|Faubourg|rua|Rua|via|Via|viale|Viale|piazza|Piazza|calle|Calle|avenida|Avenida)';
const EN_TYPE =
  '(?:Street|St\\.?|Road|Rd\\.?|Lane|Ln\\.?|Avenue|Ave\\.?|Drive|Dr\\.?|Close|Court|Ct\\.?|Way|Crescent|Cres\\.?|Place|Pl\\.?|Boulevard|Blvd\\.?|Terrace|Tce\\.?|Square|Sq\\.?|Parkway|Pkwy\\.?|Highway|Hwy\\.?|Row|Gardens|Grove|Hill|Walk|Mews|Circle|Cir\\.?|Trail|Plaza|Park|View|Rise|Green|Parade|Esplanade|Quay|Wharf|Yard|Alley)';
const DE_SUFFIX =
  '(?:straße|strasse|str\\.|weg|allee|platz|gasse|ring|damm|ufer|chaussee|steig|pfad|markt|graben|kamp|stieg)';
const DE_TYPE = '(?:Straße|Strasse|Str\\.|Weg|Allee|Platz|Gasse|Ring|Damm|Ufer|Chaussee)';
const TR_TYPE =
  '(?:Mahallesi|Mah\\.|Sokak|Sokağı|Sok\\.|Caddesi|Cad\\.|Cd\\.|Bulvarı|Blv\\.|Kalea|kalea|Etorbidea|etorbidea)';
const BEFORE = '(?<![\\p{L}\\p{N}_@/.-])';
const AFTER = '(?![\\p{L}\\p{N}@])';

const PATTERNS = [
  // Calle Mayor, 12, 3º B, 28013 Madrid · Carrer de Verdi 112 · Via Garibaldi 5, 00184 Roma
  `${TYPE_FIRST}${SP}${STREET_NAME},?${SP.replace('+', '*')}(?:${NUM}|${SN})${AFTER}(?:${UNIT}){0,3}(?:${TAIL})?`,
  // 12 rue de la Paix, 75002 Paris · 12 bis, avenue Victor Hugo
  `\\d{1,4}(?:\\s?(?:bis|ter|[A-Z]))?,?${SP}${FR_TYPE}${SP}${STREET_NAME}(?:${UNIT}){0,2}(?:${TAIL})?`,
  // Flat 3, 221B Baker Street, London NW1 6XE · Plot 5, Adeola Odeku Street
  `(?:(?:Flat|Apt\\.?|Apartment|Unit|Suite|Plot|House|Block|Blk|Erf|Stand)${SP}\\w{1,5},?${SP})?\\d{1,5}[A-Za-z]?(?:-\\d{1,5})?,?${SP}${STREET_NAME}${SP}${EN_TYPE}${AFTER}(?:,?\\s*(?:Apt\\.?|Apartment|Suite|Ste\\.?|Unit|Flat|Floor|Fl\\.?|#)\\s*\\w{1,5})?(?:${TAIL})?`,
  // Plot 5, Adeola Odeku Street (a plot or house number before the street)
  `(?:Plot|House|Block|Erf|Stand|Flat|Apartment|Apt\\.?|Unit)${SP}\\d{1,5}[A-Za-z]?,?${SP}${STREET_NAME}${SP}${EN_TYPE}${AFTER}(?:${TAIL})?`,
  // Lindenstraße 12, 10115 Berlin · Berliner Straße 5a
  `${U}[\\p{L}ß-]*${DE_SUFFIX}${SP}\\d{1,4}(?:\\s?[a-z])?(?:\\s?-\\s?\\d{1,4})?${AFTER}(?:${TAIL})?`,
  `${U}[\\p{L}-]*${SP}${DE_TYPE}${SP}\\d{1,4}(?:\\s?[a-z])?${AFTER}(?:${TAIL})?`,
  // Am Markt 3 · An der Alster 12 · Unter den Linden 77
  `(?:Am|An der|Auf der|Im|In der|Zum|Zur|Unter den|Hinter der|Vor dem)${SP}${U}${L}+${SP}\\d{1,4}(?:\\s?[a-z])?${AFTER}(?:${TAIL})?`,
  // Atatürk Caddesi No: 12 D: 3 · Nagusia kalea 5
  `(?:${U}${L}*${SP}){1,3}${TR_TYPE}(?:,?${SP}(?:${U}${L}*${SP}){1,3}${TR_TYPE})?,?\\s*(?:(?:No|Nu|no)\\s*[:.]?\\s*)?\\d{1,4}(?:\\s*\\/\\s*\\d{1,3})?(?:\\s*(?:D|Daire|Kat|K)\\s*[:.]?\\s*\\d{1,3})*(?:,?\\s*\\d{5})?(?:\\s+${TOWN}(?:\\s*\\/\\s*${TOWN})?)?`,
  // P.O. Box 12345-00100, Nairobi · Apartado de Correos 45 · Postfach 10 20 30
  `(?:P\\.?\\s?O\\.?\\s?Box|Post Office Box|Private Bag|Apartado(?: de [Cc]orreos)?|Apdo\\.?|Postfach|Casella [Pp]ostale|Caixa Postal|B\\.P\\.|Boîte [Pp]ostale)\\s*X?\\d{1,6}(?:\\s\\d{2}){0,2}(?:\\s*-\\s*\\d{5})?(?:,?\\s*(?:(?:\\d{4,5}|GPO)\\s+)?${TOWN}(?:\\s+\\d{4,5})?)?`,
];

// Each pattern is a regular expression of its own, tried in this order (as one alternation of
// them all would try them): V8 spends far longer making one pattern of them all than making each
// alone, and would make it whole in the middle of a user's first paste.
const STREET_RES = PATTERNS.map((p) => new TwoForms(`${BEFORE}(?:${p})`, 'uy'));
// The patterns that can start at a digit (a house number first, perhaps after "Flat 3,") and at
// a lower-case letter (a street type written so): the others open with a capital.
const FROM_DIGIT = [STREET_RES[1], STREET_RES[2]];
const FROM_LOWER = [STREET_RES[0]];

// Every street line holds one of these words (a street type, a box), or a word ending in a
// German street type: the patterns are tried only on the words just before each of them. The
// words are looked for without Unicode classes and lookbehinds (which would cost a pattern
// of them all dearly at every position); what surrounds a hit is checked by the patterns.
const KEY_WORDS = [
  'calle|c/|c\\.|avda|avenida|av\\.?|carrer|rúa|rua|r\\.|plaza|pza|plaça|praza|paseo|pº|p[ºo]\\.|passeig|pg\\.|camino|camí|ronda|travesía|travessera|carretera|ctra|glorieta|urb\\.|urbanización',
  'via|v\\.le|viale|piazza|p\\.z?za|piazzale|corso|c\\.so|largo|vicolo|strada|praça|travessa|estrada|alameda',
  'rue|boulevard|bd|blvd|allée|chemin|impasse|quai|cours|route|avenue|place|square|passage|faubourg',
  'street|st|road|rd|lane|ln|ave|drive|dr|close|court|ct|way|crescent|cres|pl|terrace|tce|sq|parkway|pkwy|highway|hwy|row|gardens|grove|hill|walk|mews|circle|cir|trail|park|view|rise|green|parade|esplanade|quay|wharf|yard|alley',
  'mahallesi|mah|sokak|sokağı|sok|cadde|caddesi|cad|cd|bulvarı|blv|kalea|etorbidea',
  'box|bag|apartado|apdo|postfach|casella|caixa|b\\.p|boîte',
].join('|');
const NOT_LETTER_AFTER = '(?![A-Za-z\\u00C0-\\u024F])';
const KEY_RE = new RegExp(
  `\\b(?:${KEY_WORDS})${NOT_LETTER_AFTER}|(?:straße|strasse|str\\.|weg|allee|platz|gasse|ring|damm|ufer|chaussee|steig|pfad|markt|graben|kamp|stieg)${NOT_LETTER_AFTER}`,
  'gi',
);
// How far before its street word an address may begin ("Flat 3, 221B Baker Street").
const KEY_REACH = 72;

// Every street address holds a house number (or "s/n"): before its street word, or after it
// with nothing between them but words, blanks and the marks of a number ("Nº", "No:"). Most
// street words in running text ("way", "place", "close") have no number near them, and trying
// every pattern from each word before them is the dearest part of reading a text.
const NUMBER_RE = /[0-9]|s\/n|S\/N|sn|sin número/g;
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

// The address that covers the street word at `hit`, tried from each word start before it.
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

// Whether a street address stands anywhere in `line`.
function streetish(line, written) {
  for (const form of STREETISH) if (form.for(written).test(line)) return true;
  return false;
}

// The value of an address label, to the end of its line.
const LABEL_RE = new RegExp(
  '(?:^|\\n)[ \\t]*(?:[-*•][ \\t]*)?(?:' +
    [
      'address|home address|postal address|mailing address|residential address|street address|billing address|shipping address|delivery address|registered address|correspondence address|permanent address|physical address|addr',
      'dirección|direccion|dirección postal|domicilio|domicilio fiscal|domicilio social|residencia|adreça|adreca|helbidea|enderezo',
      'adresse|adresse postale|domicile|siège social|siege social',
      'anschrift|adresse|wohnort|wohnanschrift|postanschrift|straße|strasse',
      'indirizzo|residenza|recapito|sede legale',
      'morada|endereço|endereco|residência|residencia',
      'adres|ev adresi|anwani',
    ].join('|') +
    ')[ \\t]*[:：][ \\t]*',
  'giu',
);

// A line that goes on an address block: a postal code with its town, or a town with its code.
const CONTINUATION_RE = new TwoForms(
  `^[ \\t]*(?:${POSTCODE}\\s+${TOWN}(?:,?\\s*${TOWN})?|(?:${TOWN},\\s*){0,2}${TOWN},?\\s+(?:[A-Z]{2}\\s+\\d{5}(?:-\\d{4})?|${UK_POST}|\\d{4,6}(?:-\\d{3})?))[ \\t.,]*$`,
  'u',
);
// A district or a town with its region, under a street line: "Wuse II, Abuja", "Rondebosch".
const PLACE_LINE_RE = new TwoForms(`^[ \\t]*${TOWN}(?:,\\s*${TOWN}){0,2}[ \\t.,]*$`, 'u');
const BOX_RE =
  /^(?:P\.?\s?O\.?\s?Box|Post Office Box|Private Bag|Apartado|Apdo|Postfach|Casella|Caixa Postal|B\.P\.|Boîte)/i;
const STREETISH = PATTERNS.map((p) => new TwoForms(`${BEFORE}(?:${p})`, 'u'));

function push(out, start, end) {
  if (end > start) out.push({ start, end, type: 'address', prio: PRIORITY.address });
}

// The end of the line from `i`, looked for no further than an address block line can be long.
function lineEnd(text, i) {
  const stop = Math.min(text.length, i + 400);
  for (let k = i; k < stop; k++) if (text.charCodeAt(k) === 10) return k;
  return stop;
}

// Trailing commas, blanks and dots are not part of an address.
function trimEnd(text, start, end) {
  while (end > start && /[\s,;:]/.test(text[end - 1])) end--;
  if (
    end > start &&
    text[end - 1] === '.' &&
    !/(?:\b[A-Z]|St|Rd|Ave|Dr|Pl|Sq|Cres|Blvd|Ln|Ct|str|Str)\.$/.test(text.slice(start, end))
  )
    end--;
  return end;
}

// Lines below a finding that carry on its block: the postal code and town, the country.
function continuation(text, end, out, box, written) {
  let at = end;
  for (let k = 0; k < 3; k++) {
    if (text[at] !== '\n' && !(text[at] === ',' && text[at + 1] === '\n')) {
      // The line must end with the finding.
      const rest = text.slice(at, lineEnd(text, at));
      if (rest.trim() !== '' && rest.trim() !== ',') return;
      at = lineEnd(text, at);
      if (at >= text.length) return;
    }
    const s = at + 1;
    const e = lineEnd(text, s);
    const line = text.slice(s, e);
    if (!CONTINUATION_RE.for(written).test(line)) {
      // A place line goes on the block only with a comma in it, a postal line below it, or
      // under a post-office box, which names its town on the next line.
      if (!PLACE_LINE_RE.for(written).test(line) || line.length > 60) return;
      const below = text.slice(e + 1, lineEnd(text, e + 1));
      if (!line.includes(',') && !CONTINUATION_RE.for(written).test(below) && !(k === 0 && box)) return;
    }
    const lead = line.length - line.trimStart().length;
    push(out, s + lead, trimEnd(text, s + lead, e));
    at = e;
  }
}

export function scanAddresses(text, out, written = asWritten(text)) {
  const found = [];
  let from = 0;
  let key;
  let m;
  const ahead = new NumberAhead(text);
  KEY_RE.lastIndex = 0;
  while ((key = KEY_RE.exec(text)) !== null) {
    m = streetAt(text, key.index, key.index + key[0].length, from, ahead, written);
    if (m === null) continue;
    let end = m.index + m[0].length;
    from = end;
    if (KEY_RE.lastIndex < end) KEY_RE.lastIndex = end;
    // "via Slack 3 times": after a bare number, a word of running text says it was no address.
    if (/^[Vv]ia\s/.test(m[0]) && /^\s+\p{Ll}{2,}/u.test(text.slice(end, end + 12))) continue;
    // A name broken over a line is no address; the match stays on its line.
    const nl = m[0].indexOf('\n');
    if (nl >= 0) end = m.index + nl;
    end = trimEnd(text, m.index, end);
    found.push({ start: m.index, end });
  }
  LABEL_RE.lastIndex = 0;
  while ((m = LABEL_RE.exec(text)) !== null) {
    const s = m.index + m[0].length;
    let e = lineEnd(text, s);
    if (s === e) {
      // The label on a line of its own: the block below it, to a blank line, three lines at most.
      let at = e;
      for (let k = 0; k < 3 && at < text.length; k++) {
        const ls = at + 1;
        const le = lineEnd(text, ls);
        const line = text.slice(ls, le);
        if (line.trim() === '' || line.length > 120) break;
        if (k === 0 && !/\d/.test(line) && !streetish(line, written)) break;
        const lead = line.length - line.trimStart().length;
        found.push({ start: ls + lead, end: trimEnd(text, ls, le) });
        at = le;
      }
      continue;
    }
    const cut = text.slice(s, e).search(/\s[|]\s|\t|\s{3,}|;\s*(?:tel|phone|email|e-mail|móvil|movil)/i);
    if (cut >= 0) e = s + cut;
    const value = text.slice(s, e);
    if (value.length > 160 || value.length < 4) continue;
    if (!/\d/.test(value) && !streetish(value, written)) continue;
    found.push({ start: s, end: trimEnd(text, s, e) });
  }
  if (found.length === 0) return;
  found.sort((a, b) => a.start - b.start || b.end - a.end);
  let last = -1;
  const kept = [];
  for (const f of found) {
    if (f.start < last) {
      const prev = kept[kept.length - 1];
      if (f.end > prev.end) prev.end = f.end;
      last = prev.end;
      continue;
    }
    kept.push({ ...f });
    last = f.end;
  }
  const more = [];
  for (const f of kept) {
    push(out, f.start, f.end);
    continuation(text, f.end, more, BOX_RE.test(text.slice(f.start, f.end)), written);
  }
  for (const f of more) if (!kept.some((k) => k.start < f.end && f.start < k.end)) out.push(f);
}
