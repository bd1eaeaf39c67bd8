// @ts-check
// E-mail addresses, found from each "@" outwards: far cheaper than a pattern that
// could start at every letter of the text.

import { PRIORITY } from './priority.js';

// Addresses may carry Latin letters beyond ASCII (müller@firma.de,
// josé@correo.es, user@münchen.de); such letters are rare, so they take the
// slower test. Scripts written without blanks (連絡先はtaro@…) stay out.
const UNICODE_LETTER = /[\p{Script=Latin}\p{M}]/u;

function isLocal(c) {
  if (c >= 128) return c !== 0x27e6 && c !== 0x27e7 && UNICODE_LETTER.test(String.fromCharCode(c));
  return (
    (c >= 48 && c <= 57) ||
    (c >= 65 && c <= 90) ||
    (c >= 97 && c <= 122) ||
    c === 46 ||
    c === 95 ||
    c === 37 ||
    c === 43 ||
    c === 45 ||
    c === 39
  );
}
const DOMAIN_RE =
  /^(?:[\p{Script=Latin}\p{N}](?:[\p{Script=Latin}\p{M}\p{N}\-]{0,61}[\p{Script=Latin}\p{N}])?\.)+\p{Script=Latin}{2,24}/u;
// "logo@2x.png" and friends: file names, not addresses.
const FILE_TLD = new Set([
  'png',
  'jpg',
  'jpeg',
  'gif',
  'svg',
  'webp',
  'js',
  'css',
  'ts',
  'map',
  'pdf',
  'txt',
  'md',
  'json',
]);

// `at`: "@", or "%40" as a link writes it (mailto:john%40example.com). Found in text order
// for each.
export function scanEmails(text, out) {
  for (const sign of ['@', '%40']) {
    let at = text.indexOf(sign);
    while (at >= 0) {
      const found = emailAt(text, at, sign.length);
      if (found) {
        out.push(found);
        at = text.indexOf(sign, found.end);
      } else at = text.indexOf(sign, at + 1);
    }
  }
}

// Whether the text may hold an address.
export function mayHoldEmail(text) {
  return text.includes('@') || text.includes('%40');
}

function emailAt(text, at, signLength) {
  let a = at;
  while (a > 0 && at - a < 64 && isLocal(text.charCodeAt(a - 1))) a--;
  // A local part longer than the limit is no address.
  if (a > 0 && isLocal(text.charCodeAt(a - 1))) return null;
  // Leading dots and quotes belong to the sentence, not the address.
  while (a < at && (text[a] === '.' || text[a] === "'")) a++;
  if (a === at) return null;
  const before = text[a - 1];
  // The password of a credentialed URL (scheme://user:pass@host) is handled with the other
  // secrets; any other address after a colon is an address (email:ana@…, mailto:ana@…).
  if (before === '/' || (before === ':' && afterUserOfUrl(text, a - 1))) return null;
  const local = text.slice(a, at);
  if (local.endsWith('.') || local.includes('..')) return null;
  const m = DOMAIN_RE.exec(text.slice(at + signLength, at + signLength + 255));
  if (!m) return null;
  const domain = m[0];
  const tld = domain.slice(domain.lastIndexOf('.') + 1).toLowerCase();
  if (FILE_TLD.has(tld)) return null;
  const end = at + signLength + domain.length;
  const next = text.charCodeAt(end);
  // A domain glued to more word characters was cut short by the length bound.
  if ((next >= 48 && next <= 57) || (next >= 65 && next <= 90) || (next >= 97 && next <= 122) || next === 95)
    return null;
  if (next >= 128 && isLocal(next)) return null;
  return { start: a, end, type: 'email', prio: PRIORITY.email };
}

// Whether the colon at `colon` ends the user name of a URL: "//" and a user name (perhaps
// empty) before it.
function afterUserOfUrl(text, colon) {
  let u = colon;
  while (u > 0 && colon - u < 64) {
    const c = text.charCodeAt(u - 1);
    if (c === 47 || c === 58 || c === 64 || c <= 32) break;
    u--;
  }
  return u >= 2 && text.charCodeAt(u - 1) === 47 && text.charCodeAt(u - 2) === 47;
}
