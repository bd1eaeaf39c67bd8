import { PIECE_MIN, joinPieces, pieceTask, planPieces, tablesOf } from './pieces.js';

const nextTurn = () => new Promise((resolve) => setImmediate(resolve));

// Detects a large text in the pool's threads, one piece per thread. Each piece is handed over
// as soon as it is cut, and other requests get their turn in between.
export async function detectInParallel(text, { countries = null } = {}, pool, pieceMin = PIECE_MIN) {
  const pieces = planPieces(text, pool.size, pieceMin);
  const tables = tablesOf(text);
  const tasks = [];
  const running = [];
  for (const piece of pieces) {
    const task = pieceTask(text, piece, tables);
    tasks.push(task);
    running.push(pool.run('detectPiece', { text: task.text, own: task.own, above: task.above, countries }));
    task.text = null;
    await nextTurn();
  }
  return joinPieces(tasks, await Promise.all(running));
}
