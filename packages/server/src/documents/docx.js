import mammoth from 'mammoth';
import { errors } from '../errors.js';
import { checkedText } from './plain.js';
import { guardZip } from './zip-guard.js';

// A Word document becomes Markdown with its shape: headings, paragraphs, bold and italics,
// links, nested lists and tables. Images are left out (the text is what gets masked).
export async function docxToMarkdown(bytes) {
  guardZip(bytes);
  let html;
  try {
    const result = await mammoth.convertToHtml(
      { buffer: Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length) },
      { convertImage: mammoth.images.imgElement(() => ({ src: '' })), ignoreEmptyParagraphs: true },
    );
    html = result.value;
  } catch {
    throw errors.docxDamaged();
  }
  return checkedText(htmlToMarkdown(html));
}

const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };

function decodeEntities(s) {
  return s.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (all, e) => {
    if (e[0] === '#') {
      const code = e[1] === 'x' || e[1] === 'X' ? parseInt(e.slice(2), 16) : parseInt(e.slice(1), 10);
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : all;
    }
    return ENTITIES[e.toLowerCase()] ?? all;
  });
}

const VOID = new Set(['br', 'img', 'hr']);

// The converter's output is simple, well-formed HTML: a small tree is enough.
function parse(html) {
  const root = { tag: '#root', attrs: '', children: [] };
  const stack = [root];
  const re = /<(\/?)([a-zA-Z0-9]+)([^>]*)>|([^<]+)/g;
  let m;
  while ((m = re.exec(html)) !== null) {
    const top = stack.at(-1);
    if (m[4] !== undefined) top.children.push({ text: decodeEntities(m[4]) });
    else if (m[1]) {
      const tag = m[2].toLowerCase();
      const at = stack.findLastIndex((n) => n.tag === tag);
      if (at > 0) stack.length = at;
    } else {
      const node = { tag: m[2].toLowerCase(), attrs: m[3], children: [] };
      top.children.push(node);
      if (!VOID.has(node.tag) && !m[3].trim().endsWith('/')) stack.push(node);
    }
  }
  return root;
}

function attr(node, name) {
  const m = new RegExp(`${name}="([^"]*)"`).exec(node.attrs);
  return m ? decodeEntities(m[1]) : null;
}

function inline(node, inCell = false) {
  if (node.text !== undefined) return node.text;
  const inner = () => node.children.map((c) => inline(c, inCell)).join('');
  switch (node.tag) {
    case 'strong':
    case 'b':
      return wrap(inner(), '**');
    case 'em':
    case 'i':
      return wrap(inner(), '*');
    case 's':
    case 'del':
      return wrap(inner(), '~~');
    case 'br':
      return inCell ? ' ' : '\n';
    case 'img':
      return '';
    case 'a': {
      const text = inner();
      const href = attr(node, 'href');
      return href && !href.startsWith('#') && text.trim() ? `[${text}](${href})` : text;
    }
    case 'ul':
    case 'ol':
    case 'table':
    case 'p':
      // Blocks met inside a cell or a list item are flattened to their text.
      return ` ${node.children.map((c) => inline(c, inCell)).join(' ')} `;
    default:
      return inner();
  }
}

// Markers go around the words, not the blanks at either end, or Markdown does not read them.
function wrap(text, marker) {
  const m = /^(\s*)([\s\S]*?)(\s*)$/.exec(text);
  return m[2] ? `${m[1]}${marker}${m[2]}${marker}${m[3]}` : text;
}

function oneLine(s) {
  return s
    .replace(/\s*\n\s*/g, ' ')
    .replace(/ {2,}/g, ' ')
    .trim();
}

function blocks(node, out, depth = 0) {
  for (const child of node.children) {
    if (child.text !== undefined) {
      if (child.text.trim()) out.push(child.text.trim(), '');
      continue;
    }
    const tag = child.tag;
    if (/^h[1-6]$/.test(tag)) out.push(`${'#'.repeat(Number(tag[1]))} ${oneLine(inline(child))}`, '');
    else if (tag === 'p') {
      const text = inline(child).trim();
      if (text) out.push(text, '');
    } else if (tag === 'ul' || tag === 'ol') {
      list(child, out, depth);
      if (depth === 0) out.push('');
    } else if (tag === 'table') {
      table(child, out);
      out.push('');
    } else if (tag === 'hr') out.push('---', '');
    else blocks(child, out, depth);
  }
}

function list(node, out, depth) {
  let n = 0;
  for (const item of node.children) {
    if (item.tag !== 'li') continue;
    n++;
    const marker = node.tag === 'ol' ? `${n}.` : '-';
    const own = item.children.filter((c) => c.tag !== 'ul' && c.tag !== 'ol');
    const text = oneLine(own.map((c) => inline(c)).join(''));
    out.push(`${'   '.repeat(depth)}${marker} ${text}`);
    for (const sub of item.children) if (sub.tag === 'ul' || sub.tag === 'ol') list(sub, out, depth + 1);
  }
}

function table(node, out) {
  const rows = [];
  const collect = (n) => {
    for (const c of n.children) {
      if (c.tag === 'tr')
        rows.push(
          c.children
            .filter((d) => d.tag === 'td' || d.tag === 'th')
            .map((d) => oneLine(inline(d, true)).replace(/\|/g, '\\|')),
        );
      else if (c.children) collect(c);
    }
  };
  collect(node);
  if (rows.length === 0) return;
  const width = Math.max(1, ...rows.map((r) => r.length));
  const line = (cells) => `| ${Array.from({ length: width }, (_, i) => cells[i] ?? '').join(' | ')} |`;
  out.push(line(rows[0]), `|${' --- |'.repeat(width)}`);
  for (const r of rows.slice(1)) out.push(line(r));
}

export function htmlToMarkdown(html) {
  const out = [];
  blocks(parse(html), out);
  const text = out
    .join('\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
  return text ? text + '\n' : '';
}
