// @ts-check
// Keywords that name an identifier in the text before it. Types whose values are
// bare digit strings without a check rule (or with a weak one) are only taken when
// one of these stands close before the value, or when the value sits in a column
// of a delimited table whose header names it.

// Each entry: the keyword pattern and the types it names, in the ten markets'
// languages.
const ENTRIES = [
  [
    'tel[eé]?(?:fono|phone|fon)?|phone|mobile|mob|cell(?:ulare)?|call|fax|whats ?app|sms|t[eé]l[eé]phone|portable|m[oó]vil|celular|telefon(?:nummer|o)?|handy|mobil|cep|gsm|numara|nambari|simu|contact(?:o)?|ph|tlf|tfno|hotline|wa|rufnummer|cellulare|numéro',
    ['phone'],
  ],
  ['ssn|social security(?: number| no\\.?| #)?|soc\\.? ?sec\\.?', ['ssn_us']],
  ['itin|individual taxpayer(?: identification)?(?: number)?', ['itin_us']],
  ['ein|fein|employer id(?:entification)?(?: number| no\\.?)?|federal tax id', ['ein_us']],
  ['nhs(?: number| no\\.?)?', ['nhs_uk']],
  ['siren|rcs|n° ?siren', ['siren_fr']],
  ['siret', ['siret_fr']],
  [
    'steuer-?id(?:entifikationsnummer)?|steuerliche identifikationsnummer|identifikationsnummer|idnr|id-nr|tin',
    ['steuer_id_de'],
  ],
  ['steuer-?n(?:umme)?r\\.?|st\\.? ?-?nr\\.?|steuernummer', ['steuernummer_de']],
  ['vkn|vergi (?:kimlik )?(?:no|numaras[ıi])|vergi no|vergi numaras[ıi]|tax (?:id|number)', ['vkn_tr']],
  ['p\\.? ?iva|partita iva|iva|codice iva', ['partita_iva_it']],
  ['vat(?: number| no\\.?| id| reg(?:istration)?(?: number| no\\.?)?)?', ['vat_za', 'partita_iva_it']],
  [
    'tax ref(?:erence)?(?: number| no\\.?)?|income tax(?: number| no\\.?)?|tax (?:number|no\\.?)|sars|taxpayer ref(?:erence)?|itr12?',
    ['tax_ref_za'],
  ],
  ['nin|national identification number|nimc', ['nin_ng']],
  ['bvn|bank verification(?: number)?', ['bvn_ng']],
  [
    'national id(?:entity)?(?: card)?(?: number| no\\.?)?|id (?:no\\.?|number|card)|my id(?: is)?|id yangu(?: ni)?|kitambulisho|huduma',
    ['national_id_ke'],
  ],
];

const KEYWORD_RE = new RegExp('\\b(?:' + ENTRIES.map(([p]) => p).join('|') + ')(?![A-Za-z])', 'gi');
const ENTRY_RES = ENTRIES.map(([p]) => new RegExp('^(?:' + p + ')$', 'i'));
const seenWords = new Map();

function typesOf(word) {
  const key = word.toLowerCase();
  let types = seenWords.get(key);
  if (types === undefined) {
    types = [];
    for (let i = 0; i < ENTRIES.length; i++) if (ENTRY_RES[i].test(key)) types.push(...ENTRIES[i][1]);
    if (seenWords.size < 4096) seenWords.set(key, types);
  }
  return types;
}

// Per-type patterns, for testing a single header cell.
const KEYWORDS = {};
const perType = {};
for (const [p, types] of ENTRIES) for (const t of types) (perType[t] ||= []).push(p);
for (const [t, ps] of Object.entries(perType)) KEYWORDS[t] = new RegExp('\\b(?:' + ps.join('|') + ')(?![A-Za-z])', 'i');

