import { nextTurn } from '../workers/shares.js';
import { PIECE_MIN, joinPieces, pieceTask, planPieces, tablesOf } from './pieces.js';

// Detects a large text in the pool's threads, one piece per thread. Each piece is handed over
// as soon as it is cut and its findings are taken in as it comes back, with other requests
// answered in between.
export async function detectInParallel(text, { countries = null } = {}, pool, pieceMin = PIECE_MIN) {
  const pieces = planPieces(text, pool.size, pieceMin);
  const tables = tablesOf(text);
  const running = [];
  for (const piece of pieces) {
    const task = pieceTask(text, piece, tables);
    running.push(
      pool
        .run('detectPiece', { text: task.text, own: task.own, above: task.above, countries })
        .then((found) => ({ task, found })),
    );
    task.text = null;
    await nextTurn();
  }
  const spans = [];
  for (const done of running) {
    const { task, found } = await done;
    joinPieces([task], [found], spans);
    await nextTurn();
  }
  return spans;
}
