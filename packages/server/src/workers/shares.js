// Large texts are worked on a share at a time: cut at line starts, and with a turn of the HTTP
// loop between shares so that other requests are answered meanwhile.

// The start of the line after the one holding `at` (the end of the text if there is none).
export function lineStartAfter(text, at) {
  if (at >= text.length) return text.length;
  const nl = text.indexOf('\n', at);
  return nl < 0 ? text.length : nl + 1;
}

export function nextTurn() {
  return new Promise((resolve) => setImmediate(resolve));
}
