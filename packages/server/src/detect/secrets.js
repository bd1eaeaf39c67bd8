// @ts-check
// Credentials. Provider keys are recognised by their published prefixes; other
// secrets by where they stand: a value assigned to a password- or secret-like
// name, the password of a credentialed URL, a bearer token, a private key block.

import { PRIORITY } from './priority.js';

export const SECRET_TYPES = new Set(['openai_key', 'secret', 'password', 'api_key']);

// Provider formats, grouped by their first character so that the regex engine
// can skip ahead; no captures and no lookbehind in front (either would make it
// try every position slowly). The character before a match is checked by hand
// and the kind is read from the prefix.
const PROVIDER = new RegExp(
  '(?:' +
    [
      // Anthropic-style keys share the "sk-" prefix with OpenAI's; they come first.
      's(?:k-ant-(?:api|admin)\\d{2}-[A-Za-z0-9_\\-]{20,200}|k-(?:proj-|svcacct-|admin-|None-)?[A-Za-z0-9_\\-]{20,250}' +
        '|k_(?:live|test)_[A-Za-z0-9]{16,247}|hp(?:at|ss|ca|pa)_[a-fA-F0-9]{32})',
      'S(?:G\\.[A-Za-z0-9_\\-]{22}\\.[A-Za-z0-9_\\-]{43}|K[0-9a-f]{32})',
      'A(?:(?:KIA|SIA|GPA|IDA|ROA|NPA|NVA|IPA)[0-9A-Z]{16}|Iza[0-9A-Za-z_\\-]{35}|GE-SECRET-KEY-1[0-9A-Z]{58})',
      'g(?:h[pousr]_[A-Za-z0-9]{36,251}|ithub_pat_[A-Za-z0-9_]{60,255}|lpat-[A-Za-z0-9_\\-]{20,50})',
      'xox[abposr]-[A-Za-z0-9\\-]{10,250}',
      'rk_(?:live|test)_[A-Za-z0-9]{16,247}',
      'npm_[A-Za-z0-9]{36}',
      'h(?:f_[A-Za-z0-9]{34}|ooks\\.slack\\.com/services/T[A-Z0-9]{8,12}/B[A-Z0-9]{8,12}/[A-Za-z0-9]{20,32})',
      'pypi-AgE[A-Za-z0-9_\\-]{50,250}',
      'dop_v1_[a-f0-9]{64}',
      'whsec_[A-Za-z0-9]{24,64}',
      'key-[0-9a-f]{32}',
      'eyJ[A-Za-z0-9_\\-]{8,2000}\\.eyJ[A-Za-z0-9_\\-]{8,4000}\\.[A-Za-z0-9_\\-]{8,1000}',
      '-----BEGIN (?:[A-Z0-9]+ ){0,3}PRIVATE KEY(?: BLOCK)?-----[\\s\\S]{16,6000}?-----END (?:[A-Z0-9]+ ){0,3}PRIVATE KEY(?: BLOCK)?-----',
    ].join('|') +
    ')(?![\\w])',
  'g',
);

// Telegram bot tokens start with digits, which a scan cannot skip cheaply;
// they are found from their ":AA" instead.
const TELEGRAM = /(?<![\w])\d{8,10}:AA[A-Za-z0-9_\-]{33}(?![\w])/y;

function scanTelegram(text, out) {
  let at = text.indexOf(':AA');
  while (at >= 0) {
    for (let len = 8; len <= 10; len++) {
      TELEGRAM.lastIndex = at - len;
      if (at - len >= 0 && TELEGRAM.test(text)) {
        out.push({ start: at - len, end: TELEGRAM.lastIndex, type: 'api_key', prio: PRIORITY.secret });
        break;
      }
    }
    at = text.indexOf(':AA', at + 3);
  }
}

// Signing secrets, tokens and key blocks are `secret`; OpenAI-style keys
// `openai_key`; every other provider format is an `api_key`.
function providerType(v) {
  if (v.startsWith('sk-')) return v.startsWith('sk-ant-') ? 'api_key' : 'openai_key';
  if (v.startsWith('eyJ') || v.startsWith('-----') || v.startsWith('whsec_') || v.startsWith('AGE-SECRET'))
    return 'secret';
  return 'api_key';
}

// name = value, name: value, "name": "value", --name=value, NAME="value". Only the
// value is reported. Short names must start a word ("compass: north" is no
// password; checked by hand, a leading lookbehind would slow the whole scan);
// the long ones may close a compound (dbpassword, clientsecret).
const NAME =
  '(?:(?<short>pass|pwd|pw|psk|mdp|clave|senha|parola|[şs]ifre|auth)' +
  '|(?<long>pass(?:word|wd|phrase|wort|code)|secret|token|api[_\\-]?key|apikey|access[_\\-]?key|private[_\\-]?key|credentials?|contrase(?:ñ|n)a|mot[ _]de[ _]passe|kennwort))' +
  '(?<suffix>(?:[_\\-.][A-Za-z0-9]{1,30}){0,3})';
