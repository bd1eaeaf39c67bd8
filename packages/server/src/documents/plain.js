// @ts-check
import { errors } from '../errors.js';
import { LIMITS } from './limits.js';

const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: false });
const latin = new TextDecoder('windows-1252');

// Text files come in whatever encoding their editor chose. UTF-8 (with or without a byte-order
// mark) and UTF-16 with a mark are read as such; anything else that is not valid UTF-8 is read
// as Windows-1252, which every byte sequence is, so no file is refused for its encoding.
export function decodeText(bytes) {
  let text;
  if (bytes[0] === 0xff && bytes[1] === 0xfe) text = new TextDecoder('utf-16le').decode(bytes);
  else if (bytes[0] === 0xfe && bytes[1] === 0xff) text = new TextDecoder('utf-16be').decode(bytes);
  else {
    try {
      text = utf8.decode(bytes);
    } catch {
      text = latin.decode(bytes);
    }
  }
  return checkedText(text.replace(/\r\n?/g, '\n'));
}

export function checkedText(text) {
  if (text.length > LIMITS.textChars) throw errors.textTooLarge(LIMITS.textChars);
  return text;
}
