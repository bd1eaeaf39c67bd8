// @ts-check
// Person names found the way a careful reader finds them, without a model: runs of capitalised
// words (with the particles of the languages we read, initials, hyphens and apostrophes), judged
// by what stands around them (a title, a greeting, a form label, a sign-off, "according to",
// "her son", "X said", a table column of names, a display name before an e-mail address) and by
// their own words (given and family names of many origins; common words, places, months,
// companies and streets speak against). A name that a text has already shown in full is then
// known wherever else it stands in that text.

import { Context } from '../context.js';
import { PRIORITY } from '../priority.js';
import {
  AFTER_RE,
  BEFORE_RE,
  GREETINGS,
  KIN_RE,
  LIST_LABEL_RE,
  NAME_HEADER_RE,
  NEVER,
  ORG_WORDS,
  PARTICLES,
  PERSON_LABEL_RE,
  SIGNOFF_RE,
  STREET_WORDS,
  TITLES,
} from './cues.js';
import { TwoForms, asWritten } from './plane.js';
import { CALENDAR, COMMON, FAMILY, GIVEN, JOB, PLACE, fold, lexicon } from './lexicon.js';

const STRONG = 3;
const MEDIUM = 2;
const WEAK = 1;
const NONE = 0;

// Where a capitalised word may begin: the capitals of the Latin script (with lower-case letters
// of its extended blocks, which WORD then turns down), found without a Unicode class, several
// times cheaper over a long text. The rest of the word is read by WORD.
const CAP = /[A-ZÀ-ÖØ-Þ\u0100-\u024F\u1E00-\u1EFF]/g;
// A word: a capital, then letters, inner apostrophes and hyphens ("O'Brien", "Jean-Luc",
// "Sig.ra"); the dot of an initial or an abbreviation is taken only where it belongs to it.
const WORD = /\p{Lu}(?:[\p{Ll}\p{Lu}\p{M}]|['’](?=\p{L})|-(?=\p{L}))*(?:\.(?:ra|na|ssa|ª)(?![\p{L}]))?/uy;
// The word WORD reads at `pos`, or null. One of ASCII letters that ends before an ASCII
// character that cannot go on it (an apostrophe, a hyphen or a dot can) is read without it.
function wordAt(text, pos) {
  const first = text.charCodeAt(pos);
  if (first >= 65 && first <= 90) {
    let k = pos + 1;
    let c = text.charCodeAt(k);
    while ((c >= 97 && c <= 122) || (c >= 65 && c <= 90)) c = text.charCodeAt(++k);
    if (!(c >= 128) && c !== 39 && c !== 45 && c !== 46) return text.slice(pos, k);
  }
  WORD.lastIndex = pos;
  const w = WORD.exec(text);
  return w === null ? null : w[0];
}
// Particles between the words of a name ("de la", "van der", "d'", "dell'").
const PARTICLE =
  /(?:(?:de|del|della|delle|dei|degli|di|da|das|do|dos|du|des|la|las|le|los|lo|y|i|e|van|von|der|den|ter|ten|te|zu|zum|zur|bin|ibn|bint|al|el|abu|ben)\s|(?:d|dell|l)['’])+(?=\p{Lu})/uy;
const LOWER = /\p{Ll}/u;
const UPPER = /\p{Lu}/u;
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

function isWordChar(c) {
  return (
    (c >= 48 && c <= 57) ||
    (c >= 65 && c <= 90) ||
    (c >= 97 && c <= 122) ||
    c === 95 ||
    (c > 127 && /[\p{L}\p{N}\p{M}]/u.test(String.fromCharCode(c)))
  );
}

// A capital glued to these is inside something else: a path, an address, a code identifier.
function gluedBefore(c) {
  return isWordChar(c) || c === 64 || c === 47 || c === 92 || c === 46 || c === 35 || c === 36 || c === 61;
}
function gluedAfter(c) {
  return (c >= 48 && c <= 57) || c === 95 || c === 64 || c === 47 || c === 92 || c === 40 || c === 61;
}

// A courtesy title right before the name, as running text writes it ("il dott. Rossi", "la
// señora García"); a title of one or two letters counts only with its dot ("M. Dupont").
function titleBefore(left) {
  const word = lastWord(left);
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

// A street type before the run, with nothing but words in lower case between ("calle de la").
const STREET_TYPES =
  'calle|c\\/|avda|avenida|carrer|rua|rue|via|viale|piazza|corso|largo|praca|plaza|paseo|passeig|strasse|platz|street|road';
const STREET_BEFORE_RE = new RegExp(`(?:^|[^\\p{L}])(?:${STREET_TYPES})\\s+(?:\\p{Ll}+\\s+)*$`, 'iu');
// What that pattern needs somewhere, found without reading from every position: one of the
// street types in either case, or one of the two characters that its case folding reads as an
// ASCII letter (ſ as s, the Kelvin sign as k).
const STREET_HINT = new RegExp(`${STREET_TYPES}|[\\u017f\\u212a]`, 'i');

// The start and end of the line around `i`, looked for no further than LINE_REACH away: a text
// of one endless line must not be searched from end to end for every word of it.
const LINE_REACH = 400;
function lineStartOf(text, i) {
  const stop = Math.max(0, i - LINE_REACH);
  for (let k = i - 1; k >= stop; k--) if (text.charCodeAt(k) === 10) return k + 1;
  return stop;
}
function lineEndOf(text, i, reach = LINE_REACH) {
  const stop = Math.min(text.length, i + reach);
  for (let k = i; k < stop; k++) if (text.charCodeAt(k) === 10) return k;
  return stop;
}

// Whether a word at `i` begins a sentence: nothing but quotes, bullets and blanks between it and
// the start of its line or the end of the sentence before.
function sentenceStart(text, i, lineStart) {
  const stop = Math.max(lineStart, i - 64);
  for (let k = i - 1; k >= stop; k--) {
    const c = text[k];
    if (c === ' ' || c === '\t' || c === '"' || c === '“' || c === '«' || c === '(' || c === '¿' || c === '¡') continue;
    if (c === '-' || c === '*' || c === '•' || c === '>' || c === '–' || c === '—') continue;
    return c === '.' || c === '!' || c === '?' || c === ':' || c === ';' || c === '…' || /\d/.test(c);
  }
  return true;
}

// What one word tells on its own, kept for the words met most: a text repeats its words.
const seenWords = new Map();
const SEEN_MOST = 20000;

function sharedInfo(raw, lex) {
  let info = seenWords.get(raw);
  if (info === undefined) {
    info = wordInfo(raw, lex);
    if (seenWords.size >= SEEN_MOST) seenWords.clear();
    seenWords.set(raw, info);
  }
  return info;
}

// Whether `text` holds nothing but blanks from `from` to `to`, as trimming it would find.
function blankBetween(text, from, to) {
  for (let k = from; k < to; k++) {
    const c = text.charCodeAt(k);
    if (c === 32 || (c >= 9 && c <= 13)) continue;
    if (c < 128 || !/\s/.test(text[k])) return false;
  }
  return true;
}

// Whether an address in angle brackets or parentheses follows `end` on its line ("Ana <a@b.es>").
const MAIL_AFTER_RE = /^\s*[<(]\s*[^\s<>()@]+@[^\s<>()]+[>)]/;
function mailAfter(text, end) {
  let k = end;
  let c = text.charCodeAt(k);
  while (c === 32 || c === 9 || c === 11 || c === 12 || c === 13) c = text.charCodeAt(++k);
  if (c !== 60 && c !== 40 && !(c >= 128)) return false;
  return MAIL_AFTER_RE.test(text.slice(end, lineEndOf(text, end, RIGHT_SPAN)));
}

// Whether a colon stands in the `reach` characters before `at`.
function colonBefore(text, at, reach) {
  for (let k = at - 1, stop = Math.max(0, at - reach); k >= stop; k--) if (text.charCodeAt(k) === 58) return true;
  return false;
}

// Whether a word opens the phrase around a name rather than the name ("Secondo Luca").
const cueWords = new Map();
function isCue(f, written) {
  let cue = cueWords.get(f);
  if (cue === undefined) {
    cue = BEFORE_RE.for(written).test(f + ' ') || KIN_RE.for(written).test(f + ' ');
    if (cueWords.size >= SEEN_MOST) cueWords.clear();
    cueWords.set(f, cue);
  }
  return cue;
}

function wordInfo(raw, lex) {
  let w = raw;
  if (w.endsWith("'s") || w.endsWith('’s')) w = w.slice(0, -2);
  const dot = w.endsWith('.');
  const bare = dot ? w.slice(0, -1) : w;
  const f = fold(bare);
  const initial = bare.length === 1 || /^\p{Lu}\.(?:\p{Lu}\.?)*$/u.test(w);
  const upper = bare.length > 1 && !LOWER.test(bare);
  // Capitals inside a word that is not all capitals: a code identifier or a brand
  // ("MartaVidal", "iPhone", "McDonald" aside).
  let camel = false;
  if (!upper && bare.length > 2) {
    for (let i = 1; i < bare.length; i++) {
      const ch = bare[i];
      if (
        UPPER.test(ch) &&
        LOWER.test(bare[i - 1]) &&
        bare[i - 1] !== "'" &&
        !/^(?:mc|mac|o'|d'|di|de|la|le|van|von)$/i.test(bare.slice(0, i))
      )
        camel = true;
    }
  }
  const kinds = lex.of(f);
  const given = (kinds & GIVEN) !== 0;
  const family = (kinds & FAMILY) !== 0;
  const common = (kinds & COMMON) !== 0 || NEVER.has(f);
  const place = (kinds & PLACE) !== 0;
  const calendar = (kinds & CALENDAR) !== 0;
  const job = (kinds & JOB) !== 0;
  const named = given || family;
  return {
    f,
    raw,
    length: w.length,
    initial,
    upper,
    camel,
    given,
    family,
    named,
    common,
    place,
    calendar,
    title: TITLES.has(f) || TITLES.has(fold(w)),
    greeting: GREETINGS.has(f),
    org: ORG_WORDS.has(f),
    street: STREET_WORDS.has(f),
    job,
    never: NEVER.has(f),
    // Reads as a name on its own words: not an ordinary word (unless it is a name too), not a
    // place, month or weekday.
    nameLike:
      !initial && !camel && (named ? !NEVER.has(f) && !(place && !given) : !common && !place && !calendar && !job),
    // A name on its own, even alone: in a list of names and in no list of ordinary words.
    strong: named && !common && !place && !calendar,
  };
}

class PeopleScanner {
  // `mentions`: a word of a name found in full elsewhere in the text is a mention of it ("Vidal
  // confirmed"). A piece of a large text hands what it knows and leaves undecided to `later` (a
  // Mentions), to be settled over the whole text once every piece is read.
  constructor(text, above, mentions, written, later) {
    this.text = text;
    this.above = above;
    this.mentions = mentions || later !== null;
    this.later = later;
    this.lex = lexicon();
    this.written = written;
    this.tables = null;
    this.newline = -1; // the last line break before newlineBefore (-1: none)
    this.newlineBefore = 0;
    this.soughtAt = SOUGHT.map(() => -1);
    this.soughtSince = SOUGHT.map(() => Infinity);
    this.found = [];
    this.known = new Set(); // words of names found in full in this text
    this.pending = []; // runs left undecided (see Mentions), settled once the whole text is read
  }

  scan(out) {
    const { text } = this;
    CAP.lastIndex = 0;
    // The pattern matches one character: where it stands is read from where the search stopped,
    // without a match record for each capital of the text.
    while (CAP.test(text)) {
      const start = CAP.lastIndex - 1;
      if (start > 0 && gluedBefore(text.charCodeAt(start - 1))) {
        // Skip the rest of this word.
        let k = start + 1;
        while (k < text.length && isWordChar(text.charCodeAt(k))) k++;
        CAP.lastIndex = k;
        continue;
      }
      const run = this.readRun(start);
      CAP.lastIndex = Math.max(run.end, start + 1);
      if (run.tokens.length) this.judge(run);
    }
    if (this.later) for (const p of this.pending) this.later.pending.push(p);
    else if (this.mentions) settleMentions(this.known, this.pending, this.found);
    this.found.sort((a, b) => a.start - b.start);
    for (const f of this.found) out.push(f);
  }

  // The run of capitalised words (and particles between them) from `start`.
  readRun(start) {
    const { text } = this;
    /** @type {{ start: number, end: number, raw: string, particleAfter?: string }[]} */
    const tokens = [];
    let pos = start;
    let end = start;
    let bad = false;
    for (;;) {
      let raw = wordAt(text, pos);
      if (raw === null) break;
      let wEnd = pos + raw.length;
      // The dot after a single letter or a title belongs to it ("K.", "Dr.", "Sra.").
      if (text[wEnd] === '.' && (raw.length === 1 || TITLES.has(fold(raw)))) {
        raw += '.';
        wEnd++;
        // "J.R.R." and "A.B."
        while (/\p{Lu}/u.test(text[wEnd] ?? '') && text[wEnd + 1] === '.') {
          raw += text.slice(wEnd, wEnd + 2);
          wEnd += 2;
        }
      }
      const after = text.charCodeAt(wEnd);
      if (wEnd < text.length && gluedAfter(after)) bad = true;
      if (text[wEnd] === '.' && /[\p{L}\d]/u.test(text[wEnd + 1] ?? '')) bad = true; // a domain, a file name
      tokens.push({ start: pos, end: wEnd, raw });
      end = wEnd;
      // What joins the next word: one blank (or a non-breaking one), perhaps with particles.
      const sp = text[wEnd];
      if (sp !== ' ' && sp !== '\u00a0') break;
      const next = wEnd + 1;
      if (next < text.length && UPPER.test(text[next])) {
        pos = next;
        continue;
      }
      PARTICLE.lastIndex = next;
      const p = PARTICLE.exec(text);
      if (p) {
        pos = next + p[0].length;
        tokens[tokens.length - 1].particleAfter = text.slice(next, pos);
        continue;
      }
      break;
    }
    return { start, end, tokens: bad ? [] : tokens };
  }

  judge(run) {
    const { text, lex } = this;
    const tokens = run.tokens;
    // A single word that no context can make a name: an ordinary word, a month, a code
    // identifier; a word in capitals unless a label stands before it. Most capitalised words of
    // a long text end here ("INFO", "The"), read from the shared record without a copy.
    if (tokens.length === 1) {
      const info = sharedInfo(tokens[0].raw, lex);
      if (!info.named && (info.common || info.calendar || info.job || info.camel || info.org || info.street)) return;
      if (info.upper && !info.named) {
        if (!colonBefore(text, run.start, 48)) return;
        // Past the colon of a timestamp, a log's level word ("WARN", "DEBUG") ends here: no
        // initial nor title alone is a name, and a word in capitals is one only where the
        // line or a title says so (see judgeName).
        if (!info.nameLike || info.title) return;
        const lineStart = this.lineStartAt(run.start);
        if (!this.strongCue(run.start, run.end, lineStart, this.nearOf(run.start, lineStart))) return;
      } else if (!info.named && !this.mentions) {
        // A word in no list of names, alone ("Bradford", a product), is one only where what
        // stands around it says so on its own; where later mentions are not looked for, a word
        // without such a cue is spared the rest.
        if (!info.nameLike || info.title) return;
        if (!this.wordNamed(info, run.start, run.end, this.lineStartAt(run.start))) return;
      }
    }
    // The judgement below changes its own copy of each word's record.
    for (const t of tokens) t.info = { ...sharedInfo(t.raw, lex) };
    // Words that say the run is a company, a team, a place or a street, not a person; so does
    // an ampersand between capitalised words ("Marks & Spencer", "Johnson & Johnson").
    if (tokens.some((t) => t.info.org || t.info.street)) return;
    if (
      /\s&\s*$/.test(text.slice(Math.max(0, run.start - 3), run.start)) ||
      /^\s*&\s/.test(text.slice(run.end, run.end + 3))
    )
      return;
    const lineStart = this.lineStartAt(run.start);
    const leftOfRun = text.slice(Math.max(lineStart, run.start - LEFT_SPAN), run.start);
    if (STREET_HINT.test(leftOfRun) && STREET_BEFORE_RE.test(leftOfRun)) return;

    // Where a label, a list, a table column of names or a sign-off says a name stands here, the
    // run's words are read as that name even where they are also ordinary words ("Jürgen",
    // "Rosa" in the lists of common words).
    const anchored = this.anchoredAt(run.start, run.end, lineStart);
    // Words in front that are context, not name: titles, greetings, ordinary words.
    let context = anchored ? STRONG : NONE;
    let i = 0;
    let cue = '';
    while (i < tokens.length) {
      const info = tokens[i].info;
      if (anchored && !info.title && !info.never) break;
      if (info.title && i + 1 < tokens.length) {
        context = STRONG;
        cue = 'title';
      } else if (info.greeting && i + 1 < tokens.length) {
        if (context < MEDIUM) context = MEDIUM;
        cue = cue || 'greeting';
      } else if (i + 1 < tokens.length && !info.strong && isCue(info.f, this.written)) {
        // a preposition or a kin word
      } else if (!info.initial && !info.nameLike && !(info.given && !info.never)) {
        // An ordinary word; inside a sentence and before a name, a name that is also a word
        // ("Remedios Caballero", "Rosa Iglesias").
        const next = tokens[i + 1]?.info;
        if (
          !info.never &&
          !info.calendar &&
          !info.job &&
          !info.place &&
          !info.upper &&
          next?.named &&
          next.nameLike &&
          !next.never &&
          !sentenceStart(this.text, tokens[i].start, lineStart)
        ) {
          info.nameLike = true;
          break;
        }
      } else break;
      i++;
      // A particle after a dropped word belongs to the phrase, not to the name.
      if (tokens[i - 1].particleAfter && i < tokens.length) {
        if (!/^(?:y|i|e|and)\s$/.test(tokens[i - 1].particleAfter)) return;
      }
    }
    let j = tokens.length;
    while (j > i) {
      const info = tokens[j - 1].info;
      if (info.nameLike || (info.given && !info.never) || (info.family && !info.never)) break;
      // After a label, a word of the list of common words is a name where a name stands
      // beside it ("Jürgen Krüger"), never alone ("Seller: Contact ...").
      if (anchored && !info.never && !info.calendar && !info.job && !info.place && j - 1 > i) {
        let other = false;
        for (let k = i; k < j - 1; k++) if (tokens[k].info.named || tokens[k].info.nameLike) other = true;
        if (other) {
          info.nameLike = true;
          break;
        }
      }
      if (info.initial && j - 1 > i) break;
      // A surname that is also an ordinary word ("Roca", "Serra", "Mata") after two names.
      if (info.common && !info.never && !info.calendar && !info.job && !info.place && !info.upper) {
        let named = 0;
        let given = false;
        for (let k = i; k < j - 1; k++) {
          if (tokens[k].info.named && tokens[k].info.nameLike) named++;
          if (tokens[k].info.given && tokens[k].info.nameLike) given = true;
        }
        if (named >= 2 || given || (named >= 1 && j - 1 - i >= 2)) {
          info.nameLike = true;
          break;
        }
      }
      j--;
    }
    if (j <= i) return;
    // An initial alone, or initials only, are not a name; nor is a title alone ("Dear Sir").
    const name = tokens.slice(i, j);
    if (name.every((t) => t.info.initial || t.info.title)) return;
    // Capitalised particles inside a name ("Lorenzo De Santis", "Lukas Von Arnim") join it.
    for (let k = 1; k < name.length - 1; k++) if (PARTICLES.has(name[k].info.f)) name[k].info.particle = true;
    // "y"/"i"/"e" before a given name joins two people ("Marta y Jordi"); before a family name
    // it joins the two family names of one ("Puig i Serra", "Ortega y Gasset").
    for (let k = 0; k < name.length - 1; k++) {
      const joined = name[k].particleAfter && /^(?:y|i|e)\s$/.test(name[k].particleAfter);
      if (joined && name[k + 1].info.given && !(name[k + 1].info.family && k + 2 === name.length)) {
        this.judgeName(name.slice(0, k + 1), context, cue, lineStart, name[k].particleAfter);
        this.judgeName(name.slice(k + 1), NONE, '', lineStart, name[k].particleAfter);
        return;
      }
    }
    this.judgeName(name, context, cue, lineStart);
  }

  judgeName(name, context, cue, lineStart, joinedBy = '') {
    const { text } = this;
    const start = name[0].start;
    const end = name[name.length - 1].end;
    const n = name.length;
    const words = name.filter((t) => !t.info.initial && !t.info.particle);
    const wn = words.length;
    if (wn === 0) return;
    const lex = words.filter((t) => t.info.named && !t.info.never).length;
    const nameLike = words.filter((t) => t.info.nameLike).length;
    const strongWords = words.filter((t) => t.info.nameLike && t.info.strong).length;
    const allUpper = words.every((t) => t.info.upper);

    // What stands around the name on its line, read within a few dozen characters: the tests
    // below look at the end of `left` and the start of `right`.
    const lineEnd = lineEndOf(text, end, RIGHT_SPAN);
    const before = text.slice(Math.max(lineStart, start - NEAR_SPAN), start);
    const near = fold(before);
    const right = text.slice(end, lineEnd);

    if (context < STRONG && this.labelledAt(start, end, lineStart, near)) context = STRONG;
    // A single word in capitals ("INFO", "WARN" in a log) is a name only where the line or a
    // title before it says so: none of the weaker cues below takes it, nor is it left for a
    // later mention. (A speaker's line, which the title would not override, has no title.)
    if (wn === 1 && allUpper && context < STRONG) {
      if (context >= MEDIUM || !titleBefore(near)) return;
      context = STRONG;
    }
    const rightFolded = fold(right);
    const initial = sentenceStart(text, start, lineStart);
    if (context < MEDIUM && this.speakerAt(words, start, lineStart, lineEnd, before, right)) context = MEDIUM;
    // "Chloe and Ben", "Marta y Jordi": a given name joined to another.
    if (context < WEAK && wn === 1 && words[0].info.given && this.joinedToName(near, right)) context = WEAK;
    if (context < MEDIUM) {
      if (titleBefore(near)) context = STRONG;
      else if (GREETING_BEFORE_RE.for(this.written).test(near)) context = MEDIUM;
      else if (/,\s*$/.test(near) && this.signoffSameLine(near)) context = MEDIUM;
      else if (KIN_RE.for(this.written).test(near)) context = MEDIUM;
      else if (BEFORE_RE.for(this.written).test(near) || AFTER_RE.test(rightFolded) || joinedBy) context = WEAK;
    }

    let take = false;
    if (context === STRONG) take = nameLike + lex >= 1 || (allUpper && wn >= 1);
    else if (context === MEDIUM) take = nameLike === wn && nameLike >= 1 && !(wn === 1 && words[0].info.upper);
    else if (context === WEAK)
      take =
        nameLike === wn &&
        (lex >= 1 || wn >= 2) &&
        !(wn === 1 && (words[0].info.upper || (initial && words[0].info.common && !joinedBy)));
    else {
      const heading = this.headingLine(lineStart, lineEndOf(text, end, HEADING_MOST));
      if (wn >= 2 && nameLike === wn && lex >= 1 && !heading) take = !(allUpper && strongWords < 2 && lex < 2);
      else if (n > wn && nameLike === wn && wn >= 1 && lex >= 1 && !heading && !allUpper)
        take = true; // "K. Moloi"
      else if (wn === 1 && n === 1 && strongWords === 1 && !initial && !heading && !words[0].info.upper)
        take = !PLACE_BEFORE_RE.test(near) && !NOT_PERSON_AFTER_RE.test(rightFolded);
    }
    if (take && wn === 1 && context < MEDIUM && (words[0].info.place || NOT_PERSON_AFTER_RE.test(rightFolded)))
      take = false;
    // "the Jenkins job", "la Rosa": an article makes a single word a thing.
    if (take && wn === 1 && context < STRONG && ARTICLE_BEFORE_RE.test(near)) take = false;
    // In a table, a single word no rule vouches for takes its column's word: one that does not
    // name people keeps it ("Bradford" under "city").
    if (take && wn === 1 && context < MEDIUM && this.columnHeader(start, lineStart) !== null) take = false;
    if (take) {
      this.push(name);
      if (wn >= 2 || context >= MEDIUM)
        for (const t of words) {
          if (!t.info.nameLike) continue;
          this.known.add(t.info.f);
          this.later?.known.push(start, t.info.f);
        }
    } else if (
      this.mentions &&
      wn >= 1 &&
      nameLike === wn &&
      !allUpper &&
      // At the start of a sentence an ordinary word that is also a known name ("Will", "Rosa")
      // is the name when a verb follows it, not a pronoun.
      !(initial && words[0].info.common && !VERB_AFTER_RE.test(right))
    )
      this.pending.push({ start: words[0].start, end: nameEnd(words), words: words.map((t) => t.info.f) });
  }

  push(name) {
    this.found.push({ start: name[0].start, end: nameEnd(name), type: 'person', prio: PRIORITY.person });
  }

  // The left context that judgeName reads cues in, folded.
  nearOf(start, lineStart) {
    return fold(this.text.slice(Math.max(lineStart, start - NEAR_SPAN), start));
  }

  // Whether what stands around a name makes it one whatever its words, as judgeName weighs it: a
  // label, a list, an address after it, a column of names, a sign-off or a title.
  strongCue(start, end, lineStart, near) {
    return this.anchoredAt(start, end, lineStart) || this.labelledAt(start, end, lineStart, near) || titleBefore(near);
  }

  // Whether the line says a name stands here: a label before it, a list, an address after it, a
  // column of names, a sign-off above it or a label on the line above.
  labelledAt(start, end, lineStart, near) {
    const { text } = this;
    return (
      (/[:：]\s*$/.test(near) &&
        PERSON_LABEL_RE.test(fold(text.slice(Math.max(lineStart, start - LEFT_SPAN), start)))) ||
      this.listLine(lineStart, start) ||
      mailAfter(text, end) ||
      this.inNameColumn(start, lineStart) ||
      this.signedAfter(start, end, lineStart) ||
      this.labelAbove(start, lineStart)
    );
  }

  // Whether a lone word that no list names has a cue that takes it on its own (see judgeName): a
  // strong one, a speaker's colon, a greeting, a sign-off or a kin word before it.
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
    return (
      /^:\s/.test(right) &&
      start - lineStart <= NEAR_SPAN &&
      /^\s*(?:\[[^\]]{1,24}\]\s*)?$/.test(before) &&
      (right.match(/(?<![\p{L}])\p{Ll}{2,}/gu)?.length ?? 0) >= 2 &&
      !words.some((t) => t.info.never || PERSON_LABEL_RE.test(t.info.f + ':')) &&
      (words.every((t) => t.info.named && !t.info.common) || this.speakerNearby(lineStart, lineEnd))
    );
  }

  // The start of the line around a run's start, as lineStartOf finds it: runs come in text order,
  // and the stretch before the last one asked about is not read again.
  lineStartAt(i) {
    if (i < this.newlineBefore) return lineStartOf(this.text, i);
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
    const speaker = /^\s*(?:\[[^\]]{1,24}\]\s*)?\p{Lu}[\p{L}'’.-]{0,30}(?: \p{Lu}[\p{L}'’.-]{0,30})?:\s+\S/u;
    if (lineStart >= 2) {
      const ps = lineStartOf(text, lineStart - 1);
      if (speaker.test(text.slice(ps, lineStart - 1))) return true;
    }
    if (lineEnd < text.length && text.charCodeAt(lineEnd) === 10) {
      const next = text.slice(lineEnd + 1, lineEndOf(text, lineEnd + 1, 120));
      if (speaker.test(next)) return true;
    }
    return false;
  }

  // "X and Y" where the other of the two is a given name of its own.
  joinedToName(near, right) {
    const lex = this.lex;
    const after = JOINED_AFTER_RE.for(this.written).exec(right);
    if (after && (lex.of(fold(after[1])) & GIVEN) !== 0) return true;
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
      const before = fold(text.slice(Math.max(lineStart, start - LEFT_SPAN), start));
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
    return LIST_LABEL_RE.test(fold(head));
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
      if (SIGNOFF_RE.test(fold(prev))) return true;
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
    return cell === undefined ? null : cell.replace(/[_\-"]+/g, ' ').trim();
  }

  // Where the first SOUGHT[i] at or after `from` stands (Infinity: none). Names are judged in
  // text order: each character is looked for once between its places, not once a line.
  nextFrom(i, from) {
    const { soughtAt, soughtSince } = this;
    if (from < soughtSince[i] || from > soughtAt[i]) {
      const at = this.text.indexOf(SOUGHT[i], from);
      soughtAt[i] = at < 0 ? Infinity : at;
      soughtSince[i] = from;
    }
    return soughtAt[i];
  }

  // A label alone on the line above the name ("Enviar a:", "Ship to:").
  labelAbove(start, lineStart) {
    const { text } = this;
    if (lineStart < 2 || !blankBetween(text, lineStart, start)) return false;
    const ps = lineStartOf(text, lineStart - 1);
    const prev = text.slice(ps, lineStart - 1);
    return prev.length <= 60 && /[:：]\s*$/.test(prev) && PERSON_LABEL_RE.test(fold(prev.trimEnd()));
  }
}

// Where a name ends: a possessive "'s" is not part of it.
function nameEnd(name) {
  const last = name[name.length - 1];
  return last.raw.endsWith("'s") || last.raw.endsWith('’s') ? last.end - 2 : last.end;
}

// What a reading of part of a text leaves for its later mentions: the words of the names it found
// in full (`known`: the name's start, then the folded word, for each), and the runs it left
// undecided (`pending`: { start, end, words }), each a person when every word of it is known.
export class Mentions {
  constructor() {
    /** @type {(number | string)[]} */
    this.known = [];
    /** @type {{ start: number, end: number, words: string[] }[]} */
    this.pending = [];
  }
}

// The undecided runs whose every word is a word of a known name, as person findings, pushed to
// `out` in the order given.
export function settleMentions(known, pending, out) {
  for (const p of pending)
    if (p.words.every((w) => known.has(w)))
      out.push({ start: p.start, end: p.end, type: 'person', prio: PRIORITY.person });
}

// `later`: a Mentions to hand the later mentions to rather than settling them in this text.
export function scanPeople(
  text,
  out,
  { above = null, mentions = false, written = asWritten(text), later = null } = {},
) {
  new PeopleScanner(text, above, mentions, written, later).scan(out);
}
