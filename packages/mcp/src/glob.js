// @ts-check
import path from 'node:path';

// Ignore patterns: "*" and "?" stay within one path segment, "**" spans segments, "**/" also
// matches no folder at all, "[...]" is a character class. Matching is case-sensitive and whole.

const regexCache = new Map();

function globToRegExp(pattern) {
  let cached = regexCache.get(pattern);
  if (cached) return cached;
  let re = '';
  for (let i = 0; i < pattern.length; i++) {
    const c = pattern[i];
    if (c === '*') {
      if (pattern[i + 1] === '*') {
        const atSegmentStart = i === 0 || pattern[i - 1] === '/';
        let j = i;
        while (pattern[j] === '*') j++;
        if (atSegmentStart && pattern[j] === '/') {
          re += '(?:[^/]*/)*'; // "**/": any number of whole folders, none included
          i = j;
        } else if (atSegmentStart && j === pattern.length) {
          re += '.*'; // trailing "**": everything below
          i = j - 1;
        } else {
          re += '.*';
          i = j - 1;
        }
      } else {
        re += '[^/]*';
      }
    } else if (c === '?') {
      re += '[^/]';
    } else if (c === '[') {
      const close = pattern.indexOf(']', i + 2);
      if (close === -1) {
        re += '\\[';
      } else {
        let body = pattern.slice(i + 1, close);
        let negate = false;
        if (body[0] === '!' || body[0] === '^') {
          negate = true;
          body = body.slice(1);
        }
        body = body.replace(/[\\\]^]/g, '\\$&');
        re += negate ? `(?!/)[^${body}]` : `[${body}]`;
        i = close;
      }
    } else if (c === '\\' && i + 1 < pattern.length) {
      re += pattern[++i].replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
    } else {
      re += c.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
    }
  }
  cached = new RegExp(`^${re}$`, 'u');
  regexCache.set(pattern, cached);
  return cached;
}

export function globMatch(pattern, subject) {
  return globToRegExp(pattern).test(subject);
}

// The subjects a file is judged by: its path relative to the working folder and its name, for
// the path as given and for where it really lies (a link must not smuggle a key file out).
export function matchSubjects(file, cwd, real) {
  const subjects = new Set();
  for (const p of real && real !== file ? [file, real] : [file]) {
    const abs = path.resolve(cwd, p);
    const rel = path.relative(cwd, abs).split(path.sep).join('/');
    if (rel) subjects.add(rel);
    subjects.add(path.basename(abs));
    if (path.isAbsolute(p)) subjects.add(abs);
  }
  return [...subjects];
}

export function ignoredBy(patterns, subjects) {
  for (const pattern of patterns) {
    if (subjects.some((s) => globMatch(pattern, s))) return pattern;
  }
  return null;
}
