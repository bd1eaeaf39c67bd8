// Finds credentials (and, when asked, personal data) in one text. Two depths: "fast" runs the
// provider formats, key blocks, URLs and named assignments; "balanced" adds the costlier
// checks: random-looking strings judged by their surroundings and by entropy, and encoded
// values opened up.
//
// Findings carry the value only so the caller can fingerprint it; it never leaves the worker.

import { isAscii } from 'node:buffer';
import { SECRET_TYPES, detect, detectNames } from '../../detect/index.js';
import { scanSecrets } from '../../detect/secrets.js';
import { entropy, placeholderLike } from './checks.js';
import { censor } from './preview.js';
import { PROVIDER_RE, matchedRule } from './providers.js';
import { decodeString, stringValues } from './strings.js';
import { scanUrls } from './urls.js';

export const TIERS = ['fast', 'balanced'];

// Overlaps go to the most specific finding.
const RANK = { account: 7, provider: 6, key: 6, url: 5, named: 4, generic: 3, classified: 2, entropy: 1 };

// Findings in a text, offsets and values as in the text. `spans`: the text detector's findings
// over `text`, when the caller has them already.
export function scanText(text, { tier = 'fast', pii = false, countries = null, json = false, spans = null } = {}) {
  const options = { pii, countries, json };
  const found = scanAll(text, tier, spans ?? engine(text, options));
  for (const f of found) {
    f.value ??= text.slice(f.start, f.end);
    f.preview ??= censor(f.value, f.lead ?? 0);
  }
  return found;
}

// Findings in UTF-8 bytes, offsets in bytes. Every credential format is ASCII, so the bytes are
// read as Latin-1, one character per byte, which costs a copy instead of a decoding; a value is
// decoded from UTF-8 only when it holds other bytes. The personal-data engine reads words and
// letters, so the lines that hold other characters are decoded for it.
export function scanBytes(bytes, { tier = 'fast', pii = false, countries = null, json = false } = {}) {
  const text = bytes.latin1Slice(0, bytes.length);
  const options = { pii, countries, json };
  const found = scanAll(text, tier, engineOverBytes(bytes, text, options));
  for (const f of found) {
    if (f.value === undefined) {
      const raw = text.slice(f.start, f.end);
      f.value = NON_ASCII.test(raw) ? bytes.toString('utf8', f.start, f.end) : raw;
    }
    // A preview a rule made is read from the Latin-1 text.
    if (f.preview === undefined) f.preview = censor(f.value, f.lead ?? 0);
    else if (NON_ASCII.test(f.preview)) f.preview = Buffer.from(f.preview, 'latin1').toString('utf8');
  }
  return found;
}

function scanAll(text, tier, engineSpans) {
  const found = [];
  scanProviders(text, found);
  scanKeyBlocks(text, found);
  scanAnchored(text, found);
  scanAwsSecrets(text, found);
  const urls = [];
  scanUrls(text, urls);
  for (const f of urls) found.push({ ...f, rank: RANK.url });
  const personal = [];
  for (const s of engineSpans) {
    if (!SECRET_TYPES.has(s.type)) personal.push(s);
    else if (!inUrlUserinfo(text, s.start) && !providerShaped(text, s) && !notAValue(s, text))
      found.push(named(text, s));
  }
  if (tier === 'balanced') {
    scanEncoded(text, found);
    scanRandom(text, found);
  }
  const tokens = tokenSpans(text);
  const secrets = settle(tokens.length ? apart(found, tokens) : found);
  const out = [...secrets];
  for (const f of secrets) f.kind = 'secret';
  // Both lists are in text order: a credential that ends before a piece of personal data ends
  // before every later one too.
  let k = 0;
  for (const s of (tokens.length ? apart(personal, tokens) : personal).sort((a, b) => a.start - b.start)) {
    while (k < secrets.length && secrets[k].end <= s.start) k++;
    if (k < secrets.length && secrets[k].start < s.end) continue;
    out.push({ start: s.start, end: s.end, type: s.type, kind: 'pii', high: false, value: s.value });
  }
  return out.sort((a, b) => a.start - b.start);
}

// Our own tokens (⟦PASSWORD_1⟧), left where a redaction masked a value, in the text as it is
// read: decoded, or its UTF-8 bytes one character each. Whatever touches one is no finding: it is
// the masked value's place, or a name such as STRIPE_SECRET_KEY read inside the token.
const TOKEN = /(?:\u27E6|\u00E2\u009F\u00A6)[A-Z0-9_]{1,64}(?:\u27E7|\u00E2\u009F\u00A7)/g;

