// @ts-check
// Person names found the way a careful reader finds them, without a model: runs of capitalised
// words (with the particles of the languages we read, initials, hyphens and apostrophes), judged
// by what stands around them (a title, a greeting, a form label, a sign-off, "according to",
// "her son", "X said", a table column of names, a display name before an e-mail address) and by
// their own words (given and family names of many origins; common words, places, months,
// companies and streets speak against). A name that a text has already shown in full is then
// known wherever else it stands in that text.
//
// reader.js reads the runs and their words, evidence.js what stands around a candidate, and
// decide.js holds the decision; this file cuts each run into the name it holds and keeps what
// the decision takes.

import { PRIORITY } from '../priority.js';
import { PARTICLES } from './cues.js';
import { decide, LATER, PERSON, RUN_RULES } from './decide.js';
import { colonBefore, Evidence, MEDIUM, NONE, STRONG, Surroundings } from './evidence.js';
import { TwoForms, asWritten } from './plane.js';
import { CALENDAR, COMMON, GIVEN, PLACE, fold, foldPlain, lexicon } from './lexicon.js';
import { CAP, UPPER, gluedBefore, isWordChar, readRun, sentenceStart, sharedInfo, wordInfo } from './reader.js';

// Words that ask for a person right before a name in lower case, read where one of them stands
// (no letter before it), and the name after them.
const LOWER_CUE =
  /(?:([Aa]sk|[Tt]ell|[Pp]ing|[Cc]c|[Ss]ee|[Cc]all|[Mm]essage|[Ee]mail|[Pp]regunt[ae] a|[Pp]reg[uú]ntale a|[Pp]ergunt[ae] (?:[àa]o?|[Aa]o)|[Cc]hied[aie] a|[Cc]hiedete a|[Dd]emandez? [àa]|[Ff]rag(?:en [Ss]ie(?: bitte)?| mal)?|[Vv]raag(?: het)?(?: even)? aan|[Zz]apytaj|[Ss]pytaj|[Pp]ytaj)[ \t]+|([Tt]hanks|[Tt]hank you|[Cc]heers|[Mm]erci|[Gg]racias|[Gg]razie|[Dd]anke|[Dd]zięki|[Dd]zieki|[Vv]aleu|[Bb]edankt|[Oo]brigad[oa])[ ,]+)/y;
// The first two letters of those words, in lower case: where one of them opens a word, the
// pattern is tried there (a scan of the whole text with it cost as much as the rest of the pass).
const CUE_STARTS = new Uint8Array(26 * 26);
for (const two of 'as te pi cc se ca me em pr pe ch de fr vr za sp py th gr da dz va be ob'.split(' '))
  CUE_STARTS[(two.charCodeAt(0) - 97) * 26 + two.charCodeAt(1) - 97] = 1;
const LOWER_WORD = new TwoForms('\\p{Ll}[\\p{Ll}\\p{M}]+(?![\\p{L}\\d_@.-])', 'uy');
// A handle written without "@" after a thanks (the second group above: "Dzięki Tomek_L").
const UNDERSCORED = new TwoForms('\\p{L}+_[\\p{L}\\d_]+', 'uy');
// A handle after "@": letters and digits, parted by dots or underscores.
const HANDLE = new TwoForms('\\p{L}[\\p{L}\\d]*(?:[._][\\p{L}\\d]+)*', 'uy');
const LETTER = new TwoForms('\\p{L}', 'u');

class PeopleScanner {
  // `mentions`: a word of a name found in full elsewhere in the text is a mention of it ("Vidal
  // confirmed"). A piece of a large text hands what it knows and leaves undecided to `later` (a
  // Mentions), to be settled over the whole text once every piece is read.
  // `fast`: with the speed shortcuts; the plain way reads every candidate in full.
  constructor(text, above, mentions, written, later, fast, trace) {
    this.text = text;
    this.trace = trace;
    this.mentions = mentions || later !== null;
    this.later = later;
    this.fast = fast;
    this.lex = lexicon();
    this.s = new Surroundings(text, { above, written, lex: this.lex, fold: fast ? fold : foldPlain, fast });
    this.found = [];
    this.known = new Set(); // words of names found in full in this text
    // Runs left undecided (see Mentions), settled once the whole text is read; a piece's go
    // straight to its Mentions.
    this.pending = later ? later.pending : [];
  }

