// @ts-check
import { inShares, nextTurn } from '../workers/shares.js';
import { Mapping, entryRows } from './mapping.js';

// Frame bodies: a mapping whole ("m", always its owner's first frame), what it gained ("d"), its
// last use ("u"), its end ("x").
export const body = {
  whole: (json) => `{"k":"m","m":${json}}`,
  changes: (json) => `{"k":"d","m":${json}}`,
  used: (usedAt) => `{"k":"u","usedAt":${usedAt}}`,
  dropped: () => '{"k":"x"}',
};

// The first two as parts of a mapping (see `Mapping.snapshotParts`), to be written out later.
export const bodyParts = {
  whole: ({ open, entries, close }) => ({ open: `{"k":"m","m":${open}`, entries, close: `${close}}` }),
  changes: ({ open, entries, close }) => ({ open: `{"k":"d","m":${open}`, entries, close: `${close}}` }),
};

// Pieces of text this long are sealed between two looks at the clock.
const PIECE_CHARS = 64 * 1024;

// A body's text from its parts, its entries written out a share at a time with turns of the
// loop between, in pieces of whole characters. Returns the pieces as UTF-8 and their length in
// bytes. Each piece is encoded as soon as it is made: kept as text until its frame is sealed, a
// mapping of tens of thousands of entries would hold megabytes of it on the heap (two bytes a
// character, since tokens lie beyond Latin-1); as bytes it takes half that, off the heap. It is
// made before its frame is numbered, so that sealing it later holds up no frame numbered after.
export async function bodyInShares({ open, entries, close }) {
  await nextTurn(); // the mask that asked for it has just had its share
  const pieces = [];
  let length = 0;
  let piece = open;
  const cut = (text) => {
    const bytes = Buffer.from(text, 'utf8');
    pieces.push(bytes);
    length += bytes.length;
  };
  await inShares(entries.length, (from, to) => {
    piece += `${from ? ',' : ''}${entryRows(entries, from, to)}`;
    if (piece.length >= PIECE_CHARS) {
      cut(piece);
      piece = '';
    }
  });
  cut(piece + close);
  return { pieces, length };
}

// Builds the mappings back from the frames of a store. A mapping one of whose frames is
// damaged or missing is dropped, and only that mapping. Where frames of unknown owners went
// missing, the mappings that show no frame after that place may have lost their last changes:
// they are kept for restoring but sealed, so they never issue a token again that they may have
// issued already. Returns the mappings with the number of each one's next frame, and the counts
// of dropped and sealed mappings.
export function replay({ frames, lastLoss }) {
  const owners = new Map(); // owner -> { mapping, next, last, bad }
  frames.forEach((frame, index) => {
    let o = owners.get(frame.owner);
    if (!o) owners.set(frame.owner, (o = { mapping: null, next: 0, last: index, bad: false, ended: false }));
    o.last = index;
    if (o.bad || o.ended) return;
    if (frame.oseq !== o.next || frame.body === null) {
      o.bad = true;
      return;
    }
    o.next++;
    try {
      apply(o, JSON.parse(frame.body));
    } catch {
      o.bad = true;
    }
  });

  const mappings = [];
  let damaged = 0;
  let sealed = 0;
  for (const o of owners.values()) {
    if (o.bad) damaged++;
    if (o.bad || !o.mapping) continue;
    if (o.last < lastLoss && !o.mapping.sealed) {
      o.mapping.sealed = true;
      sealed++;
    }
    mappings.push({ mapping: o.mapping, next: o.next });
  }
  return { mappings, damaged, sealed };
}

function apply(o, rec) {
  if (rec.k === 'm' && o.next === 1) o.mapping = Mapping.fromSnapshot(rec.m);
  else if (rec.k === 'd' && o.mapping) o.mapping.applyChanges(rec.m);
  else if (rec.k === 'u' && o.mapping && Number.isFinite(rec.usedAt)) o.mapping.usedAt = rec.usedAt;
  else if (rec.k === 'x' && o.mapping) {
    o.mapping = null;
    o.ended = true;
  } else throw new Error('frame');
}