const ASSIGN = new RegExp(
  NAME +
    '["\']?[ \\t]{0,3}(?<op>:=|=>|=|:|[ \\t](?:is|est|ist|es)[ \\t])[ \\t]{0,3}' +
    '(?:"(?<dq>[^"\\n]{1,200})"|\'(?<sq>[^\'\\n]{1,200})\'|(?<bare>[^\\s"\'`,;<>]{1,200}))',
  'gi',
);
// Names that hold something about a secret rather than the secret itself.
const NOT_SECRET_SUFFIX =
  /hash|digest|salt|policy|length|len|min|max|reset|expir|hint|label|field|prompt|required|rotation|type|name|id|url|uri|path|file|endpoint|count|limit|ttl|timeout|enabled|strength/i;

const URL_CRED = /:\/\/(?<user>[^\s:@\/]{0,64}):(?<pass>[^\s@\/]{1,128})@[\w.\-]/g;
// Passwords on command lines: --password VALUE, mysql's -pVALUE, curl -u user:VALUE.
const CLI_PASS =
  /(?:--(?:password|passwd|pass)[ \t]+|\bmysql(?:dump|admin)?\b[^\n]{0,200}?[ \t]-p|(?:[ \t]-u|--user)[ \t]+[^\s:]{1,64}:|\bsshpass[ \t]+-p[ \t]*)(?<q>["']?)(?<pw>[^\s"']{4,128})\k<q>/g;
const BEARER = /\bBearer[ \t]+(?<tok>[A-Za-z0-9_\-.~+\/]{16,2000}=*)/g;
// HTTP basic authentication carries "user:password" in base64.
const BASIC = /\bBasic[ \t]+(?<tok>[A-Za-z0-9+\/]{8,1000}={0,2})(?![A-Za-z0-9+\/=])/g;

const PLACEHOLDER =
  /^(?:\*+|x+|\.+|-+|_+|null|none|nil|undefined|true|false|yes|no|required|optional|empty|string|str|int|text|password|secret|token|changeme|example|your[_\-\s]?\w*|<[^>]*>|\{[^}]*\}|\{\{.*\}\}|<%.*%>|\$\(.*\)|\$\{?\w*\}?|%\w*%?|\[[^\]]*\]|\?+|redacted|hidden|not set|n\/a)$/i;
// Code, paths and markup, not values: self.password, os.environ[…], ${VAR},
// ::member, /home/user/dir, &lt;.
const CODE_REF =
  /^[A-Za-z_$][\w$]*(?:\.[\w$]+)+$|[()[\]{}]|^\$\{?[A-Za-z_]\w*\}?$|^%\w+%$|^:|^process\.env|^os\.|^&(?:#x?[0-9a-f]+|[a-z]+);?/i;
const PATH = /^[~.]?\/[\w.\-\/]*$/;

export function scanSecrets(text, out) {
  PROVIDER.lastIndex = 0;
  let m;
  while ((m = PROVIDER.exec(text)) !== null) {
    if (m.index > 0 && isKeyChar(text.charCodeAt(m.index - 1))) continue;
    out.push({ start: m.index, end: m.index + m[0].length, type: providerType(m[0]), prio: PRIORITY.secret });
  }
  scanTelegram(text, out);
  if (text.includes('://') && text.includes('@')) {
    URL_CRED.lastIndex = 0;
    while ((m = URL_CRED.exec(text)) !== null) {
      if (!/[a-z0-9+.\-]$/i.test(text.slice(Math.max(0, m.index - 1), m.index))) continue;
      const start = m.index + 3 + m.groups.user.length + 1;
      out.push({ start, end: start + m.groups.pass.length, type: 'password', prio: PRIORITY.secret });
    }
  }
  if (text.includes(' -')) {
    CLI_PASS.lastIndex = 0;
    while ((m = CLI_PASS.exec(text)) !== null) {
      const pw = m.groups.pw;
      if (PLACEHOLDER.test(pw) || pw.startsWith('$')) continue;
      // "--password description": documentation of the option, not a value.
      if (/^--/.test(m[0]) && !passwordLike(pw)) continue;
      const end = m.index + m[0].length - m.groups.q.length;
      out.push({ start: end - pw.length, end, type: 'password', prio: PRIORITY.secret - 2 });
    }
  }
  if (text.includes('Basic')) {
    BASIC.lastIndex = 0;
    while ((m = BASIC.exec(text)) !== null) {
      const tok = m.groups.tok;
      if (!decodesToCredentials(tok)) continue;
      const start = m.index + m[0].length - tok.length;
      out.push({ start, end: m.index + m[0].length, type: 'password', prio: PRIORITY.secret - 1 });
    }
  }
  if (text.includes('Bearer')) {
    BEARER.lastIndex = 0;
    while ((m = BEARER.exec(text)) !== null) {
      const tok = m.groups.tok;
      if (!looksRandom(tok)) continue;
      const start = m.index + m[0].length - tok.length;
      out.push({ start, end: m.index + m[0].length, type: 'secret', prio: PRIORITY.secret - 1 });
    }
  }
  // No cheaper test first: one that finds no name reads the whole text too.
  ASSIGN.lastIndex = 0;
  while ((m = ASSIGN.exec(text)) !== null) {
    const g = m.groups;
    if (g.short !== undefined && m.index > 0 && isLetter(text.charCodeAt(m.index - 1))) {
      ASSIGN.lastIndex = m.index + 1;
      continue;
    }
    let value = g.dq ?? g.sq ?? g.bare;
    // "The password is hunter2." : the full stop ends the sentence.
    if (g.bare !== undefined && g.op !== '=' && g.op !== ':=') value = value.replace(/[.,;:)]+$/, '');
    if (g.suffix && NOT_SECRET_SUFFIX.test(g.suffix)) continue;
    if (g.op === ':') {
      // "sltoken.c: …", "x509-auth.scm: …": a file name opening a changelog
      // line; "PASS: …": a test runner's verdict.
      if (/\.[A-Za-z0-9]{1,8}$/.test(g.suffix) || g.short === 'PASS') continue;
    }
    const type = nameType(g.short ?? g.long);
    if (!acceptValue(type, value, g.bare !== undefined, m[0], g.op)) continue;
    const end = m.index + m[0].length - (g.bare !== undefined ? g.bare.length - value.length : 1);
    out.push({ start: end - value.length, end, type, prio: PRIORITY.secret - 2 });
  }
}