  info(raw) {
    return this.fast ? sharedInfo(raw, this.lex) : wordInfo(raw, this.lex);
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
      const run = readRun(text, start, this.fast);
      if (run.tokens.length) this.judge(run);
      // (judge may take in what follows the run: "OYELARAN, FOLASADE")
      CAP.lastIndex = Math.max(run.end, start + 1);
    }
    this.lowerCase();
    if (this.mentions && !this.later) settleMentions(this.known, this.pending, this.found);
    this.found.sort((a, b) => a.start - b.start);
    for (const f of this.found) out.push(f);
  }

  // Names written in lower case where chats write them: right after a word that asks for a person
  // ("ask dervla", "pergunta à inês", "chiedi a davide", "vraag het aan sven"), a given name the
  // lists know and no ordinary word; and handles after "@" or a thanks whose first part is a given
  // name ("@maria.santos", "Dzięki Tomek_L").
  lowerCase() {
    const { text } = this;
    const { written } = this.s;
    const strongGiven = (w, allowed) =>
      (this.lex.of(this.s.fold(w)) & (GIVEN | PLACE | CALENDAR | (allowed ? 0 : COMMON))) === GIVEN;
    const letterAt = (k) => k >= 0 && LETTER.for(written).test(text[k]);
    // Cue words open the text or follow a blank or a line break: the walk goes from one of those
    // to the next.
    let space = text.indexOf(' ');
    let line = text.indexOf('\n');
    for (let k = 0; k < text.length - 3;) {
      const c = text.charCodeAt(k) | 32;
      const here = k;
      if (space !== -1 && space < k) space = text.indexOf(' ', k);
      if (line !== -1 && line < k) line = text.indexOf('\n', k);
      const next = space === -1 ? line : line === -1 ? space : Math.min(space, line);
      k = next === -1 ? text.length : next + 1;
      if (c < 97 || c > 122) continue;
      const p = text.charCodeAt(here - 1);
      if (here > 0 && p !== 32 && p !== 10 && (((p | 32) >= 97 && (p | 32) <= 122) || (p >= 128 && letterAt(here - 1))))
        continue;
      const d = text.charCodeAt(here + 1) | 32;
      if (d < 97 || d > 122 || CUE_STARTS[(c - 97) * 26 + d - 97] === 0) continue;
      LOWER_CUE.lastIndex = here;
      const m = LOWER_CUE.exec(text);
      if (m === null) continue;
      const at = m.index + m[0].length;
      if (m[1] !== undefined) {
        const re = LOWER_WORD.for(written);
        re.lastIndex = at;
        const word = re.exec(text)?.[0];
        if (word === undefined || !strongGiven(word, false)) continue;
        this.found.push({ start: at, end: at + word.length, type: 'person', prio: PRIORITY.person });
      } else {
        const re = UNDERSCORED.for(written);
        re.lastIndex = at;
        const handle = re.exec(text)?.[0];
        if (handle === undefined || !strongGiven(handle.slice(0, handle.indexOf('_')), true)) continue;
        this.found.push({ start: at, end: at + handle.length, type: 'person', prio: PRIORITY.person });
      }
    }
    for (let at = text.indexOf('@'); at >= 0; at = text.indexOf('@', at + 1)) {
      const c = text[at - 1];
      if (at > 0 && c !== ' ' && c !== '\t' && c !== '\n' && c !== '(') continue;
      const re = HANDLE.for(written);
      re.lastIndex = at + 1;
      const handle = re.exec(text)?.[0];
      if (handle === undefined) continue;
      const first = /^\p{L}+/u.exec(handle);
      if (first === null || !strongGiven(first[0], true)) continue;
      this.found.push({ start: at + 1, end: at + 1 + handle.length, type: 'person', prio: PRIORITY.person });
    }
  }

  // Whether a run of one word can be passed over before its context is read: a word no cue can
  // make a name, or one only a cue can, where that cue is not there. The decision finds the same
  // for these (the differential check holds the two to it); this spares most words of a text.
  passOver(run) {
    const { s } = this;
    // A family name first, a comma and given names: read whole (see surnameFirst).
    if (this.text[run.end] === ',' && UPPER.test(this.text[run.end + 2] ?? '')) return false;
    const info = sharedInfo(run.tokens[0].raw, this.lex);
    if (!info.named && (info.common || info.calendar || info.job || info.camel || info.org || info.street)) return true;
    if (info.upper && !info.named) {
      if (!colonBefore(this.text, run.start, 48)) return true;
      if (!info.nameLike || info.title) return true;
      const lineStart = s.lineStartAt(run.start);
      return !s.strongCue(run.start, run.end, lineStart, s.nearOf(run.start, lineStart));
    }
    if (!info.named) {
      if (!info.nameLike || info.title) return true;
      const lineStart = s.lineStartAt(run.start);
      if (s.wordNamed(info, run.start, run.end, lineStart)) return false;
      // Without a cue such a word is left for a later mention, unless a rule on the run ends it:
      // what the decision would find, without reading the rest of what stands around it.
      if (this.mentions) {
        const t = run.tokens[0];
        const tokens = [{ start: t.start, end: t.end, raw: t.raw, info }];
        if (!RUN_RULES.some((rule) => rule.when({ s, run, tokens, lineStart })))
          this.pending.push({ start: run.start, end: nameEnd(tokens), words: [info.f] });
      }
      return true;
    }
    return false;
  }

  judge(run) {
    const { s } = this;
    if (this.fast && run.tokens.length === 1 && this.passOver(run)) return;
    // The judgement below changes its own copy of each word's record.
    const tokens = run.tokens;
    for (const t of tokens) {
      t.info = { ...this.info(t.raw) };
      // A nickname in quotes inside a name belongs to it without counting as one of its words.
      if (t.nickname) Object.assign(t.info, { particle: true, nameLike: true, never: false, title: false });
    }
    const lineStart = s.lineStartAt(run.start);
    const r = { s, run, tokens, lineStart };
    if (RUN_RULES.some((rule) => rule.when(r))) return;
    this.surnameFirst(run, lineStart);

    // Where a label, a list, a table column of names or a sign-off says a name stands here, the
    // run's words are read as that name even where they are also ordinary words ("Jürgen",
    // "Rosa" in the lists of common words).
    const anchored = s.anchoredAt(run.start, run.end, lineStart);
    // Words in front that are context, not name: titles, greetings, ordinary words.
    let tier = anchored ? STRONG : NONE;
    let i = 0;
    while (i < tokens.length) {
      const info = tokens[i].info;
      if (anchored && !info.title && !info.never) break;
      // A family name's particle in capitals opens the name ("De Luca", "VAN DEN BERG", "DE ROSA")
      // after a label, or before a family name the lists know that is no place.
      const next = tokens[i + 1]?.info;
      if (
        PARTICLES.has(info.f) &&
        !tokens[i].particleAfter &&
        next !== undefined &&
        (anchored ? next.nameLike || next.named || PARTICLES.has(next.f) : next.family && !next.place && !next.common)
      )
        break;
      if (info.title && i + 1 < tokens.length) {
        tier = STRONG;
      } else if (info.greeting && i + 1 < tokens.length) {
        if (tier < MEDIUM) tier = MEDIUM;
      } else if (i + 1 < tokens.length && !info.strong && s.isCue(info.f)) {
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
      // A particle after a dropped word belongs to the phrase, not to the name, and ends the run
      // unless a title follows it ("Aufgenommen von PHK Stefanie Lorenz").
      if (tokens[i - 1].particleAfter && i < tokens.length) {
        if (!/^(?:y|i|e|and)\s$/.test(tokens[i - 1].particleAfter) && !tokens[i].info.title) return;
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
      // A family name that is also a place, after a given name and a title or a label ("PC
      // Louise Hammond", "Consultora: Mafalda Portugal").
      const prev = tokens[j - 2]?.info;
      if (
        j - 1 > i &&
        info.place &&
        !info.calendar &&
        (info.family || tier === STRONG) &&
        prev?.given &&
        prev.nameLike
      ) {
        info.nameLike = true;
        break;
      }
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
    // Capitalised particles inside a name ("Lorenzo De Santis", "Lukas Von Arnim") join it, and
    // so does one that opens it.
    for (let k = 0; k < name.length - 1; k++)
      if (PARTICLES.has(name[k].info.f) && (k > 0 || !name[k].particleAfter)) name[k].info.particle = true;
    // "de", "di", "von" after a full name and before a word no list knows as a family name: the
    // company or the place the person is of ("Inmaculada Prieto de Allianz").
    for (let k = 1; k < name.length - 1; k++) {
      const p = name[k].particleAfter;
      if (!p || !/^(?:de|di|da|du|von|van|del|della|do)\s$/.test(p)) continue;
      const full = name.slice(0, k + 1).filter((t) => t.info.named || t.info.nameLike).length >= 2;
      if (full && name.slice(0, k + 1).some((t) => t.info.given) && !name[k + 1].info.family) {
        name.length = k + 1;
        break;
      }
    }
    // "y"/"i"/"e" before a given name joins two people ("Marta y Jordi"); before a family name
    // it joins the two family names of one ("Puig i Serra", "Ortega y Gasset").
    for (let k = 0; k < name.length - 1; k++) {
      const joined = name[k].particleAfter && /^(?:y|i|e)\s$/.test(name[k].particleAfter);
      if (joined && name[k + 1].info.given && !(name[k + 1].info.family && k + 2 === name.length)) {
        this.judgeName(name.slice(0, k + 1), tier, lineStart, name[k].particleAfter);
        this.judgeName(name.slice(k + 1), NONE, lineStart, name[k].particleAfter);
        return;
      }
    }
    this.judgeName(name, tier, lineStart, '');
  }

  // "OYELARAN, FOLASADE", "Gómez Pascual, Rosario", "DE ROSA, VINCENZO (padre)": family name first,
  // a comma, and the given names closing the line. The run opens its line (after a label at
  // most), in a line that lists no names, and takes in the given names after the comma.
  surnameFirst(run, lineStart) {
    const { text, s } = this;
    if (text[run.end] !== ',' || (text[run.end + 1] !== ' ' && text[run.end + 1] !== '\t')) return;
    // The words before the comma are a name's, not a sign-off's or a greeting's ("Groetjes, Mirjam").
    if (!run.tokens.every((t) => (t.info.named || t.info.nameLike) && !t.info.greeting && !t.info.title)) return;
    const head = text.slice(lineStart, run.start);
    if (!/^[ \t]*(?:[^\n:：]{1,40}[:：][ \t]*)?$/.test(head) || s.listLine(lineStart, run.start)) return;
    let at = run.end + 1;
    while (text[at] === ' ' || text[at] === '\t') at++;
    const tail = readRun(text, at, this.fast);
    if (tail.tokens.length === 0) return;
    const first = this.info(tail.tokens[0].raw);
    if (!first.given || first.common) return;
    const upper = run.tokens.every((t) => t.info.upper);
    if (tail.tokens.some((t) => !t.nickname && this.info(t.raw).upper !== upper)) return;
    if (!/^[ \t]*(?:\([^)\n]{1,30}\)[ \t]*)?(?:\n|$)/.test(text.slice(tail.end, tail.end + 40))) return;
    for (const t of tail.tokens) {
      t.info = { ...this.info(t.raw) };
      if (t.nickname) Object.assign(t.info, { particle: true, nameLike: true, never: false, title: false });
    }
    run.tokens.push(...tail.tokens);
    run.end = tail.end;
  }

  judgeName(name, runTier, lineStart, joinedBy) {
    const e = new Evidence(this.s, name, lineStart, runTier, joinedBy);
    if (e.wn === 0) return;
    const verdict = decide(e);
    this.trace?.(e, verdict);
    if (verdict === PERSON) {
      this.push(name);
      if (e.wn >= 2 || e.tier >= MEDIUM)
        for (const t of e.words) {
          if (!t.info.nameLike) continue;
          this.known.add(t.info.f);
          this.later?.known.push(e.start, t.info.f);
        }
    } else if (
      verdict === LATER &&
      this.mentions &&
      e.nameLike === e.wn &&
      !e.allUpper &&
      // At the start of a sentence an ordinary word that is also a known name ("Will", "Rosa")
      // is the name when a verb follows it, not a pronoun.
      !(e.sentenceInitial && e.one.common && !e.verbFollows)
    )
      this.pending.push({ start: e.words[0].start, end: nameEnd(e.words), words: e.words.map((t) => t.info.f) });
  }

  push(name) {
    this.found.push({ start: name[0].start, end: nameEnd(name), type: 'person', prio: PRIORITY.person });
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

// The persons in `text`, pushed onto `out` in text order. `later`: a Mentions to hand the later
// mentions to rather than settling them in this text. `plain`: without the speed shortcuts (for
// the differential check; the service never asks for it). `trace(evidence, verdict)`: told of
// every candidate judged (bench/quality/why.mjs).
export function scanPeople(
  text,
  out,
  { above = null, mentions = false, written = asWritten(text), later = null, plain = false, trace = null } = {},
) {
  new PeopleScanner(text, above, mentions, written, later, !plain, trace).scan(out);
}