// How far back a keyword may stand; a blank line ends the window.
const WINDOW = 64;
// Keywords are read from this far before the window. A read that starts inside a word may take
// its tail for a keyword, but that ends before the window, and no keyword long enough to reach
// into the window starts this far back ("individual taxpayer identification number" is the
// longest), so the keywords that count never depend on where reading started: not on the values
// looked at before, nor on where a text was cut.
const LONGEST_KEYWORD = 48;
const LONGEST_ROW = 4096;
const AHEAD = 160;
const ABOVE = -1;

// Keyword hits are found lazily, only in the stretches before the values that
// need one, and each stretch of text is read once.
export class Context {
  // `above`: for a text cut out of a longer one, the header line of each delimiter's table
  // that continues above the cut (delimiter -> line), as pieces.js finds them.
  constructor(text, above = null) {
    this.text = text;
    this.above = above;
    this.hits = []; // { end, types }
    this.scanned = 0;
    this.headers = new Map(); // delimiter -> line start -> first line of its block
    this.cells = new Map();
    this.cellFor = -1;
    this.cell = null;
    this.cellStart = 0;
    this.line = { pos: -1, start: -1, dc: 0, col: 0, cellStart: 0, next: -1 };
  }

  scanTo(start) {
    if (this.scanned >= start) return;
    const text = this.text;
    const from = Math.max(this.scanned, start - WINDOW - LONGEST_KEYWORD);
    // Read a little past the value too, for the values that follow; the stretch
    // ends at a line break (keywords of several words never span one), or else
    // at the value itself, which starts with a digit no keyword ends in.
    let to = Math.min(text.length, start + AHEAD);
    if (to < text.length) {
      const nl = text.slice(start, to).lastIndexOf('\n');
      to = nl < 0 ? start : start + nl;
    }
    const piece = text.slice(from, to);
    KEYWORD_RE.lastIndex = 0;
    let m;
    while ((m = KEYWORD_RE.exec(piece)) !== null) {
      this.hits.push({ end: from + m.index + m[0].length, types: typesOf(m[0]) });
    }
    this.scanned = to;
  }

  // Distance from the nearest keyword for `type` to `start`, or -1; with `other`,
  // from the nearest keyword for any type but `type`.
  keyword(start, type, other = false) {
    this.scanTo(start);
    const text = this.text;
    let lo = Math.max(0, start - WINDOW);
    for (let k = start - 1; k > lo; k--) {
      if (text.charCodeAt(k) === 10 && text.charCodeAt(k - 1) === 10) {
        lo = k;
        break;
      }
    }
    for (let i = this.hits.length - 1; i >= 0; i--) {
      const h = this.hits[i];
      if (h.end <= lo) break;
      if (h.end > start) continue;
      if (other ? h.types.some((t) => t !== type) : h.types.includes(type)) return start - h.end;
    }
    return -1;
  }

  // The header cell naming the column of the value at `start`, or null. Several
  // types are asked about the same value; its row is read once.
  cellOf(start) {
    if (start !== this.cellFor) {
      this.cellFor = start;
      this.cell = this.headerCell(start);
    }
    return this.cell;
  }

  // How far before `start` the value is named as `type`, or -1. In a row of a
  // delimited table the header cell of its column names it (distance 0), or a
  // keyword inside its own cell; keywords of other rows and columns do not count.
  distance(start, type) {
    const cell = this.cellOf(start);
    if (cell !== null) {
      if (KEYWORDS[type]?.test(cell)) return 0;
      const from = this.cellStart;
      const d = this.keyword(start, type);
      return d >= 0 && start - d >= from ? d : -1;
    }
    return this.keyword(start, type);
  }

  // How far before `start` the value is named as anything but `type`, or -1.
  otherDistance(start, type) {
    const cell = this.cellOf(start);
    if (cell !== null) {
      for (const t in KEYWORDS) if (t !== type && KEYWORDS[t].test(cell)) return 0;
      const d = this.keyword(start, type, true);
      return d >= 0 && start - d >= this.cellStart ? d : -1;
    }
    return this.keyword(start, type, true);
  }

