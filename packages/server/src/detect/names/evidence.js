// @ts-check
// What stands around a candidate name, read once per candidate into one record: the cues that
// speak for a person (a label, a list, a title, a greeting, a sign-off, a speaker's place, a
// column of names, "according to", "her son", "X said") and those that speak against (a place
// before it, an article, a table column of something else, a heading). Each fact is read when
// the decision first asks for it, so a candidate that an early row settles costs no more.
// `Surroundings` reads them in one text; `Evidence` is the record of one candidate.

import { Context } from '../context.js';
import {
  AFTER_RE,
  BEFORE_RE,
  KIN_RE,
  LIST_LABEL_RE,
  NAME_HEADER_RE,
  PERSON_LABEL_RE,
  ORG_BESIDE,
  SIGNOFF_RE,
  TITLES,
} from './cues.js';
import { TwoForms } from './plane.js';
import { GIVEN, COMMON } from './lexicon.js';
import { LINE_REACH, UPPER, blankBetween, lineEndOf, lineStartOf, sentenceStart } from './reader.js';
import { PARTICLES } from './cues.js';

// How much a cue says: a strong one makes a name of any word that could be one, a medium one of
// words that all read as names, a weak one of words the lists know.
export const STRONG = 3;
export const MEDIUM = 2;
export const WEAK = 1;
export const NONE = 0;

// "in Rosario", "à Nice", "nach Essen": a single word there is a place more often than a person.
const PLACE_BEFORE_RE =
  /(?:^|[^\p{L}])(?:in|at|near|from|to|en|a|al|desde|hacia|cerca de|a|au|aux|en|pres de|de|nach|aus|in|bei|im|von|zu|da|di|in|a|em|no|na|para|de)\s+$/u;
// "Rosario is a city", "Jordan es un país": what the word names is said right after it.
const NOT_PERSON_AFTER_RE =
  /^\s*(?:,\s*)?(?:is|was|are|were|es|era|est|etait|ist|war|e|era|é)\s+(?:a|an|the|un|una|une|ein|eine|uno|um|uma|la|el|le|der|die|das)\s+(?:\p{L}+\s+)?(?:city|town|country|state|province|region|village|river|island|company|brand|product|firm|band|team|club|restaurant|hotel|ship|street|language|word|ciudad|pueblo|pais|provincia|region|empresa|marca|ville|pays|entreprise|marque|stadt|land|firma|marke|citta|paese|azienda|cidade|empresa)(?![\p{L}])/u;
