// Keywords that name an identifier in the text before it. Types whose values are
// bare digit strings without a check rule (or with a weak one) are only taken when
// one of these stands close before the value, in one of the ten markets' languages.

export const KEYWORDS = {
  phone:
    /\b(?:tel[eé]?(?:fono|phone|fon)?|phone|mobile|mob|cell(?:ulare)?|call|fax|whats ?app|sms|t[eé]l[eé]phone|portable|m[oó]vil|celular|telefon(?:nummer|o)?|handy|mobil|cep|gsm|numara|nambari|simu|contact(?:o)?|ph|tlf|tfno|hotline|wa)\b/gi,
  ssn_us: /\b(?:ssn|social security(?: number| no\.?| #)?|soc\.? ?sec\.?)/gi,
  itin_us: /\b(?:itin|individual taxpayer)/gi,
  ein_us: /\b(?:ein|fein|employer id(?:entification)?(?: number| no\.?)?|federal tax id)/gi,
  nhs_uk: /\bnhs\b/gi,
  siren_fr: /\b(?:siren|rcs|n° ?siren)\b/gi,
  siret_fr: /\bsiret\b/gi,
  steuer_id_de: /\b(?:steuer-?id(?:entifikationsnummer)?|steuerliche identifikationsnummer|identifikationsnummer|idnr|id-nr|tin)\b/gi,
  steuernummer_de: /\b(?:steuer-?n(?:umme)?r\.?|st\.? ?-?nr\.?|steuernummer)/gi,
  vkn_tr: /\b(?:vkn|vergi (?:kimlik )?(?:no|numaras[ıi])|vergi no|tax (?:id|number))/gi,
  partita_iva_it: /\b(?:p\.? ?iva|partita iva|vat(?: number| no\.?| id)?|iva)\b/gi,
  tax_ref_za: /\b(?:tax ref(?:erence)?(?: number| no\.?)?|income tax(?: number| no\.?)?|sars|taxpayer ref(?:erence)?|itr12?)\b/gi,
  vat_za: /\b(?:vat(?: number| no\.?| reg(?:istration)?(?: number| no\.?)?)?)\b/gi,
  nin_ng: /\b(?:nin|national identification number|nimc)\b/gi,
  bvn_ng: /\b(?:bvn|bank verification(?: number)?)\b/gi,
  national_id_ke: /\b(?:national id(?:entity)?(?: card)?(?: number| no\.?)?|id (?:no\.?|number|card)|kitambulisho|huduma)\b/gi,
};

// How far back a keyword may stand; a blank line ends the window.
const WINDOW = 64;

export function contextWindow(text, start) {
  const from = Math.max(0, start - WINDOW);
  let w = text.slice(from, start);
  const para = w.lastIndexOf('\n\n');
  if (para >= 0) w = w.slice(para + 2);
  return w;
}

// The position (end offset in the window) of the nearest keyword for `type`, or -1.
export function keywordDistance(window, type) {
  const re = KEYWORDS[type];
  if (!re) return -1;
  re.lastIndex = 0;
  let last = -1;
  let m;
  while ((m = re.exec(window)) !== null) last = m.index + m[0].length;
  return last < 0 ? -1 : window.length - last;
}

// Column header of a delimited line: a value in a CSV-like row takes the header
// cell above it as its keyword. `cache` maps line starts to the start of their
// block, so a long table is walked once rather than once per value.
export function headerCell(text, start, cache) {
  const lineStart = text.lastIndexOf('\n', start - 1) + 1;
  if (lineStart === 0) return '';
  const before = text.slice(lineStart, start);
  const dm = /[,;\t|]/.exec(before);
  if (!dm) return '';
  const delim = dm[0];
  const col = before.split(delim).length - 1;
  const top = blockTop(text, lineStart, delim, cache);
  if (top === lineStart) return '';
  let end = text.indexOf('\n', top);
  if (end < 0) end = text.length;
  return text.slice(top, end).split(delim)[col] || '';
}

function blockTop(text, lineStart, delim, cache) {
  const key = lineStart;
  const seen = cache.get(key);
  if (seen !== undefined) return seen;
  let top = lineStart;
  const walked = [];
  while (top > 0) {
    const cached = cache.get(top);
    if (cached !== undefined && top !== lineStart) {
      top = cached;
      break;
    }
    const prevStart = text.lastIndexOf('\n', top - 2) + 1;
    const prev = text.slice(prevStart, top - 1);
    if (!prev.includes(delim)) break;
    walked.push(top);
    top = prevStart;
  }
  cache.set(key, top);
  for (const w of walked) cache.set(w, top);
  return top;
}
