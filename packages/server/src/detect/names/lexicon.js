// The word lists behind the name and address rules, made at build time from data packages
// (scripts/make-lexicon.mjs), and the months and weekdays of the languages we read, from the
// runtime's own locale data. Sets are built on first use: a text without a capitalised word
// never pays for them.
import { COMMON, FAMILY, GIVEN, JOBS, PLACES } from './lexicon-data.js';

// Lower case, accents off, one kind of apostrophe: how every word is looked up.
export function fold(word) {
  let ascii = true;
  for (let i = 0; i < word.length; i++) {
    const c = word.charCodeAt(i);
    if (c > 127 || c === 96) {
      ascii = false;
      break;
    }
  }
  if (ascii) return word.toLowerCase();
  return word
    .normalize('NFD')
    .replace(/\p{M}+/gu, '')
    .toLowerCase()
    .replace(/[’`]/g, "'");
}

const CALENDAR_LANGS = ['en', 'es', 'ca', 'eu', 'gl', 'fr', 'de', 'it', 'pt', 'tr'];

function calendarWords() {
  const words = new Set();
  for (const lang of CALENDAR_LANGS) {
    for (const month of ['long', 'short']) {
      const f = new Intl.DateTimeFormat(lang, { month, timeZone: 'UTC' });
      for (let m = 0; m < 12; m++) words.add(fold(f.format(Date.UTC(2024, m, 15)).replace(/\.$/, '')));
    }
    for (const weekday of ['long', 'short']) {
      const f = new Intl.DateTimeFormat(lang, { weekday, timeZone: 'UTC' });
      for (let d = 0; d < 7; d++) words.add(fold(f.format(Date.UTC(2024, 0, 1 + d)).replace(/\.$/, '')));
    }
  }
  // "de març", "d'abril": the Catalan months as they stand alone.
  for (const w of [...words]) {
    const m = /^(?:de |d')(.+)$/.exec(w);
    if (m) words.add(m[1]);
  }
  return words;
}

let sets = null;

function load() {
  const split = (s) => new Set(s.split('\n'));
  sets = {
    given: split(GIVEN),
    family: split(FAMILY),
    places: split(PLACES),
    jobs: split(JOBS),
    common: split(COMMON),
    calendar: calendarWords(),
  };
  return sets;
}

export function lexicon() {
  return sets ?? load();
}
