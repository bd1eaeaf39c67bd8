const BASE_HEADERS = {
  'Content-Type': 'application/json; charset=utf-8',
  'Cache-Control': 'no-store',
  'X-Content-Type-Options': 'nosniff',
};

export function sendJson(res, status, value, extraHeaders = undefined) {
  // Encoded once: the length header and the socket share the same bytes.
  const body = Buffer.from(JSON.stringify(value), 'utf8');
  res.writeHead(status, { ...BASE_HEADERS, ...extraHeaders, 'Content-Length': body.length });
  res.end(body);
}
