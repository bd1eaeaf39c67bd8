import { awaitedLater, inShares, nextTurn, threadsFor } from '../workers/shares.js';
import { PIECE_MIN, joinPiece, pieceTask, planPieces, tablesOf } from './pieces.js';

// A piece's text is copied as it is handed over, with the HTTP loop held meanwhile: a text is cut
// in a round of pieces per thread, as many rounds as keep each piece below this.
const PIECE_MOST = 512 * 1024;

// Detects a large text in the pool's threads, in rounds of one piece per thread of the pool, on
// as many threads as its size is worth. Each piece is handed over as soon as it is cut and its
// findings are taken in as it comes back, with other requests answered in between.
export async function detectInParallel(text, { countries = null } = {}, pool, pieceMin = PIECE_MIN) {
  const rounds = Math.ceil(text.length / (pool.size * PIECE_MOST));
  const pieces = planPieces(text, pool.size * rounds, pieceMin);
  const tables = tablesOf(text);
  const lane = pool.lane({ running: threadsFor(text.length, pool.size), waiting: Infinity });
  const running = [];
  for (const piece of pieces) {
    const task = pieceTask(text, piece, tables);
    running.push(
      awaitedLater(
        lane
          .run('detectPiece', { text: task.text, own: task.own, above: task.above, countries })
          .then((found) => ({ task, found })),
      ),
    );
    task.text = null;
    await nextTurn();
  }
  const spans = [];
  for (const done of running) {
    const { task, found } = await done;
    await inShares(found.spans.length / 3, (from, to) => joinPiece(task, found, spans, from, to));
    await nextTurn();
  }
  return spans;
}
