// The word lists behind the name and address rules, made at build time from data packages and
// the runtime's locale data (scripts/make-lexicon.mjs). Sets are built on first use: a text
// without a capitalised word never pays for them.
import { CALENDAR, COMMON, FAMILY, GIVEN, JOBS, PLACES } from './lexicon-data.js';

// Lower case, accents off, one kind of apostrophe: how every word is looked up.
export function fold(word) {
  let ascii = true;
  for (let i = 0; i < word.length; i++) {
    const c = word.charCodeAt(i);
    if (c > 127 || c === 96 || c === 0x2019) {
      ascii = false;
      break;
    }
  }
  if (ascii) return word.toLowerCase();
  return word
    .normalize('NFD')
    .replace(/\p{M}+/gu, '')
    .toLowerCase()
    .replace(/[’`]/g, "'")
    .replace(/ß/g, 'ss');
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
    calendar: split(CALENDAR),
  };
  return sets;
}

export function lexicon() {
  return sets ?? load();
}
