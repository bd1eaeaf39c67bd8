// @ts-check
// Telephone numbers: international form (+CC or 00CC) checked against the
// country's national number length, and the national forms of the ten markets
// (trunk 0 numbers, the North American plan, Spanish and Italian mobiles without
// a trunk prefix). A bare run of digits without a trunk zero is a phone only
// with a keyword before it.

// Country calling codes: national significant number lengths [min, max].
const CC = {
  1: [10, 10],
  7: [10, 10],
  20: [9, 10],
  27: [9, 9],
  30: [10, 10],
  31: [9, 9],
  32: [8, 9],
  33: [9, 9],
  34: [9, 9],
  36: [8, 9],
  39: [6, 11],
  40: [9, 9],
  41: [9, 9],
  43: [7, 13],
  44: [9, 10],
  45: [8, 8],
  46: [7, 9],
  47: [8, 8],
  48: [9, 9],
  49: [6, 13],
  51: [8, 9],
  52: [10, 10],
  53: [8, 8],
  54: [10, 10],
  55: [10, 11],
  56: [9, 9],
  57: [10, 10],
  58: [10, 10],
  60: [8, 10],
  61: [9, 9],
  62: [8, 12],
  63: [10, 10],
  64: [8, 10],
  65: [8, 8],
  66: [8, 9],
  81: [9, 10],
  82: [8, 10],
  84: [9, 10],
  86: [10, 11],
  90: [10, 10],
  91: [10, 10],
  92: [9, 10],
  93: [9, 9],
  94: [9, 9],
  95: [8, 10],
  98: [10, 10],
  212: [9, 9],
  213: [9, 9],
  216: [8, 8],
  218: [9, 9],
  220: [7, 7],
  221: [9, 9],
  225: [10, 10],
  233: [9, 9],
  234: [8, 10],
  237: [9, 9],
  243: [9, 9],
  244: [9, 9],
  250: [9, 9],
  251: [9, 9],
  254: [9, 9],
  255: [9, 9],
  256: [9, 9],
  260: [9, 9],
  263: [9, 9],
  264: [9, 9],
  267: [8, 8],
  351: [9, 9],
  352: [6, 11],
  353: [7, 9],
  354: [7, 9],
  356: [8, 8],
  357: [8, 8],
  358: [6, 12],
  359: [8, 9],
  370: [8, 8],
  371: [8, 8],
  372: [7, 8],
  380: [9, 9],
  381: [8, 9],
  385: [8, 9],
  386: [8, 8],
  420: [9, 9],
  421: [9, 9],
  852: [8, 8],
  886: [9, 9],
  961: [7, 8],
  962: [8, 9],
  965: [8, 8],
  966: [9, 9],
  971: [8, 9],
  972: [8, 9],
  974: [8, 8],
};

function splitCountry(d) {
  for (let n = 1; n <= 3; n++) {
    const len = CC[d.slice(0, n)];
    if (len) return { cc: d.slice(0, n), nsn: d.slice(n), len };
  }
  return null;
}

// Reads the candidate once: how many digit groups it has, whether a lone digit
// stands inside it, and whether its separators read as a phone's (one kind of
// dot or dash, or blanks with dashes, or one slash right after the area code).
// Dates and versions fail.
function scan(s) {
  let groups = 0;
  let shortInner = false;
  let dot = false;
  let dash = false;
  let blank = false;
  let slash = 0;
  let slashFirst = true;
  let glen = 0;
  for (let k = 0; k < s.length; k++) {
    const c = s.charCodeAt(k);
    if (c >= 48 && c <= 57) {
      if (glen === 0) groups++;
      glen++;
      continue;
    }
    if (glen > 0 && glen < 2 && groups > 1) shortInner = true;
    glen = 0;
    if (c === 46) dot = true;
    else if (c === 45) dash = true;
    else if (c === 32 || c === 160) blank = true;
    else if (c === 47) {
      slash++;
      if (groups !== 1) slashFirst = false;
    }
  }
  let ok = true;
  if (slash) ok = slash === 1 && slashFirst && !dot;
  else if (dot && (dash || blank)) ok = false;
  return { groups, ok, shortInner };
}

const ZIP4 = /^\d{5}-\d{4}$/;
const NANP = /^(?:\+?1[ .\-]?)?(?:\([2-9]\d\d\)[ .\-]?|[2-9]\d\d([ .\-]))[2-9]\d\d([ .\-])\d{4}$/;
// Dots are left out: 895.069.820 is an amount far more often than a phone.
const ES_MOBILE = /^[6789]\d{2}(?:([ \-])\d{3}\1\d{3}|([ \-])\d{2}\2\d{2}\2\d{2})$/;
// Spanish fixed lines: 91 123 45 67.
const ES_FIXED = /^[89]\d([ .\-])\d{3}\1\d{2}\1\d{2}$/;
const IT_MOBILE = /^3\d{2}([ .\-])\d{3}\1\d{4}$|^3\d{2}[ .\-]\d{6,7}$/;
const TR_MOBILE = /^5\d{2} \d{3} \d{2} \d{2}$/;
const TRUNK = /^(?:0 ?\(\d{2,4}\)|\(?0 ?[1-9]\d{0,4}\)?)(?:[ .\-\/]{0,3}\(?\d{1,5}\)?){1,5}$/;

// Returns 'strong' for a number that reads as a phone on its own, 'weak' for one
// that needs a keyword, or null.
// `d`: the candidate's digits, when the caller has them already.
export function phoneKind(s, d = s.replace(/\D/g, '')) {
  const { groups, ok, shortInner } = scan(s);
  if (!ok) return null;
  const grouped = groups > 1;
  if (s[0] === '+' || (s[0] === '(' && s[1] === '+') || (d[0] === '0' && d[1] === '0' && d[2] !== '0')) {
    const intl = s[0] === '+' || s[1] === '+';
    const rest = intl ? d : d.slice(2);
    const sc = splitCountry(rest);
    if (!sc) return null;
    // "+44 (0)20 …": the trunk zero in brackets is not part of the number.
    let nsn = sc.nsn;
    if (nsn[0] === '0' && s.includes('(0)')) nsn = nsn.slice(1);
    if (nsn.length < sc.len[0] || nsn.length > sc.len[1]) return null;
    if (intl) return 'strong';
    return grouped ? 'strong' : 'weak';
  }
  // A US ZIP+4 code, 02110-1301, is an address, not a number to call.
  if (ZIP4.test(s)) return null;
  if (NANP.test(s)) {
    if (s.includes('.') && !/^\d{3}\.\d{3}\.\d{4}$/.test(s)) return null;
    return 'strong';
  }
  if (d[0] === '0') {
    if (d[1] === '0' || d.length < 9 || d.length > 12) return null;
    if (!TRUNK.test(s)) return null;
    if (grouped) return shortInner ? null : 'strong';
    return d.length === 10 || d.length === 11 ? 'strong' : 'weak';
  }
  if (ES_MOBILE.test(s) || ES_FIXED.test(s) || IT_MOBILE.test(s) || TR_MOBILE.test(s)) return 'strong';
  if (ES_MOBILE.test(s.replace(/\./g, ' '))) return 'weak';
  if (!grouped && /^(?:[67]\d{8}|3\d{9}|5\d{9}|[2-9]\d{9})$/.test(d)) return 'weak';
  // An international number written without its "+": 234-803-123-4567. Taken
  // only with a keyword.
  if (grouped && d[0] !== '0') {
    const sc = splitCountry(d);
    if (sc && sc.nsn.length >= sc.len[0] && sc.nsn.length <= sc.len[1]) return 'weak';
  }
  return null;
}