function tokenSpans(text) {
  if (!text.includes('\u27E6') && !text.includes('\u00E2\u009F\u00A6')) return [];
  return [...text.matchAll(TOKEN)].map((m) => [m.index, m.index + m[0].length]);
}

// The findings that touch no token (`tokens` in text order).
function apart(found, tokens) {
  return found.filter((f) => {
    let lo = 0;
    let hi = tokens.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (tokens[mid][1] < f.start) lo = mid + 1;
      else hi = mid;
    }
    return lo === tokens.length || tokens[lo][0] > f.end;
  });
}

// What the text detector finds: credentials by name and shape, and personal data when asked.
// In JSON, a quoted value inside a string reads \"value\" (or \\\"value\\\" one level deeper): the
// places where such a quote stands near a secret's name are read again with the escapes undone.
function engine(text, { pii, countries, json }) {
  // Persons and postal addresses as redaction reads them, so that what it masks is reported: in
  // plain text with the rest, in JSON from each string value on its own, as a text pasted.
  if (pii && !json) return detect(text, { countries, mentions: true });
  let spans = pii ? detect(text, { countries, names: false }) : genericSpans(text);
  if (pii) {
    const names = namesInStrings(text, spans);
    if (names.length) spans = spans.concat(names).sort((a, b) => a.start - b.start);
  }
  if (!json) return spans;
  // A value cut at an escape is judged again on what is left: "********\\"" is a mask and
  // "is message.\\"" a sentence, once the escape's backslashes no longer count as symbols.
  spans = spans.filter((s) => {
    if (!SECRET_TYPES.has(s.type)) return true;
    const end = escapeFree(text, s.start, s.end);
    if (end === s.end) return true;
    s.end = end;
    const v = text.slice(s.start, end).replace(/[.,;:)]+$/, '');
    return v.length >= 4 && !placeholderLike(v) && (/[^A-Za-z]/.test(v) || /.[A-Z]/.test(v));
  });
  const more = escapedSpans(text);
  return more.length ? spans.concat(more).sort((a, b) => a.start - b.start) : spans;
}

// Persons and addresses in the string values of JSON text, in its offsets, except where one of
// `taken` (the identifiers found) stands. The names engine finds a person or an address only
// where a word begins with a capital and another letter (or in text beyond ASCII), which ids,
// hashes, times and most code lack; and a short value that recurs (a tool's name, a path, a
// label) is read once.
const MIN_NAME_VALUE = 4;
const KNOWN_VALUE_MOST = 256;
const MAY_NAME = /(?<![A-Za-z0-9_])[A-Z][A-Za-z]|[^\x00-\x7f]/;

function namesInStrings(text, taken) {
  const out = [];
  const known = new Map();
  for (const [start, end] of stringValues(text)) {
    if (end - start < MIN_NAME_VALUE) continue;
    const raw = text.slice(start, end);
    if (!MAY_NAME.test(raw)) continue;
    let decoded;
    try {
      decoded = decodeString(raw);
    } catch {
      continue; // an escape cut off where the text begins or ends
    }
    const { value, at } = decoded;
    let spans = known.get(value);
    if (!spans) {
      spans = MAY_NAME.test(value) ? detectNames(value, { mentions: true }) : [];
      if (value.length <= KNOWN_VALUE_MOST) known.set(value, spans);
    }
    for (const s of spans) {
      const a = start + (at ? at[s.start] : s.start);
      const b = start + (at ? at[s.end] : s.end);
      if (!taken.some((t) => t.start < b && a < t.end)) out.push({ start: a, end: b, type: s.type });
    }
  }
  return out;
}

function genericSpans(text) {
  const list = [];
  scanSecrets(text, list);
  return list;
}

const NON_ASCII = /[\x80-\xff]/;
const NON_ASCII_G = /[\x80-\xff]/g;
// Names of secrets that are not ASCII, as their UTF-8 bytes read as Latin-1 ("contraseña", "şifre").
const NON_ASCII_NAMES = /contrase\xc3[\xb1\x91]a|\xc5[\x9f\x9e]ifre/i;