  // Column header of a delimited line: a value in a CSV-like row takes the
  // header cell above it as its keyword.
  // Returns null when the value is not in a table row (no header above it).
  headerCell(start) {
    const text = this.text;
    const line = this.line;
    // Values come in text order: the line is read on from where the last value
    // left it. Otherwise (or after a long gap) it is found again, backwards, and
    // only rows of reasonable length count.
    if (line.pos < 0 || start < line.pos || start - line.pos > LONGEST_ROW) {
      const from = Math.max(0, start - LONGEST_ROW);
      let ls = start;
      while (ls > from && text.charCodeAt(ls - 1) !== 10) ls--;
      line.start = ls === from && from > 0 && text.charCodeAt(from - 1) !== 10 ? -1 : ls;
      line.pos = ls;
      line.dc = 0;
      line.col = 0;
      line.cellStart = ls;
      line.next = -1;
    }
    let ls = line.start;
    let dc = line.dc;
    let col = line.col;
    let cs = line.cellStart;
    let k = line.pos;
    // Jump from line break to line break natively; only the last line's part
    // before the value is read character by character. The next break after
    // the value is remembered, so a text with few breaks is searched once.
    if (line.next <= start) {
      for (;;) {
        const nl = text.indexOf('\n', k);
        if (nl < 0) {
          line.next = Infinity;
          break;
        }
        if (nl >= start) {
          line.next = nl;
          break;
        }
        k = nl + 1;
        ls = k;
        dc = 0;
        col = 0;
        cs = k;
      }
    }
    for (; k < start; k++) {
      const c = text.charCodeAt(k);
      if (dc === 0) {
        if (c === 44 || c === 59 || c === 9 || c === 124) {
          dc = c;
          col = 1;
          cs = k + 1;
        }
      } else if (c === dc) {
        col++;
        cs = k + 1;
      }
    }
    line.start = ls;
    line.dc = dc;
    line.col = col;
    line.cellStart = cs;
    line.pos = start;
    const lineStart = line.start;
    if (lineStart <= 0 || line.dc === 0 || start - lineStart > LONGEST_ROW) return null;
    const delim = String.fromCharCode(line.dc);
    const top = this.blockTop(lineStart, delim);
    if (top === lineStart) return null;
    this.cellStart = line.cellStart;
    const key = top * 128 + line.dc;
    let cells = this.cells.get(key);
    if (!cells) {
      let header;
      if (top === ABOVE) header = this.above[delim];
      else {
        let end = text.indexOf('\n', top);
        if (end < 0) end = text.length;
        header = text.slice(top, end);
      }
      cells = header.split(delim).map((c) => c.replace(/[_\-"]+/g, ' ').trim());
      this.cells.set(key, cells);
    }
    return cells[line.col] || '';
  }

  // First line of the block of delimited lines holding `lineStart`, or ABOVE when the block
  // goes on above the start of a cut text. Lines already walked remember their block, so a
  // long table is walked once.
  blockTop(lineStart, delim) {
    const text = this.text;
    let tops = this.headers.get(delim);
    if (!tops) this.headers.set(delim, (tops = new Map()));
    const seen = tops.get(lineStart);
    if (seen !== undefined) return seen;
    let top = lineStart;
    const walked = [];
    while (top > 0) {
      const cached = tops.get(top);
      if (cached !== undefined && top !== lineStart) {
        top = cached;
        break;
      }
      const prevStart = text.lastIndexOf('\n', top - 2) + 1;
      if (!text.slice(prevStart, top - 1).includes(delim)) break;
      walked.push(top);
      top = prevStart;
    }
    if (top === 0 && typeof this.above?.[delim] === 'string') top = ABOVE;
    tops.set(lineStart, top);
    for (const w of walked) tops.set(w, top);
    return top;
  }
}