const GREETING_BEFORE_RE = new TwoForms(
  /(?:^|[^\p{L}])(?:dear|hi|hello|hey|hola|estimad[oa]s?|querid[oa]s?|bonjour|bonsoir|salut|cher|chere|liebe|lieber|hallo|gentile|gentilissim[oa]|car[oa]|ciao|buongiorno|prezad[oa]s?|ola|oi|bom dia|boa tarde|buenos dias|buenas tardes|bon dia|kaixo|merhaba|sayin|habari|jambo|sehr geehrte[rs]?)\s*,?\s*$/u
    .source,
  'u',
);
const VERB_AFTER_RE = /^\s+(?!(?:you|we|i|they|he|she|it|be|not|is|are|this|that|the|a|an)\b)\p{Ll}{2,}/u;
const ARTICLE_BEFORE_RE =
  /(?:^|[^\p{L}'])(?:the|a|an|this|that|our|your|el|la|los|las|un|una|este|esta|le|les|une|ce|cette|der|die|das|den|dem|ein|eine|il|lo|gli|uno|o|os|as|um|uma)\s+$/u;
const JOINED_AFTER_RE = new TwoForms(/^\s+(?:and|y|e|et|und|i|ve|na|&)\s+(\p{Lu}[\p{Ll}\p{M}'’-]+)/u.source, 'u');
const JOINED_BEFORE_RE = new TwoForms(
  /(?:^|[^\p{L}])(\p{L}[\p{L}\p{M}'’-]+)\s+(?:and|y|e|et|und|i|ve|na|&)\s+$/u.source,
  'u',
);
const LEFT_SPAN = 80;
// The part of the left context that prepositions, titles, greetings and kin words are looked
// for in; a label and its line start may stand further back.
const NEAR_SPAN = 36;
const HEADING_MOST = 90;
const SIGNOFF_REACH = 100;
const RIGHT_SPAN = 48;
// The delimiters of a table's rows, in the order a line holding several is read by.
const DELIMITERS = ['\t', ';', '|', ','];
// The characters whose next place is remembered while a text is read: the delimiters, then the
// line break.
const SOUGHT = [...DELIMITERS, '\n'];
const LINE_BREAK = 4;
const HEADER_CELL_MOST = 48;
const NOT_CELL_RE = /[:：?!—–]|[.] \p{Lu}|\d/u;
const NOT_ROW_RE = /[:：][ \t]|[?!][ \t]*(?:$|\p{Lu})|[.] \p{Lu}\p{Ll}+ \p{Ll}/u;

// A street type before the run, with nothing but words in lower case between ("calle de la"). The
// address pass (addresses.js) finds the street itself; this only keeps its name from being taken
// for a person, as STREET_WORDS does for street types among a run's words (cues.js).
const STREET_TYPES =
  'calle|c\\/|avda|avenida|carrer|rua|rue|via|viale|piazza|corso|largo|praca|plaza|paseo|passeig|strasse|platz|street|road';
const STREET_BEFORE_RE = new RegExp(`(?:^|[^\\p{L}])(?:${STREET_TYPES})\\s+(?:\\p{Ll}+\\s+)*$`, 'iu');
// What that pattern needs somewhere, found without reading from every position: one of the
// street types in either case, or one of the two characters that its case folding reads as an
// ASCII letter (ſ as s, the Kelvin sign as k).
const STREET_HINT = new RegExp(`${STREET_TYPES}|[\\u017f\\u212a]`, 'i');

// Whether an address in angle brackets or parentheses follows `end` on its line ("Ana <a@b.es>").
const MAIL_AFTER_RE = /^\s*[<(]\s*[^\s<>()@]+@[^\s<>()]+[>)]/;

// A speaker's line above or below: "Jess: ok then", "[09:15] Amir: yes", "Ana (soporte): vale, ya
// está"; a form's "Date: 05.03.2024" is none (a time before it or words in lower case after it).
const SPEAKER_LINE_RE =
  /^\s*(?:\[[^\]]{1,24}\]\s*\S|(?:\d{1,2}[:.]\d{2}\s+)?\p{Lu}[\p{L}'’.-]{0,30}(?: \p{Lu}[\p{L}'’.-]{0,30})?(?:\s*\([^)\n]{1,30}\))?\s?:\s+(?:[^\n]*?(?<![\p{L}])\p{Ll}{2,}){2})/u;
// What may stand between a speaker's name and the colon: a role in parentheses.
const SPEAKER_COLON_RE = /^(?:\s*\([^)\n]{1,30}\))?\s?:\s/;
// A chat export's header: the name alone on its line, then the time ("Ana Ruiz  9:12 AM").
const TIME_AFTER_RE =
  /^[ \t]+(?:\d{1,2}[:.]\d{2}(?:[:.]\d{2})?(?:\s?[AaPp]\.?[Mm]\.?)?|(?:today|yesterday|hoy|ayer|heute|gestern|oggi|ieri|hoje|ontem|aujourd'hui|hier|vandaag|gisteren|dzisiaj|wczoraj)\s+(?:at\s+)?\d{1,2}[:.]\d{2})[ \t]*$/i;
// A CV's heading before its owner's name ("Curriculum - Tobiasz Wrzesniewski", "CV – Ana Ruiz").
const CV_BEFORE_RE =
  /^[ \t]*(?:curriculum vitae|curriculum|curriculo|curricolo|cv|c\.v\.|resume|lebenslauf|levensloop)[ \t]*[-–—:|·][ \t]*$/;
// Headings a name stands alone under at the top of a CV, an obituary or a notice.
const HEADING_ABOVE_RE =
  /^(?:curriculum vitae|curriculum|curriculo|curricolo|cv|c\.v\.|resume|lebenslauf|levensloop|zyciorys|persoonlijke gegevens|personliche daten|datos personales|dati personali|dados pessoais|donnees personnelles|esquela|necrologia|necrologica|obituary|in memoriam|traueranzeige|avis de deces|faleceu|falleci[oó]|e mancat[oa]|e venut[oa] a mancare|overleden|zmarl[a]?|nekrolog)\b/;
// A legal form after a name: it is a company's ("Barilla Logistica S.p.A.", "Nowak Sp. z o.o.").
const LEGAL_FORM_AFTER_RE =
  /^[ \t]*,?[ \t]*(?:S\.\s?p\.\s?A\.?|SpA|S\.\s?r\.\s?l\.?|Srl|S\.\s?A\.?(?:\s?S\.?)?|S\.\s?L\.?(?:\s?U\.?)?|S\.\s?C\.|SARL|SAS|GmbH|AG|KG|OHG|e\.\s?V\.|B\.\s?V\.?|N\.\s?V\.?|BV|NV|Ltd\.?|Limited|LLC|LLP|Inc\.?|PLC|plc|Lda\.?|Ltda\.?|Sp\.\s?z\s?o\.\s?o\.?|S\.\s?K\.\s?A\.?|Oy|AB|A\/S|ApS|& Co\.?|& Cie\.?|& Sons|& Söhne|& Fils|& Figli|e Figli|& Zn\.?)(?![\p{L}])/u;
// A year range or a start year after a name on its line: a CV's employer or job title
// ("Deloitte (2015–2019)", "Stagiaire, Thales (2017)").
const YEARS_AFTER_RE =
  /^[^\n]{0,60}?\(\s*(?:19|20)\d\d\b|^[^\n]{0,60}?\b(?:19|20)\d\d\s*[-–—]\s*(?:(?:19|20)\d\d|present|heute|actualidad|oggi|presente|atual|heden|obecnie|aujourd'hui|today|now|current)/i;

// The word of letters and dots that `left` ends with before its trailing blanks, read without a
// pattern where it is all ASCII: null where there is none, undefined where a character beyond
// ASCII leaves it to the pattern.
function lastWord(left) {
  let k = left.length - 1;
  let c = left.charCodeAt(k);
  if (!(c === 32 || (c >= 9 && c <= 13))) return c < 128 ? null : undefined;
  while (c === 32 || (c >= 9 && c <= 13)) c = left.charCodeAt(--k);
  if (k < 0) return null;
  const end = k + 1;
  for (; k >= 0; c = left.charCodeAt(--k)) {
    if (c >= 128) return undefined;
    if (!((c >= 97 && c <= 122) || (c >= 65 && c <= 90) || c === 46)) break;
  }
  return end - k > 1 ? left.slice(k + 1, end) : null;
}

// A courtesy title right before the name, as running text writes it ("il dott. Rossi", "la
// señora García"); a title of one or two letters counts only with its dot ("M. Dupont").
function titleBefore(left, fast) {
  const word = fast ? lastWord(left) : undefined;
  if (word === null) return false;
  let title = word;
  let dot = false;
  if (word === undefined) {
    const m = /(?:^|[^\p{L}.])([\p{L}.]+?)(\.?)\s+$/u.exec(left);
    if (!m) return false;
    title = m[1];
    dot = m[2] === '.';
  } else if (word.length > 1 && word.endsWith('.')) {
    title = word.slice(0, -1);
    dot = true;
  }
  if (!TITLES.has(title)) return false;
  return dot || title.length > 2 || /^(?:mr|ms|dr|sr)$/.test(title);
}

const ASCII_LOWER_RE = /^[a-z]+$/;
// Whether the character at `k` is a letter in lower case, or any letter.
function lowerAt(text, k) {
  const c = text.charCodeAt(k);
  return (c >= 97 && c <= 122) || (c >= 128 && /\p{Ll}/u.test(text[k]));
}
function letterAt(text, k) {
  const c = text.charCodeAt(k);
  return (c >= 97 && c <= 122) || (c >= 65 && c <= 90) || (c >= 128 && /\p{L}/u.test(text[k]));
}

// Whether a colon stands in the `reach` characters before `at`.
export function colonBefore(text, at, reach) {
  for (let k = at - 1, stop = Math.max(0, at - reach); k >= stop; k--) if (text.charCodeAt(k) === 58) return true;
  return false;
}

// Whether a word opens the phrase around a name rather than the name ("Secondo Luca").
const cueWords = new Map();
const CUE_MOST = 20000;

// The cues of one text, read around any candidate in it. `fast`: with the speed shortcuts
// (remembered line starts and delimiters, patterns tried only where a cheap look says they can
// match); without, every cue is read in full, as the differential check compares.
export class Surroundings {
  constructor(text, { above, written, lex, fold, fast }) {
    this.text = text;
    this.above = above;
    this.written = written;
    this.lex = lex;
    this.fold = fold;
    this.fast = fast;
    this.tables = null;
    this.newline = -1; // the last line break before newlineBefore (-1: none)
    this.newlineBefore = 0;
    this.soughtAt = SOUGHT.map(() => -1);
    this.soughtSince = SOUGHT.map(() => Infinity);
  }

  // The start of the line around a run's start, as lineStartOf finds it: runs come in text order,
  // and the stretch before the last one asked about is not read again.
  lineStartAt(i) {
    if (!this.fast || i < this.newlineBefore) return lineStartOf(this.text, i);
    let nl = this.newline;
    for (let k = i - 1; k >= this.newlineBefore; k--) {
      if (this.text.charCodeAt(k) === 10) {
        nl = k;
        break;
      }
    }
    this.newline = nl;
    this.newlineBefore = i;
    const stop = Math.max(0, i - LINE_REACH);
    return nl >= stop ? nl + 1 : stop;
  }

  // Where the first SOUGHT[i] at or after `from` stands (Infinity: none). Names are judged in
  // text order: each character is looked for once between its places, not once a line.
  nextFrom(i, from) {
    const { soughtAt, soughtSince } = this;
    if (!this.fast || from < soughtSince[i] || from > soughtAt[i]) {
      const at = this.text.indexOf(SOUGHT[i], from);
      soughtAt[i] = at < 0 ? Infinity : at;
      soughtSince[i] = from;
    }
    return soughtAt[i];
  }

  // The left context that cues are read in, folded.
  nearOf(start, lineStart) {
    return this.fold(this.text.slice(Math.max(lineStart, start - NEAR_SPAN), start));
  }

  isCue(f) {
    const read = () => BEFORE_RE.for(this.written).test(f + ' ') || KIN_RE.for(this.written).test(f + ' ');
    if (!this.fast) return read();
    let cue = cueWords.get(f);
    if (cue === undefined) {
      cue = read();
      if (cueWords.size >= CUE_MOST) cueWords.clear();
      cueWords.set(f, cue);
    }
    return cue;
  }

  titleBefore(near) {
    return titleBefore(near, this.fast);
  }

  // A street type before the run ("calle de la Rosa"): the run names the street.
  streetBefore(start, lineStart) {
    const left = this.text.slice(Math.max(lineStart, start - LEFT_SPAN), start);
    return (!this.fast || STREET_HINT.test(left)) && STREET_BEFORE_RE.test(left);
  }

  // An ampersand right before or after the run ("Marks & Spencer"), unless given names stand on
  // both sides of it ("Nerea & Iñaki", "Camila Ribeiro & Lucas Andrade").
  ampersandBeside(start, end, first) {
    const { text } = this;
    let near = false;
    for (let k = Math.max(0, start - 3); k < start && !near; k++) near = text.charCodeAt(k) === 38;
    for (let k = end; k < Math.min(text.length, end + 3) && !near; k++) near = text.charCodeAt(k) === 38;
    if (!near) return false;
    const before = /(\p{Lu}[\p{L}'’-]*)(?:\s+\p{Lu}[\p{L}'’-]*)?\s+&\s*$/u.exec(
      text.slice(Math.max(0, start - 40), start),
    );
    const next = /^\s*&\s+(\p{L}[\p{L}'’-]*)/u.exec(text.slice(end, end + 40));
    if (!before && !next) return false;
    const given = (w) => (this.lex.of(this.fold(w)) & (GIVEN | COMMON)) === GIVEN;
    if (!given(first)) return true;
    return !given((before ?? next)[1]);
  }

  mailAfter(end) {
    const { text } = this;
    if (this.fast) {
      let k = end;
      let c = text.charCodeAt(k);
      while (c === 32 || c === 9 || c === 11 || c === 12 || c === 13) c = text.charCodeAt(++k);
      if (c !== 60 && c !== 40 && !(c >= 128)) return false;
    }
    return MAIL_AFTER_RE.test(text.slice(end, lineEndOf(text, end, RIGHT_SPAN)));
  }

  // Whether what stands around a name makes it one whatever its words: a label, a list, an
  // address after it, a column of names, a sign-off or a title.
  strongCue(start, end, lineStart, near) {
    return (
      this.anchoredAt(start, end, lineStart) || this.labelledAt(start, end, lineStart, near) || this.titleBefore(near)
    );
  }

  // Whether the line says a name stands here: a label before it, a list, an address after it, a
  // column of names, a sign-off above it or a label on the line above.
  labelledAt(start, end, lineStart, near) {
    const { text } = this;
    return (
      (/[:：]\s*$/.test(near) &&
        PERSON_LABEL_RE.test(this.fold(text.slice(Math.max(lineStart, start - LEFT_SPAN), start)))) ||
      this.listLine(lineStart, start) ||
      this.mailAfter(end) ||
      this.inNameColumn(start, lineStart) ||
      this.signedAfter(start, end, lineStart) ||
      this.labelAbove(start, lineStart) ||
      this.chatHeader(start, end, lineStart) ||
      this.afterMark(start, lineStart, /[—–\-:|·]/)
    );
  }

  // A dash signature or a CV's heading before the name: what the character before it (blanks
  // aside) says may stand there is read only where it stands.
  afterMark(start, lineStart, marks) {
    const { text } = this;
    let k = start - 1;
    while (k >= lineStart && (text[k] === ' ' || text[k] === '\t')) k--;
    if (k < lineStart || !marks.test(text[k])) return false;
    return this.dashSigned(start, lineStart) || CV_BEFORE_RE.test(this.fold(text.slice(lineStart, start)));
  }

  // A name after a dash alone on the text's last line: a post's or a letter's signature ("— Sue").
  dashSigned(start, lineStart) {
    const { text } = this;
    const end = lineEndOf(text, start, SIGNOFF_REACH);
    return (
      /^[ \t]*(?:—|–|--|-)[ \t]*$/.test(text.slice(lineStart, start)) &&
      text.length - end <= SIGNOFF_REACH &&
      /^[\p{L}\p{M}'’. -]*$/u.test(text.slice(start, end)) &&
      blankBetween(text, end, text.length)
    );
  }

  // A chat export's header line: the name alone at its start and the time after it.
  chatHeader(start, end, lineStart) {
    const { text } = this;
    return (
      blankBetween(text, lineStart, start) && TIME_AFTER_RE.test(text.slice(end, lineEndOf(text, end, RIGHT_SPAN)))
    );
  }

  // A name alone on its line under a CV's or a notice's heading.
  aloneAtTop(start, end, lineStart) {
    const { text } = this;
    if (!blankBetween(text, lineStart, start)) return false;
    if (!blankBetween(text, end, lineEndOf(text, end, SIGNOFF_REACH))) return false;
    let k = lineStart - 1;
    for (let up = 0; up < 3 && k > 0; up++) {
      const ps = lineStartOf(text, k);
      const prev = text.slice(ps, k).trim();
      k = ps - 1;
      if (prev === '') {
        up--;
        if (ps === 0) break;
        continue;
      }
      return HEADING_ABOVE_RE.test(this.fold(prev));
    }
    return false;
  }

  // Whether the run from `start` to `end` is all its line holds.
  aloneOnLine(start, end, lineStart) {
    const { text } = this;
    return blankBetween(text, lineStart, start) && blankBetween(text, end, lineEndOf(text, end, HEADING_MOST));
  }

  // A lower-case word right before or after the run that names a company, a shop or a venue.
  orgBeside(start, end) {
    const { text } = this;
    // The word right before and the word right after, read by hand.
    let b = start - 1;
    if (text.charCodeAt(b) === 32 || text.charCodeAt(b) === 9) {
      let a = b;
      while (a > 0 && lowerAt(text, a - 1)) a--;
      if (a < b && !(a > 0 && letterAt(text, a - 1)) && this.orgWord(a, b)) return true;
    }
    b = end;
    if (text.charCodeAt(b) === 32 || text.charCodeAt(b) === 9) {
      let z = b + 1;
      while (z < text.length && lowerAt(text, z)) z++;
      if (z > b + 1 && !letterAt(text, z) && this.orgWord(b + 1, z)) return true;
    }
    return false;
  }

  orgWord(from, to) {
    const w = this.text.slice(from, to);
    return ORG_BESIDE.has(ASCII_LOWER_RE.test(w) ? w : this.fold(w));
  }

  legalFormAfter(end) {
    const { text } = this;
    // A legal form starts with a capital, "&" or "e" after a blank or a comma.
    let k = end;
    if (text[k] === ',') k++;
    if (text[k] !== ' ' && text[k] !== '\t') return false;
    const c = text.charCodeAt(k + 1);
    if (!((c >= 65 && c <= 90) || c === 38 || c === 101)) return false;
    return LEGAL_FORM_AFTER_RE.test(text.slice(end, end + 24));
  }

  yearsAfter(end) {
    const { text } = this;
    const lineEnd = lineEndOf(text, end, 80);
    // A year of this century or the last somewhere on the rest of the line.
    let digits = false;
    for (let k = end; k + 3 < lineEnd && !digits; k++) {
      const c = text.charCodeAt(k);
      const d = text.charCodeAt(k + 1);
      digits =
        ((c === 49 && d === 57) || (c === 50 && d === 48)) &&
        text.charCodeAt(k + 2) <= 57 &&
        text.charCodeAt(k + 2) >= 48;
    }
    return digits && YEARS_AFTER_RE.test(text.slice(end, lineEnd));
  }

  // Whether a lone word that no list names that no list names has a cue that takes it on its own: a strong one, a
  // speaker's colon, a greeting, a sign-off or a kin word before it.
  wordNamed(info, start, end, lineStart) {
    const { text, written } = this;
    const near = this.nearOf(start, lineStart);
    if (this.strongCue(start, end, lineStart, near)) return true;
    const lineEnd = lineEndOf(text, end, RIGHT_SPAN);
    const before = text.slice(Math.max(lineStart, start - NEAR_SPAN), start);
    if (this.speakerAt([{ info }], start, lineStart, lineEnd, before, text.slice(end, lineEnd))) return true;
    return (
      GREETING_BEFORE_RE.for(written).test(near) ||
      (/,\s*$/.test(near) && this.signoffSameLine(near)) ||
      KIN_RE.for(written).test(near)
    );
  }

  // A speaker in a chat or a transcript: the name opens its line, a colon follows it, and a
  // sentence follows the colon (a form's label is followed by its value).
  speakerAt(words, start, lineStart, lineEnd, before, right) {
    const stamped = /^\s*(?:\[[^\]]{1,24}\]|\d{1,2}[:.]\d{2}(?::\d{2})?)\s*$/.test(before);
    return (
      SPEAKER_COLON_RE.test(right) &&
      start - lineStart <= NEAR_SPAN &&
      (stamped || /^\s*$/.test(before)) &&
      (right.match(/(?<![\p{L}])\p{Ll}{2,}/gu)?.length ?? 0) >= (stamped ? 1 : 2) &&
      !words.some((t) => t.info.never || PERSON_LABEL_RE.test(t.info.f + ':')) &&
      (words.every((t) => t.info.named && !t.info.common) || this.speakerNearby(lineStart, lineEnd))
    );
  }

  // A line that reads as a heading: most of its words capitalised and no sentence in it.
  headingLine(lineStart, lineEnd) {
    if (lineEnd - lineStart >= HEADING_MOST) return false;
    if (lineEnd < this.text.length && this.text.charCodeAt(lineEnd) !== 10) return false;
    const line = this.text.slice(lineStart, lineEnd);
    if (/[.!?]\s|,/.test(line)) return false;
    const ws = line.split(/\s+/).filter((w) => /\p{L}/u.test(w));
    if (ws.length < 3) return false;
    const caps = ws.filter((w) => UPPER.test(w[0]) || PARTICLES.has(w)).length;
    return caps === ws.length;
  }

  // "Thanks, Marta" / "Best, Ana" / "Un saludo, Jordi".
  signoffSameLine(left) {
    const m = /([\p{L}' ]+),\s*$/u.exec(left);
    return m !== null && SIGNOFF_RE.test(m[1].trim());
  }

  // Whether the line above or below opens with a speaker too ("Jess: ok", "[09:15] Amir: yes").
  speakerNearby(lineStart, lineEnd) {
    const { text } = this;
    if (lineStart >= 2) {
      const ps = lineStartOf(text, lineStart - 1);
      if (SPEAKER_LINE_RE.test(text.slice(ps, lineStart - 1))) return true;
    }
    if (lineEnd < text.length && text.charCodeAt(lineEnd) === 10) {
      const next = text.slice(lineEnd + 1, lineEndOf(text, lineEnd + 1, 120));
      if (SPEAKER_LINE_RE.test(next)) return true;
    }
    return false;
  }

  // "X and Y" where the other of the two is a given name of its own.
  joinedToName(near, right) {
    const { lex } = this;
    const after = JOINED_AFTER_RE.for(this.written).exec(right);
    if (after && (lex.of(this.fold(after[1])) & GIVEN) !== 0) return true;
    const before = JOINED_BEFORE_RE.for(this.written).exec(near);
    // `near` is folded: the word before is looked up as it is.
    return before !== null && (lex.of(before[1]) & (GIVEN | COMMON)) === GIVEN;
  }

  // Whether the run from `start` to `end` stands where a name is expected whatever its words:
  // after a label, in a list of people, in a column of names, alone under a sign-off.
  anchoredAt(start, end, lineStart) {
    const { text } = this;
    // Each of these needs the run at the start of its line, after a colon or after a
    // delimiter: the character before it (blanks and quotes aside) says which may apply.
    let k = start - 1;
    while (k >= lineStart && (text[k] === ' ' || text[k] === '\t' || text[k] === '"')) k--;
    const prev = k < lineStart ? '' : text[k];
    if (prev === ':' || prev === '：') {
      const before = this.fold(text.slice(Math.max(lineStart, start - LEFT_SPAN), start));
      if (PERSON_LABEL_RE.test(before)) return true;
    }
    if (
      prev !== '' &&
      prev !== ',' &&
      prev !== ';' &&
      prev !== '|' &&
      text[k] !== '\t' &&
      !this.listLine(lineStart, start)
    )
      return false;
    if (this.listLine(lineStart, start)) return true;
    if (this.inNameColumn(start, lineStart)) return true;
    if (prev !== '') return false;
    if (this.signedAfter(start, end, lineStart)) return true;
    return this.labelAbove(start, lineStart);
  }

  // Labels whose value is a list of people ("Attendees:", "To:") at the start of the line.
  listLine(lineStart, start) {
    const { text } = this;
    const stop = Math.min(start, lineStart + 40);
    // Such a label opens its line, after blanks and a bullet: a digit or a mark there is none.
    let k = lineStart;
    let c = text.charCodeAt(k);
    while (k < stop && (c === 32 || (c >= 9 && c <= 13) || c === 45 || c === 42)) c = text.charCodeAt(++k);
    if (k < stop && c < 128 && !((c >= 97 && c <= 122) || (c >= 65 && c <= 90))) return false;
    const head = text.slice(lineStart, stop);
    if (!/[:：]/.test(head)) return false;
    return LIST_LABEL_RE.test(this.fold(head));
  }

  // A name alone on its line (perhaps with a role after a comma or a dash) under a sign-off.
  signedAfter(start, end, lineStart) {
    const { text } = this;
    if (!blankBetween(text, lineStart, start)) return false;
    const lineEnd = lineEndOf(text, end, SIGNOFF_REACH);
    const rest = text.slice(end, lineEnd).trim();
    if (rest !== '' && !/^[,|–—-]/.test(rest) && !/^\(/.test(rest)) return false;
    // The previous lines, back over blank ones, up to two lines up and never further than a
    // piece of a large text looks back.
    let k = lineStart - 1;
    const stop = lineStart - SIGNOFF_REACH;
    for (let up = 0; up < 2 && k > 0 && lineStartOf(text, k) >= stop; up++) {
      const ps = lineStartOf(text, k);
      const prev = text.slice(ps, k).trim();
      k = ps - 1;
      if (prev === '') {
        up--;
        if (ps === 0) break;
        continue;
      }
      // A sign-off alone on its line, or closing it after a sentence ("Thanks for the link. Un
      // saludo,").
      const folded = this.fold(prev);
      if (SIGNOFF_RE.test(folded)) return true;
      const last = /[.!?…]\s+([^.!?…]{2,40})$/.exec(folded);
      if (last !== null && SIGNOFF_RE.test(last[1])) return true;
      // A name under another name's line in a signature block is not read here.
      return false;
    }
    return false;
  }

  // Whether the value at `start` sits in a column of a table whose header names people.
  inNameColumn(start, lineStart) {
    const cell = this.columnHeader(start, lineStart);
    return cell !== null && NAME_HEADER_RE.test(cell);
  }

  // The header cell of the column the value at `start` sits in, when its line is a row of a
  // delimited table with a header above; null otherwise.
  columnHeader(start, lineStart) {
    const { text } = this;
    if (lineStart === 0) return null;
    // The delimiter of the line, to its end or 200 characters past the value: a tab where it
    // holds one, else a semicolon, else a bar, else a comma.
    const end = Math.min(this.nextFrom(LINE_BREAK, start), start + 200, text.length);
    let delim = null;
    for (let d = 0; d < DELIMITERS.length && delim === null; d++)
      if (this.nextFrom(d, lineStart) < end) delim = DELIMITERS[d];
    if (delim === null) return null;
    this.tables ??= new Context(text, this.above);
    const top = this.tables.blockTop(lineStart, delim);
    let header;
    if (top === -1) header = this.above?.[delim];
    else if (top < lineStart) header = text.slice(top, lineEndOf(text, top, 400));
    if (typeof header !== 'string') return null;
    // The column: delimiters before the value, outside quotes.
    let col = 0;
    let quoted = false;
    for (let k = lineStart; k < start; k++) {
      const c = text[k];
      if (c === '"') quoted = !quoted;
      else if (c === delim && !quoted) col++;
    }
    const cells = header.split(delim);
    const cell = cells[col];
    if (cell === undefined) return null;
    // Lines of prose or of a form with commas in them are no table: a header's cells are short
    // words, as many as the row's, and neither holds a sentence or a label.
    if (cells.some((c) => c.length > HEADER_CELL_MOST || NOT_CELL_RE.test(c))) return null;
    // Two cells parted by a comma and a blank are a phrase's more often than a header's.
    if (delim === ',' && cells.length === 2 && /^\s/.test(cells[1])) return null;
    let row = 0;
    quoted = false;
    const lineEnd = lineEndOf(text, lineStart);
    for (let k = lineStart; k < lineEnd; k++) {
      const c = text[k];
      if (c === '"') quoted = !quoted;
      else if (c === delim && !quoted) row++;
    }
    if (row !== cells.length - 1 || NOT_ROW_RE.test(text.slice(lineStart, lineEnd).replace(/"[^"]*"/g, '')))
      return null;
    return cell.replace(/[_\-"]+/g, ' ').trim();
  }

  // A label alone on the line above the name ("Enviar a:", "Ship to:").
  labelAbove(start, lineStart) {
    const { text } = this;
    if (lineStart < 2 || !blankBetween(text, lineStart, start)) return false;
    const ps = lineStartOf(text, lineStart - 1);
    const prev = text.slice(ps, lineStart - 1);
    return prev.length <= 60 && /[:：]\s*$/.test(prev) && PERSON_LABEL_RE.test(this.fold(prev.trimEnd()));
  }
}

// The record of one candidate: the words taken for the name (`name`, tokens with their `info`),
// the cue the run itself holds before them (`runCue`: a title or greeting among its words, or
// the place the run stands in), and every other fact read when first asked for.
export class Evidence {
  // The facts, each read when first asked for.
  /** @type {number | undefined} */ _lineEnd;
  /** @type {string | undefined} */ _before;
  /** @type {string | undefined} */ _near;
  /** @type {string | undefined} */ _right;
  /** @type {string | undefined} */ _rightFolded;
  /** @type {boolean | undefined} */ _labelled;
  /** @type {boolean | undefined} */ _titleBefore;
  /** @type {boolean | undefined} */ _speaker;
  /** @type {boolean | undefined} */ _joinedGiven;
  /** @type {boolean | undefined} */ _aloneAtTop;
  /** @type {boolean | undefined} */ _greetingBefore;
  /** @type {boolean | undefined} */ _signoffBefore;
  /** @type {boolean | undefined} */ _kinBefore;
  /** @type {boolean | undefined} */ _wordBefore;
  /** @type {boolean | undefined} */ _verbAfter;
  /** @type {number | undefined} */ _tier;
  /** @type {boolean | undefined} */ _sentenceInitial;
  /** @type {boolean | undefined} */ _heading;
  /** @type {boolean | undefined} */ _placeBefore;
  /** @type {boolean | undefined} */ _notPersonAfter;
  /** @type {boolean | undefined} */ _articleBefore;
  /** @type {boolean | undefined} */ _inTable;
  /** @type {boolean | undefined} */ _verbFollows;

  constructor(s, name, lineStart, runTier, joinedBy) {
    this.s = s;
    this.name = name;
    this.lineStart = lineStart;
    this.runTier = runTier;
    this.joinedBy = joinedBy;
    this.start = name[0].start;
    this.end = name[name.length - 1].end;
    this.n = name.length;
    const words = [];
    let lex = 0;
    let nameLike = 0;
    let strongWords = 0;
    let allUpper = true;
    for (const t of name) {
      const info = t.info;
      if (info.initial || info.particle) continue;
      words.push(t);
      if (info.named && !info.never) lex++;
      if (info.nameLike) nameLike++;
      if (info.nameLike && info.strong) strongWords++;
      if (!info.upper) allUpper = false;
    }
    this.words = words;
    this.wn = words.length;
    this.lex = lex;
    this.nameLike = nameLike;
    this.strongWords = strongWords;
    this.allUpper = allUpper;
    this.one = words[0]?.info;
  }

  get lineEnd() {
    return (this._lineEnd ??= lineEndOf(this.s.text, this.end, RIGHT_SPAN));
  }
  get before() {
    return (this._before ??= this.s.text.slice(Math.max(this.lineStart, this.start - NEAR_SPAN), this.start));
  }
  get near() {
    return (this._near ??= this.s.fold(this.before));
  }
  get right() {
    return (this._right ??= this.s.text.slice(this.end, this.lineEnd));
  }
  get rightFolded() {
    return (this._rightFolded ??= this.s.fold(this.right));
  }

  // Cues for a person.
  get labelled() {
    return (this._labelled ??= this.s.labelledAt(this.start, this.end, this.lineStart, this.near));
  }
  get titleBefore() {
    return (this._titleBefore ??= this.s.titleBefore(this.near));
  }
  get speaker() {
    return (this._speaker ??= this.s.speakerAt(
      this.words,
      this.start,
      this.lineStart,
      this.lineEnd,
      this.before,
      this.right,
    ));
  }
  // Alone on its line under a heading: a name of two words or more that the lists know (one in
  // capitals needs two of them).
  get aloneAtTop() {
    return (this._aloneAtTop ??=
      this.wn >= 2 && this.lex >= (this.allUpper ? 2 : 1) && this.s.aloneAtTop(this.start, this.end, this.lineStart));
  }
  get joinedGiven() {
    return (this._joinedGiven ??= this.wn === 1 && this.one.given && this.s.joinedToName(this.near, this.right));
  }
  get greetingBefore() {
    return (this._greetingBefore ??= GREETING_BEFORE_RE.for(this.s.written).test(this.near));
  }
  get signoffBefore() {
    return (this._signoffBefore ??= /,\s*$/.test(this.near) && this.s.signoffSameLine(this.near));
  }
  get kinBefore() {
    return (this._kinBefore ??= KIN_RE.for(this.s.written).test(this.near));
  }
  get wordBefore() {
    return (this._wordBefore ??= BEFORE_RE.for(this.s.written).test(this.near));
  }
  get verbAfter() {
    return (this._verbAfter ??= AFTER_RE.test(this.rightFolded));
  }

  // How much the cues around the candidate say, the strongest that holds: the run's own place
  // or words; a label, list, address, column or sign-off; a speaker's place; a given name joined
  // to another; then, where nothing stronger holds, a title, a greeting, a sign-off on the line,
  // a kin word, or a preposition before it or a verb after it.
  get tier() {
    return (this._tier ??= this.readTier());
  }

  readTier() {
    let t = this.runTier;
    if (t < STRONG && this.labelled) t = STRONG;
    if (t < STRONG && this.wn === 1 && this.allUpper) return t < MEDIUM && this.titleBefore ? STRONG : t;
    if (t < MEDIUM && (this.speaker || this.aloneAtTop)) t = MEDIUM;
    if (t < WEAK && this.joinedGiven) t = WEAK;
    if (t < MEDIUM) {
      if (this.titleBefore) t = STRONG;
      else if (this.greetingBefore || this.signoffBefore || this.kinBefore) t = MEDIUM;
      else if (this.wordBefore || this.verbAfter || this.joinedBy) t = WEAK;
    }
    return t;
  }

  // Where it stands.
  get sentenceInitial() {
    return (this._sentenceInitial ??= sentenceStart(this.s.text, this.start, this.lineStart));
  }
  // A heading's words, unless the name is all its line holds ("Adebayo Oluwaseyi Ogundipe" on a
  // CV's first line).
  get heading() {
    return (this._heading ??=
      this.s.headingLine(this.lineStart, lineEndOf(this.s.text, this.end, HEADING_MOST)) &&
      !this.s.aloneOnLine(this.start, this.end, this.lineStart));
  }

  // Cues against.
  get placeBefore() {
    return (this._placeBefore ??= PLACE_BEFORE_RE.test(this.near));
  }
  get notPersonAfter() {
    return (this._notPersonAfter ??= NOT_PERSON_AFTER_RE.test(this.rightFolded));
  }
  get articleBefore() {
    return (this._articleBefore ??= ARTICLE_BEFORE_RE.test(this.near));
  }
  get inTable() {
    return (this._inTable ??= this.s.columnHeader(this.start, this.lineStart) !== null);
  }
  get verbFollows() {
    return (this._verbFollows ??= VERB_AFTER_RE.test(this.right));
  }
}