// The engine over the Latin-1 reading, except on lines with other characters where it must see
// them as they are: those lines are decoded and read apart (all of the text at once when they
// are most of it). Without personal data asked for, only lines naming a secret in other letters
// need that.
function engineOverBytes(bytes, text, options) {
  if (isAscii(bytes)) return engine(text, options);
  const lines = [];
  let total = 0;
  NON_ASCII_G.lastIndex = 0;
  let m;
  while ((m = NON_ASCII_G.exec(text)) !== null) {
    const start = text.lastIndexOf('\n', m.index) + 1;
    let end = text.indexOf('\n', m.index);
    if (end < 0) end = text.length;
    NON_ASCII_G.lastIndex = end;
    if (!options.pii && !NON_ASCII_NAMES.test(text.slice(start, end))) continue;
    const last = lines[lines.length - 1];
    if (last && last[1] + 1 >= start) last[1] = end;
    else lines.push([start, end]);
    total += end - start;
  }
  if (lines.length === 0) return engine(text, options);
  if (total * 4 > text.length) return decoded(bytes, 0, bytes.length, options);
  const spans = engine(text, options).filter((s) => !within(lines, s.start));
  for (const [start, end] of lines) for (const s of decoded(bytes, start, end, options)) spans.push(s);
  return spans.sort((a, b) => a.start - b.start);
}

// The engine over bytes[from, to) decoded from UTF-8, its offsets turned back into bytes and
// its values kept as decoded.
function decoded(bytes, from, to, options) {
  const text = bytes.toString('utf8', from, to);
  const spans = engine(text, options);
  let char = 0;
  let byte = from;
  const toByte = (at) => {
    byte += Buffer.byteLength(text.slice(char, at));
    char = at;
    return byte;
  };
  // Starts in order, ends in between: each span's end is counted from its own start.
  for (const s of spans) {
    const value = text.slice(s.start, s.end);
    const start = toByte(s.start);
    s.value = value;
    s.start = start;
    s.end = start + Buffer.byteLength(value);
  }
  return spans;
}

function within(ranges, at) {
  let lo = 0;
  let hi = ranges.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (at < ranges[mid][0]) hi = mid - 1;
    else if (at > ranges[mid][1]) lo = mid + 1;
    else return true;
  }
  return false;
}

// A value read from a JSON string ends where an escape begins ("secret\nnext line").
function escapeFree(text, start, end) {
  const at = text.indexOf('\\', start);
  return at >= 0 && at < end && 'nrt"\\'.includes(text[at + 1] ?? '') ? at : end;
}

// Names whose value the text detector reads, and what makes one stand before an escaped quote:
// the rest of the name, a quote closing it, the ":" or "=" and the quote opening the value.
const SECRET_NAME =
  /pass|pwd|pw|psk|mdp|clave|senha|parola|ifre|auth|secret|token|api[_\-]?key|access[_\-]?key|private[_\-]?key|credential|contrase|kennwort/gi;