function decodesToCredentials(b64) {
  if (b64.length % 4 !== 0) return false;
  const plain = Buffer.from(b64, 'base64').toString('latin1');
  return /^[\x20-\x7e]+:[\x20-\x7e]+$/.test(plain);
}

function isLetter(c) {
  return (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
}

function isKeyChar(c) {
  return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95 || c === 45;
}

function nameType(name) {
  const n = name.toLowerCase();
  if (/^api[_\-]?key$|^apikey$/.test(n)) return 'api_key';
  if (/^(?:pass|pw|contrase|clave|mot|mdp|kennwort|[şs]ifre|parola|senha|psk)/.test(n)) return 'password';
  return 'secret';
}

function acceptValue(type, value, bare, whole, op) {
  const v = value.trim();
  if (v.length < 4 || PLACEHOLDER.test(v)) return false;
  if ((bare && CODE_REF.test(v)) || PATH.test(v)) return false;
  // "password is …" in prose, and "password: …" without quotes (a heading, a
  // log line), take only a value that looks like one: a plain word is prose.
  const prose = /[ \t](?:is|est|ist|es)[ \t]/i.test(whole);
  if (type === 'password') {
    if ((prose || (bare && op === ':')) && !passwordLike(v)) return false;
    return true;
  }
  if (prose) return looksRandom(v) && v.length >= 12;
  return v.length >= 8 && looksRandom(v);
}

// A value standing in prose must look like a password: a digit, a letter in
// upper case after the first among lower-case ones, or a symbol that words do
// not carry. "correct.", "single-threaded", "Regenerated", "ADDED" are words.
function passwordLike(v) {
  if (/^[A-Z][A-Z0-9_]*_[A-Z0-9_]*$/.test(v)) return false; // a constant's name
  return /\d/.test(v) || (/[a-z]/.test(v) && /.[A-Z]/.test(v)) || /[!@#$%^*+=?~|\\]/.test(v);
}

// Which characters the value being read has shown, as the number of that reading: a table made
// for each value costs more than reading it (one outside the heap, above 64 bytes).
const SEEN = new Uint32Array(128);
let reading = 0;

// Mixed character classes and enough distinct symbols: keys, not words.
function looksRandom(v) {
  if (v.length < 8) return false;
  let lower = 0;
  let upper = 0;
  let digit = 0;
  let other = 0;
  if (++reading === 0xffffffff) {
    SEEN.fill(0);
    reading = 1;
  }
  let distinct = 0;
  for (let i = 0; i < v.length; i++) {
    const c = v.charCodeAt(i);
    if (c >= 97 && c <= 122) lower = 1;
    else if (c >= 65 && c <= 90) upper = 1;
    else if (c >= 48 && c <= 57) digit = 1;
    else other = 1;
    const slot = c & 127;
    if (SEEN[slot] !== reading) {
      SEEN[slot] = reading;
      distinct++;
    }
  }
  // Keys mix letters with digits, or both cases with symbols or length; a
  // word, a capitalised word or a file name does not.
  if (!((digit && (lower || upper)) || (upper && lower && (other || v.length >= 16)))) return false;
  return distinct >= Math.min(10, Math.ceil(v.length / 3));
}
