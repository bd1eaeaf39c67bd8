// Finds credentials (and, when asked, personal data) in one text. Two depths: "fast" runs the
// provider formats, key blocks, URLs and named assignments; "balanced" adds the costlier
// checks: random-looking strings judged by their surroundings and by entropy, and encoded
// values opened up.
//
// Findings carry the value only so the caller can fingerprint it; it never leaves the worker.

import { SECRET_TYPES, detect } from '../../detect/index.js';
import { scanSecrets } from '../../detect/secrets.js';
import { entropy, placeholderLike } from './checks.js';
import { censor } from './preview.js';
import { PROVIDER_RE, matchedRule } from './providers.js';
import { scanUrls } from './urls.js';

export const TIERS = ['fast', 'balanced'];

// Overlaps go to the most specific finding.
const RANK = { account: 7, provider: 6, key: 6, url: 5, named: 4, generic: 3, classified: 2, entropy: 1 };

// `spans`: the text detector's findings over `raw`, when the caller has them already.
export function scanText(raw, { tier = 'fast', pii = false, countries = null, json = false, spans = null } = {}) {
  const text = json ? unquoteJson(raw) : raw;
  const found = [];
  scanProviders(text, found);
  scanKeyBlocks(text, found);
  scanAnchored(text, found);
  const urls = [];
  scanUrls(text, urls);
  for (const f of urls) found.push({ ...f, rank: RANK.url });
  // Names and addresses are read from context, which the audit's sources (histories, configuration
  // files, shell history) give little of: it reports the exact identifiers.
  const engineSpans = spans ?? (pii ? detect(text, { countries, names: false }) : genericSpans(text));
  const personal = [];
  for (const s of engineSpans) {
    if (!SECRET_TYPES.has(s.type)) personal.push(s);
    else if (!inUrlUserinfo(text, s.start) && !providerShaped(text, s)) found.push(named(text, s));
  }
  if (tier === 'balanced') {
    scanEncoded(text, found);
    scanRandom(text, found);
  }
  const secrets = settle(found);
  const out = secrets.map((f) => ({ ...f, kind: 'secret', value: f.value ?? text.slice(f.start, f.end) }));
  for (const s of personal) {
    if (secrets.some((f) => f.start < s.end && s.start < f.end)) continue;
    const value = text.slice(s.start, s.end);
    out.push({ start: s.start, end: s.end, type: s.type, kind: 'pii', high: false, value, preview: censor(value) });
  }
  out.sort((a, b) => a.start - b.start);
  for (const f of out) if (f.preview === undefined) f.preview = censor(f.value, f.lead ?? 0);
  return out;
}

// Inside JSON strings a quoted value reads \"value\". Each escaped quote becomes a plain quote
// and a blank, the blank on the side away from the value, so offsets stay those of the file.
function unquoteJson(text) {
  if (!text.includes('\\"')) return text;
  return text.replace(/\\"/g, (_m, at) => (OPENS.test(text[at - 1] ?? ' ') ? ' "' : '" '));
}
const OPENS = /[=:([{,\s>]/;

function genericSpans(text) {
  const list = [];
  scanSecrets(text, list);
  return list;
}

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
    const base64 = body.replace(/\\[nr]|\s|^[A-Za-z-]+:.*$/gm, '');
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
  if (/(?:AccountKey|SharedAccessKey|Password|Pwd)=/i.test(text)) scanKeyValueStrings(text, out);
  if (text.includes('machine')) scanNetrc(text, out);
  for (let at = text.indexOf('"service_account"'); at >= 0; at = text.indexOf('"service_account"', at + 17)) {
    serviceAccount(text, at, out);
  }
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
  /^(?:sk-|sk_|rk_|pk_|shp|SG\.|SK[0-9a-f]{32}$|A(?:KIA|SIA|GPA|IDA|ROA|NPA|NVA|IPA|Iza|GE-SECRET)|gh[pousr]_|github_pat_|gl(?:pat|rt)-|xox|npm_|hf_|hooks\.slack|pypi-|whsec_|key-[0-9a-f]{32}$|eyJ|-----BEGIN|\d{8,10}:AA)/;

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
  while (i >= 0 && at - i < 8 && /["'\s:=>]/.test(text[i])) i--;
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
const CANDIDATE = /[A-Za-z0-9+/_\-=.~]{20,}/g;
const LONGEST = 600; // longer runs are encoded data (images, archives), not a secret someone pasted
const HINT = /(?:key|secret|token|passw|pwd|auth|cred|sig|salt|session|cookie|private|bearer|seed|mnemonic|api)/i;
const NOT_SECRET_NEAR =
  /(?:sha\d*|hash|digest|checksum|commit|integrity|etag|uuid|guid|revision|nonce|request.?id|trace|span|build|version|image)[\w"':= ]{0,12}$|base64,$/i;

function scanRandom(text, out) {
  CANDIDATE.lastIndex = 0;
  let m;
  while ((m = CANDIDATE.exec(text)) !== null) {
    if (m[0].length > LONGEST) continue;
    let value = m[0].replace(/^[.=~_\-/]+/, '');
    value = value.replace(/[.~_\-/]+$/, '');
    if (value.length < 20) continue;
    const start = m.index + m[0].indexOf(value);
    if (!bounded(text, start)) continue;
    const shape = randomShape(value);
    if (!shape || PROVIDER_SHAPE.test(value)) continue;
    const before = text.slice(Math.max(0, start - 40), start);
    if (NOT_SECRET_NEAR.test(before)) continue;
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

const HEX = /^[0-9a-fA-F]+$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

// 0: not a secret's shape; 1: random enough next to a hint; 2: random enough on its own.
function randomShape(v) {
  if (UUID.test(v) || HEX.test(v) || /^(?:sha\d+|md5)-/i.test(v)) return 0; // ids and digests
  if (v.includes('/') && /[a-z]{3,}\/[a-z]{3,}/i.test(v)) return 0; // paths and media types
  if (/^[A-Za-z]+(?:[._-][A-Za-z]+)*$/.test(v)) return 0; // words and identifiers
  if ((v.match(/\./g) ?? []).length > 2 && !v.startsWith('eyJ')) return 0; // dotted names, versions
  const lower = /[a-z]/.test(v);
  const upper = /[A-Z]/.test(v);
  const digit = /\d/.test(v);
  if (lower + upper + digit < 2) return 0;
  if (placeholderLike(v)) return 0;
  // Letters in words alternate vowels and consonants; random text has long consonant runs
  // and digits scattered through it.
  const words = v.match(/[a-z]{4,}/gi) ?? [];
  const wordy = words.reduce((n, w) => n + w.length, 0) / v.length;
  if (wordy > 0.6) return 0;
  const bits = entropy(v);
  if (bits >= 4.2 && lower + upper + digit === 3 && v.length >= 24 && wordy < 0.35) return 2;
  return bits >= 3.5 ? 1 : 0;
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