const BEFORE_QUOTE = /[^\s\\"']{0,40}(?:\\*["'])?[ \t]{0,3}(?::=|=>|=|:)?[ \t]{0,3}\\+"/y;

function escapedSpans(text) {
  if (!text.includes('\\"')) return [];
  const out = [];
  let windowEnd = -1;
  SECRET_NAME.lastIndex = 0;
  let m;
  while ((m = SECRET_NAME.exec(text)) !== null) {
    BEFORE_QUOTE.lastIndex = m.index + m[0].length;
    if (!BEFORE_QUOTE.test(text)) continue;
    // A value that the last window read whole needs no window of its own.
    if (BEFORE_QUOTE.lastIndex + 256 <= windowEnd) continue;
    const from = Math.max(0, m.index - 40);
    windowEnd = Math.min(text.length, BEFORE_QUOTE.lastIndex + 512);
    const plain = unescapeQuotes(text.slice(from, windowEnd));
    for (const s of genericSpans(plain)) {
      // A value running into the window's end may go on past it: the next window reads it.
      if (s.start + from < m.index || (s.end >= plain.length - 1 && windowEnd < text.length)) continue;
      out.push({ ...s, start: s.start + from, end: s.end + from });
    }
  }
  return out;
}

// Each escaped quote becomes a plain quote with blanks for its backslashes, on the side away
// from the value it opens or closes, so offsets stay those of the text; "\n", "\t" and "\r"
// become blanks.
function unescapeQuotes(text) {
  return text.replace(/\\+"|\\[nrt]/g, (m, at) => {
    if (m[m.length - 1] !== '"') return '  ';
    const blanks = ' '.repeat(m.length - 1);
    return OPENS.test(text[at - 1] ?? ' ') ? `${blanks}"` : `"${blanks}`;
  });
}
const OPENS = /[=:([{,\s>]/;

// Code, not a value: a keyword, a call, a member read (self.token, a?.b), an identifier
// made of words standing where a key should be; or the documentation's example.
function notAValue(span, text) {
  const value = span.value ?? text.slice(span.start, span.end);
  if (CODE_WORDS.has(value) || /\?\.|^[A-Za-z_$][\w$]*\(|^(?:await|new|typeof|this)\b|EXAMPLE/.test(value)) return true;
  if (span.type === 'password') return false;
  return /^[A-Za-z_$][\w$]*(?:\.[\w$]+)+$/.test(value) || (/^[A-Za-z_$]+$/.test(value) && wordy(value));
}
const CODE_WORDS = new Set(['await', 'null', 'undefined', 'function', 'return', 'require', 'import', 'self', 'this']);

// A word character right before a match means it is the tail of something longer, unless that
// character ends a JSON escape ("\n", "\t") that separates the value from what came before.
function bounded(text, i) {
  if (i === 0) return true;
  const c = text.charCodeAt(i - 1);
  const word = (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95;
  return !word || (i >= 2 && text.charCodeAt(i - 2) === 92);
}

function scanProviders(text, out) {
  PROVIDER_RE.lastIndex = 0;
  let m;
  while ((m = PROVIDER_RE.exec(text)) !== null) {
    if (!bounded(text, m.index)) continue;
    const rule = matchedRule(m);
    const verdict = rule.check(m[0]);
    if (!verdict) continue;
    const f = {
      start: m.index,
      end: m.index + m[0].length,
      type: rule.type,
      high: verdict.high,
      rank: RANK.provider,
      lead: rule.lead,
    };
    if (rule.preview === 'url') f.preview = `${m[0].slice(0, m[0].indexOf('/') + 1)}…${m[0].slice(-4)}`;
    out.push(f);
  }
}

// An AWS secret access key has no mark of its own: forty characters of base 64, found by the
// access key id written close before or after it (a credentials file, the console's CSV, a
// pasted pair, a command's JSON reply), and random enough not to be a word, a path or a hex
// digest: both cases and digits (which a path of words lacks) and an even spread of symbols. It
// may follow an "=" (id=secret, NAME=secret), a JSON escape ("\n" in a history's string) or,
// joined by "/", the id itself.
const AWS_ID = /(?:AKIA|ASIA)[A-Z2-7]{16}(?![A-Za-z0-9])/g;
const AWS_SECRET = /(?<!(?<!\\)[A-Za-z0-9/+])[A-Za-z0-9/+]{40}(?![A-Za-z0-9/+=])/g;
const AWS_BEFORE = 200;
const AWS_AFTER = 220;

function scanAwsSecrets(text, out) {
  if (!text.includes('AKIA') && !text.includes('ASIA')) return;
  AWS_ID.lastIndex = 0;
  let m;
  let searched = 0;
  const take = (start) => {
    const v = text.slice(start, start + 40);
    if (!/[a-z]/.test(v) || !/[A-Z]/.test(v) || !/\d/.test(v) || placeholderLike(v) || /EXAMPLE/.test(v)) return;
    if (entropy(v) < 4.2) return;
    out.push({ start, end: start + 40, type: 'aws_access_key', high: true, rank: RANK.named, lead: 0 });
  };
  while ((m = AWS_ID.exec(text)) !== null) {
    const idEnd = m.index + m[0].length;
    if (text[idEnd] === '/' && /^[A-Za-z0-9/+]{40}(?![A-Za-z0-9/+=])/.test(text.slice(idEnd + 1, idEnd + 42)))
      take(idEnd + 1);
    const from = Math.max(searched, m.index - AWS_BEFORE);
    const to = Math.min(text.length, m.index + AWS_AFTER);
    searched = to;
    const near = text.slice(from, to);
    AWS_SECRET.lastIndex = 0;
    let s;
    while ((s = AWS_SECRET.exec(near)) !== null) take(from + s.index);
  }
}

// PEM private keys, also inside JSON strings where their line breaks are "\n" escapes.
const PEM_BEGIN = /-----BEGIN ((?:[A-Z0-9]+ ){0,3})PRIVATE KEY(?: BLOCK)?-----/g;

function scanKeyBlocks(text, out) {
  if (!text.includes('PRIVATE KEY')) return;
  PEM_BEGIN.lastIndex = 0;
  let m;
  while ((m = PEM_BEGIN.exec(text)) !== null) {
    const endAt = text.indexOf('-----END', PEM_BEGIN.lastIndex);
    if (endAt < 0 || endAt - m.index > 16384) continue;
    const close = text.indexOf('-----', endAt + 8);
    if (close < 0 || close - endAt > 64) continue;
    const body = text.slice(PEM_BEGIN.lastIndex, endAt);
    const encrypted = /ENCRYPTED/.test(m[1]) || body.includes('Proc-Type: 4,ENCRYPTED');
    const base64 = body.replace(/\\+[nr]|\s|^[A-Za-z-]+:.*$/gm, '');
    if (base64.length < 64 || !/^[A-Za-z0-9+/=]+$/.test(base64) || placeholderLike(base64)) continue;
    const end = close + 5;
    out.push({
      start: m.index,
      end,
      type: 'private_key',
      high: !encrypted,
      rank: RANK.key,
      preview: `-----BEGIN ${m[1]}PRIVATE KEY-----…${base64.slice(-4)}`,
    });
    PEM_BEGIN.lastIndex = end;
  }
}

// Formats that start with digits or hex, found from the fixed part in their middle instead of
// trying every digit.
const TELEGRAM = /\d{8,10}:AA[A-Za-z0-9_\-]{33}(?![A-Za-z0-9_\-])/y;
const MAILCHIMP = /[0-9a-f]{32}-us\d{1,2}(?![A-Za-z0-9])/y;

function scanAnchored(text, out) {
  for (let at = text.indexOf(':AA'); at >= 0; at = text.indexOf(':AA', at + 3)) {
    for (let len = 10; len >= 8; len--) {
      const s = at - len;
      if (s < 0 || !bounded(text, s)) continue;
      TELEGRAM.lastIndex = s;
      if (TELEGRAM.test(text) && !placeholderLike(text.slice(at + 3, TELEGRAM.lastIndex))) {
        out.push({
          start: s,
          end: TELEGRAM.lastIndex,
          type: 'telegram_bot_token',
          high: true,
          rank: RANK.provider,
          lead: 0,
        });
        break;
      }
    }
  }
  for (let at = text.indexOf('-us'); at >= 0; at = text.indexOf('-us', at + 3)) {
    const s = at - 32;
    if (s < 0 || !bounded(text, s)) continue;
    MAILCHIMP.lastIndex = s;
    if (MAILCHIMP.test(text) && !placeholderLike(text.slice(s, at))) {
      out.push({ start: s, end: MAILCHIMP.lastIndex, type: 'mailchimp_key', high: true, rank: RANK.provider, lead: 0 });
    }
  }
  for (let at = text.indexOf('LS0tLS1CRUdJTi'); at >= 0; at = text.indexOf('LS0tLS1CRUdJTi', at + 14)) {
    const m = /^[A-Za-z0-9+/]{100,20000}={0,2}/.exec(text.slice(at, at + 20100));
    if (!m || !bounded(text, at)) continue;
    const pem = Buffer.from(m[0], 'base64').toString('latin1');
    if (!/^-----BEGIN [A-Z0-9 ]*PRIVATE KEY-----/.test(pem)) continue;
    out.push({
      start: at,
      end: at + m[0].length,
      type: 'private_key',
      high: !pem.includes('ENCRYPTED'),
      rank: RANK.key,
      preview: `LS0t…${m[0].slice(-4)}`,
    });
  }
  for (let at = text.indexOf(DJANGO_PREFIX); at >= 0; at = text.indexOf(DJANGO_PREFIX, at + DJANGO_PREFIX.length)) {
    if (!bounded(text, at)) continue;
    DJANGO_KEY.lastIndex = at + DJANGO_PREFIX.length;
    const m = DJANGO_KEY.exec(text);
    if (!m || placeholderLike(m[0]) || distinctClasses(m[0]) < 2) continue;
    const end = DJANGO_KEY.lastIndex;
    out.push({ start: at, end, type: 'generic_secret', high: true, rank: RANK.provider, lead: DJANGO_PREFIX.length });
  }
  if (/(?:AccountKey|SharedAccessKey|Password|Pwd)=/i.test(text)) scanKeyValueStrings(text, out);
  if (text.includes('machine')) scanNetrc(text, out);
  for (let at = text.indexOf('"service_account"'); at >= 0; at = text.indexOf('"service_account"', at + 17)) {
    serviceAccount(text, at, out);
  }
}

// The secret key of a web project made by Django's start command: its prefix, then 50 characters
// of the alphabet Django draws them from, symbols included, which is why no rule for values
// assigned to a name takes it.
const DJANGO_PREFIX = 'django-insecure-';
const DJANGO_KEY = /[a-z0-9!@#$%^&*(\-_=+)]{40,64}(?![a-z0-9!@#$%^&*(\-_=+)])/y;

function distinctClasses(v) {
  return /[a-z]/.test(v) + /\d/.test(v) + /[^a-z0-9]/.test(v);
}

// .netrc entries: "machine host login user password secret".
const NETRC = /(?:^|\s)machine[ \t]+\S+(?:[ \t]+(?:login|account|port)[ \t]+\S+)*[ \t]+password[ \t]+(\S{4,128})/g;

function scanNetrc(text, out) {
  NETRC.lastIndex = 0;
  let m;
  while ((m = NETRC.exec(text)) !== null) {
    const value = m[1];
    if (placeholderLike(value) || /^[$<{%]/.test(value)) continue;
    const start = m.index + m[0].length - value.length;
    out.push({ start, end: start + value.length, type: 'generic_secret', high: true, rank: RANK.generic, lead: 0 });
  }
}

// A cloud service-account key file: one credential, named by its key id, whatever key block
// it carries.
function serviceAccount(text, at, out) {
  const from = Math.max(0, at - 8000);
  const window = text.slice(from, at + 8000);
  const id = /"private_key_id"\s*:\s*"([0-9a-f]{40})"/.exec(window);
  if (!id || placeholderLike(id[1])) return;
  const pem = /"private_key"\s*:\s*"(-----BEGIN[^"]{64,12000})"/.exec(window);
  const where = pem ? from + pem.index + pem[0].length - 1 - pem[1].length : from + id.index + id[0].length - 41;
  const length = pem ? pem[1].length : 40;
  out.push({
    start: where,
    end: where + length,
    type: 'gcp_service_account',
    high: true,
    rank: RANK.account,
    value: id[1],
    preview: censor(id[1]),
  });
}

// A provider's format is judged by its own rule only: a key that failed its checksum or is a
// documentation example does not come back as a generic secret. These are the shapes the text
// detector recognises by prefix alone.
const PROVIDER_SHAPE =
  /^(?:sk-|sk_|rk_|pk_|hv[sb]\.|shp|SG\.|SK[0-9a-f]{32}$|A(?:KIA|SIA|GPA|IDA|ROA|NPA|NVA|IPA|Iza|GE-SECRET)|gh[pousr]_|github_pat_|gl(?:pat|rt)-|xox|npm_|hf_|hooks\.slack|pypi-|whsec_|key-[0-9a-f]{32}$|eyJ|-----BEGIN|\d{8,10}:AA)/;

function providerShaped(text, span) {
  return PROVIDER_SHAPE.test(text.slice(span.start, Math.min(span.end, span.start + 64)));
}

// The URL scanner owns passwords in URLs, placeholders included.
function inUrlUserinfo(text, at) {
  return /:\/\/[^\s:@/]{0,64}:$/.test(text.slice(Math.max(0, at - 80), at));
}

// ADO.NET and Azure connection strings: "Server=…;User Id=…;Password=…;".
const KV_SECRET = /(?:^|[;"'\s])(AccountKey|SharedAccessKey|Password|Pwd)=([^;"'\s\\]{6,300})/gi;
const KV_PEERS = /(?:Server|Data Source|Host|AccountName|Endpoint|Initial Catalog|User ID|Uid)=/i;

function scanKeyValueStrings(text, out) {
  KV_SECRET.lastIndex = 0;
  let m;
  while ((m = KV_SECRET.exec(text)) !== null) {
    const lineStart = text.lastIndexOf('\n', m.index) + 1;
    const lineEnd = text.indexOf('\n', m.index);
    const line = text.slice(lineStart, lineEnd < 0 ? text.length : lineEnd);
    if (!KV_PEERS.test(line) || placeholderLike(m[2]) || /^[$%{<[]/.test(m[2])) continue;
    const start = m.index + m[0].length - m[2].length;
    out.push({
      start,
      end: start + m[2].length,
      type: 'connection_string',
      high: true,
      rank: RANK.url,
      preview: `${m[1]}=${censor(m[2])}`,
    });
  }
}

// A value assigned to a name: a provider's when the name says so and the value has that
// provider's shape, else a generic secret.
const NAMED = [
  [/aws_?secret_?access_?key|aws_?secret_?key/i, /^[A-Za-z0-9/+]{40}$/, 'aws_access_key'],
  [/cohere|(?:^|_)co_api_key/i, /^[A-Za-z0-9]{40}$/, 'cohere_key'],
  [/postmark/i, /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i, 'postmark_token'],
  [/twilio/i, /^[0-9a-f]{32}$/, 'twilio_api_key'],
  [/mailgun/i, /^(?:[0-9a-f]{32}-[0-9a-f]{8}-[0-9a-f]{8}|[0-9a-f]{32})$/, 'mailgun_key'],
  [/new_?relic|nr_license/i, /^[0-9a-f]{36}NRAL$|^[0-9a-f]{40}$/, 'newrelic_key'],
  [/sendgrid/i, /^SG\./, 'sendgrid_key'],
  [/braintree/i, /^[0-9a-f]{32}$/, 'paypal_braintree_token'],
];

function named(text, span) {
  const value = text.slice(span.start, span.end);
  const name = nameBefore(text, span.start);
  for (const [nameRe, valueRe, type] of NAMED) {
    if (nameRe.test(name) && valueRe.test(value))
      return { start: span.start, end: span.end, type, high: true, rank: RANK.named, lead: 0 };
  }
  return { start: span.start, end: span.end, type: 'generic_secret', high: true, rank: RANK.generic, lead: 0 };
}

// The identifier a value is assigned to: the word before "=", ":" or a blank, quotes skipped.
function nameBefore(text, at) {
  let i = at - 1;
  while (i >= 0 && at - i < 8 && /["'\s:=>\\]/.test(text[i])) i--;
  const end = i + 1;
  while (i >= 0 && end - i < 80 && /[A-Za-z0-9_.\-]/.test(text[i])) i--;
  return text.slice(i + 1, end);
}

// Encoded values opened up: HTTP basic credentials and registry "auth" entries are base64 of
// "user:password".
const ENCODED_AUTH = /"auth"\s*:\s*"([A-Za-z0-9+/]{8,400}={0,2})"/g;

function scanEncoded(text, out) {
  if (!text.includes('"auth"')) return;
  ENCODED_AUTH.lastIndex = 0;
  let m;
  while ((m = ENCODED_AUTH.exec(text)) !== null) {
    const plain = Buffer.from(m[1], 'base64').toString('latin1');
    const colon = plain.indexOf(':');
    if (colon <= 0 || !/^[\x20-\x7e]+$/.test(plain) || plain.length - colon < 4) continue;
    const start = m.index + m[0].length - 1 - m[1].length;
    out.push({
      start,
      end: start + m[1].length,
      type: 'credentialed_url',
      high: true,
      rank: RANK.named,
      preview: `${plain.slice(0, colon)}:…`,
    });
  }
}

// Random-looking strings. Near a word that names a secret they are a likely secret; on their
// own they must look much more random, and the usual random-looking things that are no secret
// (hashes, ids, encoded media, paths, identifiers) are set aside.
const CANDIDATE = /[A-Za-z0-9+/_\-.~]{20,}={0,2}/g; // "=" inside a run assigns, at its end pads
const LONGEST = 600; // longer runs are encoded data (images, archives), not a secret someone pasted
const HINT = /(?:key|secret|token|passw|pwd|auth|cred|sig|salt|session|cookie|private|bearer|seed|mnemonic|api)/i;
const NOT_SECRET_NEAR =
  /(?:sha\d*|hash|digest|checksum|commit|integrity|etag|uuid|guid|revision|nonce|request.?id|trace|span|build|version|image)[\w"':= \\]{0,12}$|base64,$/i;
// A value given to an id (id, tool_use_id, requestId, ID): an identifier, however random.
const ID_NAME = /(?:\b[Ii][Dd]|_[Ii][Dd]|[a-z]Id|ID)\\*["']?[ \t]*[:=][ \t]*\\*["']?$/;

function scanRandom(text, out) {
  const published = publicBlocks(text);
  let block = 0;
  CANDIDATE.lastIndex = 0;
  let m;
  while ((m = CANDIDATE.exec(text)) !== null) {
    if (m[0].length > LONGEST) continue;
    // After a backslash the first letter is an escape's ("\n"), not the value's.
    const escaped = m.index > 0 && text.charCodeAt(m.index - 1) === 92 ? 1 : 0;
    let value = m[0].slice(escaped).replace(/^[.=~_\-/]+/, '');
    value = value.replace(/[.~_\-/]+$/, '');
    if (value.length < 20) continue;
    const start = m.index + escaped + m[0].slice(escaped).indexOf(value);
    if (!bounded(text, start)) continue;
    while (block < published.length && published[block][1] <= start) block++;
    if (block < published.length && published[block][0] <= start) continue;
    const shape = randomShape(value);
    if (!shape || PROVIDER_SHAPE.test(value) || SSH_PUBLIC.test(value)) continue;
    const before = text.slice(Math.max(0, start - 40), start);
    if (NOT_SECRET_NEAR.test(before) || ID_NAME.test(before)) continue;
    const hinted = HINT.test(before.slice(-24));
    if (hinted && shape >= 1)
      out.push({
        start,
        end: start + value.length,
        type: 'classified_secret',
        high: true,
        rank: RANK.classified,
        lead: 0,
      });
    else if (shape >= 2)
      out.push({
        start,
        end: start + value.length,
        type: 'high_entropy_secret',
        high: false,
        rank: RANK.entropy,
        lead: 0,
      });
  }
}

// Certificates and public keys are published on purpose: their blocks, and the keys people
// paste into authorized_keys ("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5…").
const PUBLIC_BEGIN = /-----BEGIN ((?:[A-Z0-9]+ ){0,4}[A-Z0-9]+)-----/g;
const SSH_PUBLIC = /^AAAA[A-Z0-9][0-9A-Za-z](?:Nza|VjZ)/;

function publicBlocks(text) {
  if (!text.includes('-----BEGIN ')) return [];
  const out = [];
  PUBLIC_BEGIN.lastIndex = 0;
  let m;
  while ((m = PUBLIC_BEGIN.exec(text)) !== null) {
    if (m[1].includes('PRIVATE')) continue;
    const end = text.indexOf('-----END', PUBLIC_BEGIN.lastIndex);
    if (end < 0 || end - m.index > 64000) continue;
    out.push([m.index, end]);
    PUBLIC_BEGIN.lastIndex = end;
  }
  return out;
}

const HEX = /^[0-9a-fA-F]+$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

// 0: not a secret's shape; 1: random enough next to a hint; 2: random enough on its own.
function randomShape(v) {
  if (UUID.test(v) || HEX.test(v) || /^(?:sha\d+|md5)-/i.test(v)) return 0; // ids and digests
  if (v.includes('/') && (/[a-z]{3,}\/[a-z]{3,}/i.test(v) || /\.[A-Za-z]{1,5}$/.test(v))) return 0; // paths, media types
  if ((v.match(/\./g) ?? []).length > 2 && !v.startsWith('eyJ')) return 0; // dotted names, versions
  if (/^[A-Za-z_$]+(?:\.[A-Za-z_$]+)+$/.test(v)) return 0; // member reads in code (cache.sessionKey)
  const lower = /[a-z]/.test(v);
  const upper = /[A-Z]/.test(v);
  const digit = /\d/.test(v);
  if (lower + upper + digit < 2) return 0;
  if (placeholderLike(v)) return 0;
  // Identifiers are made of words (getUserSettings, XMLHttpRequest, user_account); random
  // characters of both cases rarely make a run that reads as one, and a string random enough
  // to stand alone holds little that does.
  const { words, letters } = wordLetters(v);
  if (words > 0.6 * letters) return 0;
  const bits = entropy(v);
  if (bits >= 4.2 && lower + upper + digit === 3 && v.length >= 24 && words < 0.45 * v.length) return 2;
  return bits >= 3.5 ? 1 : 0;
}

// Letters in parts that read as words, and all letters: each part of an identifier split where
// its case changes ("get", "User", "Settings") is taken as a word when it has four letters or
// more, a vowel and no run of four consonants, or is one of the short words names are made of
// ("By", "Or", "Key" in findKeyByIdOrName). Runs of capitals ("XML" in XMLHttpRequest, or
// random) say nothing either way and are left out.
const WORD_PARTS = /[A-Z]+(?![a-z])|[A-Z]?[a-z]+/g;
const SHORT_WORDS = new Set(
  (
    'an and are as at be but by can do for from get has id if in is it key new no not of on or ' +
    'out run set so the to up use was add all any end few fix log map max min one put raw ref ' +
    'row tag via we you'
  ).split(' '),
);

function wordLetters(v) {
  let words = 0;
  let letters = 0;
  for (const w of v.match(WORD_PARTS) ?? []) {
    if (w === w.toUpperCase()) continue;
    letters += w.length;
    if (w.length >= 4 ? /[aeiouy]/i.test(w) && !/[^aeiouy]{4}/i.test(w) : SHORT_WORDS.has(w.toLowerCase()))
      words += w.length;
  }
  return { words, letters };
}

// Made of words for the most part: an identifier or a phrase, not a key.
function wordy(v) {
  const { words, letters } = wordLetters(v);
  return letters > 0 && words > 0.6 * letters;
}

// Overlapping findings: the higher rank wins, then the longer span.
function settle(found) {
  found.sort((a, b) => a.start - b.start || b.rank - a.rank || b.end - a.end);
  const kept = [];
  for (const f of found) {
    let clash = false;
    for (let k = kept.length - 1; k >= 0 && kept[k].start > f.start - 24000; k--) {
      const g = kept[k];
      if (f.start < g.end && g.start < f.end) {
        if (f.rank > g.rank || (f.rank === g.rank && f.end - f.start > g.end - g.start)) kept.splice(k, 1);
        else clash = true;
      }
    }
    if (!clash) kept.push(f);
  }
  for (const f of kept) delete f.rank;
  return kept.sort((a, b) => a.start - b.start);
}
