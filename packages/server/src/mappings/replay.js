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

// Text is handed over to be sealed in pieces of about this many characters: each is sealed into
// a buffer of its own, and each buffer is written to the file on its own.
const PIECE_CHARS = 64 * 1024;

// A body from its parts, to be sealed a share at a time: its length in bytes, measured a share
// at a time, and `write(put)`, which hands its text to `put` in pieces of whole characters, made
// a share at a time with turns of the loop between. The text is made again when it is written
// rather than kept: a mapping of tens of thousands of entries is megabytes of it (two bytes a
// character, since tokens lie beyond Latin-1), which would stay alive until its frame is sealed.
// Entries never change once made, so both makings are the same text.
export async function bodyInShares({ open, entries, close }) {
  await nextTurn(); // the mask that asked for it has just had its share
  let length = Buffer.byteLength(open, 'utf8') + Buffer.byteLength(close, 'utf8');
  await inShares(entries.length, (from, to) => {
    length += Buffer.byteLength(rows(entries, from, to), 'utf8');
  });
  const write = async (put) => {
    let piece = open;
    await inShares(entries.length, (from, to) => {
      piece += rows(entries, from, to);
      if (piece.length >= PIECE_CHARS) {
        put(piece);
        piece = '';
      }
    });
    put(piece + close);
  };
  return { length, write };
}

const rows = (entries, from, to) => `${from ? ',' : ''}${entryRows(entries, from, to)}`;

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
