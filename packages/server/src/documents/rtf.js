// @ts-check
import { errors } from '../errors.js';
import { LIMITS } from './limits.js';
import { checkedText } from './plain.js';

// A reader for the text of RTF documents: paragraphs, line breaks, tabs, table cells, the
// character escapes (\'hh in the document's code page, \uN with its fallback characters) and
// nothing of the formatting. Groups that hold no body text (font and colour tables, styles,
// document info, pictures, embedded objects, headers and footers, field instructions) are
// skipped whole.

const SKIPPED = new Set([
  'fonttbl',
  'colortbl',
  'stylesheet',
  'info',
  'pict',
  'object',
  'header',
  'headerl',
  'headerr',
  'headerf',
  'footer',
  'footerl',
  'footerr',
  'footerf',
  'listtable',
  'listoverridetable',
  'rsidtbl',
  'generator',
  'themedata',
  'colorschememapping',
  'datastore',
  'latentstyles',
  'xmlnstbl',
  'fldinst',
  'filetbl',
  'revtbl',
  'mmathPr',
  'wgrffmtfilter',
  'pgdsctbl',
]);

const BREAKS = {
  par: '\n\n',
  line: '\n',
  sect: '\n\n',
  page: '\n\n',
  tab: '\t',
  cell: ' | ',
  row: '\n',
  emdash: '—',
  endash: '–',
  bullet: '•',
  lquote: '‘',
  rquote: '’',
  ldblquote: '“',
  rdblquote: '”',
  emspace: ' ',
  enspace: ' ',
  qmspace: ' ',
};

const decoders = new Map();
function decoderFor(codepage) {
  const label = codepage >= 1250 && codepage <= 1258 ? `windows-${codepage}` : 'windows-1252';
  let d = decoders.get(label);
  if (!d) decoders.set(label, (d = new TextDecoder(label)));
  return d;
}

export function rtfToText(bytes) {
  const src = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length).toString('latin1');
  if (!src.startsWith('{\\rtf')) throw errors.rtfDamaged();
  const out = [];
  const pending = []; // bytes of \'hh escapes, decoded together (multi-byte code pages)
  let codepage = 1252;
  let state = { skip: false, uc: 1 };
  const stack = [];
  let toSkip = 0; // fallback characters still to drop after a \uN
  let size = 0;

  const flushBytes = () => {
    if (pending.length) {
      emit(decoderFor(codepage).decode(Uint8Array.from(pending)));
      pending.length = 0;
    }
  };
  const emit = (s) => {
    if (state.skip || s === '') return;
    out.push(s);
    size += s.length;
    if (size > LIMITS.textChars) throw errors.textTooLarge(LIMITS.textChars);
  };

  let i = 0;
  const n = src.length;
  while (i < n) {
    const ch = src[i];
    if (ch === '{') {
      flushBytes();
      stack.push(state);
      if (stack.length > LIMITS.rtfDepth) throw errors.rtfDamaged();
      state = { ...state };
      toSkip = 0;
      i++;
    } else if (ch === '}') {
      flushBytes();
      if (stack.length === 0) throw errors.rtfDamaged();
      state = stack.pop();
      toSkip = 0;
      i++;
      if (stack.length === 0) break;
    } else if (ch === '\\') {
      const next = src[i + 1];
      if (next === undefined) break;
      if (/[a-zA-Z]/.test(next)) {
        const m = /^([a-zA-Z]{1,32})(-?\d{1,10})? ?/.exec(src.slice(i + 1, i + 48));
        i += 1 + m[0].length;
        const word = m[1];
        const param = m[2] === undefined ? null : Number(m[2]);
        if (word === 'bin') {
          i += Math.max(0, param ?? 0);
          continue;
        }
        if (word === 'u' && param !== null) {
          flushBytes();
          emit(String.fromCharCode(param < 0 ? param + 65536 : param));
          toSkip = state.uc;
          continue;
        }
        if (toSkip > 0) {
          toSkip--;
          continue;
        }
        flushBytes();
        if (word === 'uc' && param !== null) state.uc = Math.max(0, param);
        else if (word === 'ansicpg' && param !== null) codepage = param;
        else if (SKIPPED.has(word)) state.skip = true;
        else if (Object.hasOwn(BREAKS, word)) emit(BREAKS[word]);
      } else if (next === "'") {
        const hex = src.slice(i + 2, i + 4);
        i += 4;
        if (toSkip > 0) {
          toSkip--;
          continue;
        }
        if (/^[0-9a-fA-F]{2}$/.test(hex)) pending.push(parseInt(hex, 16));
      } else {
        i += 2;
        if (toSkip > 0) {
          toSkip--;
          continue;
        }
        flushBytes();
        if (next === '*') state.skip = true;
        else if (next === '\\' || next === '{' || next === '}') emit(next);
        else if (next === '~') emit('\u00a0');
        else if (next === '_') emit('-');
        else if (next === '\n' || next === '\r') emit('\n\n');
      }
    } else if (ch === '\r' || ch === '\n') {
      i++;
    } else {
      if (toSkip > 0) {
        toSkip--;
        i++;
        continue;
      }
      flushBytes();
      let j = i;
      while (j < n && !'{}\\\r\n'.includes(src[j])) j++;
      emit(src.slice(i, j));
      i = j;
    }
  }
  flushBytes();
  const text = out
    .join('')
    .replace(/[ \t]+\n/g, '\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
  return checkedText(text ? text + '\n' : '');
}
