// @ts-check
import { awaitedLater, inShares, nextTurn, threadsFor, wholeRounds } from '../workers/shares.js';
import {
  MentionMerge,
  PIECE_MIN,
  PieceMentions,
  joinPiece,
  pieceTask,
  planPieces,
  readingCuts,
  tablesOf,
} from './pieces.js';

// A piece of a string is copied as it is handed over, with the HTTP loop held meanwhile (one in
// shared memory is read where it lies): a text is cut in a round of pieces per thread, as many
// rounds as keep each piece below this.
const PIECE_MOST = 512 * 1024;

// Findings come back with their offsets in the whole text.
const WHOLE = { offset: 0 };

// Detects a large text in the pool's threads, in rounds of one piece per thread of the pool, on
// as many threads as its size is worth. Each piece is handed over as soon as it is cut and its
// findings are taken in as it comes back, with other requests answered in between. The later
// mentions of names are then settled over the whole text, from what every piece knows, as one
// pass over it settles them.
export async function detectInParallel(text, { countries = null, ocr = false } = {}, pool, pieceMin = PIECE_MIN) {
  const threads = threadsFor(text.length, pool.size);
  const rounds = Math.ceil(text.length / (pool.size * PIECE_MOST));
  const pieces = planPieces(text, wholeRounds(pool.size * rounds, threads), pieceMin);
  const tables = tablesOf(text);
  const lane = pool.lane({ running: threads, waiting: Infinity });
  const running = [];
  for (const piece of pieces) {
    const reads = readingCuts(text, piece).map((range) => pieceTask(text, range, tables));
    running.push(awaitedLater(lane.run('detectPieces', { pieces: reads, countries, ocr })));
    await nextTurn();
  }
  const spans = [];
  const mentions = new PieceMentions();
  for (const done of running) {
    const found = await done;
    await inShares(found.spans.length / 3, (from, to) => joinPiece(WHOLE, found, spans, from, to));
    mentions.add(WHOLE, found);
    await nextTurn();
  }
  const settled = mentions.settle();
  if (settled.length === 0) return spans;
  const merge = new MentionMerge(spans, settled);
  await inShares(merge.steps, (from, to) => merge.step(to - from));
  return merge.spans;
}
