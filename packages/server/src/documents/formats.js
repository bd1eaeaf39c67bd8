// @ts-check
// Which files the service reads, by the extension of the name the application sends. The
// content decides nothing here: a file that does not hold what its name says fails in its
// reader with a clear error instead of being guessed at.

const KINDS = {
  md: 'text',
  markdown: 'text',
  txt: 'text',
  csv: 'csv',
  tsv: 'tsv',
  rtf: 'rtf',
  docx: 'docx',
  pdf: 'pdf',
  png: 'image',
  jpg: 'image',
  jpeg: 'image',
  webp: 'image',
};

export const MASKABLE = Object.keys(KINDS);
export const BURNABLE = ['pdf', 'png', 'jpg', 'jpeg', 'webp'];

export function extensionOf(filename) {
  const base = String(filename).split(/[/\\]/).pop();
  const dot = base.lastIndexOf('.');
  return dot > 0 ? base.slice(dot + 1).toLowerCase() : '';
}

// The reader for a file name, or null when the service does not read that format.
export function kindOf(filename) {
  return Object.hasOwn(KINDS, extensionOf(filename)) ? KINDS[extensionOf(filename)] : null;
}
