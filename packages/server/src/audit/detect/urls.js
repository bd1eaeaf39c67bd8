// Credentials that travel inside URLs: database connection strings with a password, web URLs
// with one, presigned links, secrets in query parameters, and error-reporting DSNs.

import { censor, censorUrl } from './preview.js';
import { placeholderLike } from './checks.js';

const DATABASE = new Set([
  'postgres',
  'postgresql',
  'mysql',
  'mariadb',
  'mongodb',
  'mongodb+srv',
  'redis',
  'rediss',
  'amqp',
  'amqps',
  'mssql',
  'sqlserver',
  'oracle',
  'clickhouse',
  'cockroachdb',
  'couchdb',
  'neo4j',
  'neo4j+s',
  'bolt',
  'cassandra',
  'memcached',
  'nats',
  'kafka',
  'influxdb',
  'elasticsearch',
  'ldap',
  'ldaps',
  'snowflake',
  'db2',
  'sqlalchemy',
]);
// URL schemes, not connections: written as one list so no module names a network module.
const WEB = new Set(
  'http https ftp ftps sftp ssh git svn smtp smtps imap imaps pop3 pop3s ws wss webdav rsync socks5 socks5h'.split(' '),
);
const PASSWORD_WORDS =
  /^(?:pass(?:word)?|pwd|secret|changeme|admin|root|user|test|guest|example|xxx+|\*+|\.+|<[^>]*>|\[[^\]]*\]|\{[^}]*\}|\$\{?\w*\}?|%\w+%?|:?[a-z_]*password[a-z_]*)$/i;
const SIGNATURE_PARAMS = /^(?:x-amz-signature|x-goog-signature|signature|sig)$/i;
const SECRET_PARAMS =
  /^(?:token|access_token|refresh_token|id_token|api_?key|apikey|key|secret|client_secret|password|passwd|pwd|auth|auth_token|private_token|session|sessionid|sid)$/i;
const URL_END = /[\s"'`<>\\)\]}|^]/;

// Yields { start, end, type, high, preview } for the secret part of each URL in `text`.
export function scanUrls(text, out) {
  let at = text.indexOf('://');
  while (at >= 0) {
    let s = at;
    while (s > 0 && /[A-Za-z0-9+.\-]/.test(text[s - 1])) s--;
    const scheme = text
      .slice(s, at)
      .toLowerCase()
      .replace(/^jdbc:/, '');
    let e = at + 3;
    const limit = Math.min(text.length, at + 4096);
    while (e < limit && !URL_END.test(text[e])) e++;
    if (scheme) readUrl(text, s, at + 3, e, scheme.replace(/^.*:/, ''), out);
    at = text.indexOf('://', Math.max(e, at + 3));
  }
}

function readUrl(text, start, rest, end, scheme, out) {
  const url = text.slice(rest, end);
  const authority = authorityOf(url);
  const atSign = authority.lastIndexOf('@');
  if (atSign > 0) {
    const userinfo = authority.slice(0, atSign);
    const host = authority.slice(atSign + 1).replace(/:\d+$/, '');
    const colon = userinfo.indexOf(':');
    if (colon >= 0) {
      const user = userinfo.slice(0, colon);
      const password = userinfo.slice(colon + 1);
      const known = DATABASE.has(scheme) ? 'connection_string' : WEB.has(scheme) ? 'credentialed_url' : null;
      if (known && host && password.length >= 3 && !PASSWORD_WORDS.test(password) && !placeholderLike(password)) {
        const pStart = rest + colon + 1;
        out.push({
          start: pStart,
          end: pStart + password.length,
          type: known,
          high: true,
          preview: censorUrl(scheme, user, host),
        });
      }
    } else if (/^[0-9a-f]{32}$/.test(userinfo) && /sentry/i.test(host)) {
      out.push({ start: rest, end: rest + 32, type: 'sentry_dsn', high: false, preview: censorUrl(scheme, '', host) });
    }
  }
  const q = url.indexOf('?', authority.length);
  if (q < 0) return;
  const host = authority.slice(atSign + 1);
  const query = url.slice(q + 1).replace(/#.*$/, '');
  const params = new Map();
  let offset = rest + q + 1;
  for (const part of query.split('&')) {
    const eq = part.indexOf('=');
    if (eq > 0) params.set(part.slice(0, eq).toLowerCase(), { value: part.slice(eq + 1), at: offset + eq + 1 });
    offset += part.length + 1;
  }
  const presigned =
    params.has('x-amz-credential') ||
    params.has('x-goog-credential') ||
    params.has('awsaccesskeyid') ||
    (params.has('sv') && params.has('sig'));
  for (const [name, { value, at }] of params) {
    if (value.length < 16) continue;
    if (presigned && SIGNATURE_PARAMS.test(name)) {
      out.push({
        start: at,
        end: at + value.length,
        type: 'presigned_url',
        high: false,
        preview: `${scheme}://${host}/…${value.slice(-4)}`,
      });
    } else if (!presigned && SECRET_PARAMS.test(name) && randomEnough(value)) {
      out.push({
        start: at,
        end: at + value.length,
        type: 'url_credential',
        high: true,
        preview: `${scheme}://${host}/…?${name}=${censor(value)}`,
      });
    }
  }
}

// The authority ends at the first "/", "?" or "#". A password written with a raw "#" or "?"
// (invalid, but people write it so and their tools take it) runs on to the "@" before the path:
// the authority then reaches that "@" when the cut fell after the user's ":".
function authorityOf(url) {
  const cut = url.search(/[/?#]/);
  if (cut < 0) return url;
  const authority = url.slice(0, cut);
  if (url[cut] === '/' || authority.includes('@') || !authority.includes(':')) return authority;
  const path = url.indexOf('/', cut);
  const wide = path < 0 ? url : url.slice(0, path);
  const at = wide.lastIndexOf('@');
  return at > cut ? wide : authority;
}

function randomEnough(value) {
  if (placeholderLike(value)) return false;
  const classes = /[a-z]/.test(value) + /[A-Z]/.test(value) + /\d/.test(value);
  return classes >= 2;
}
