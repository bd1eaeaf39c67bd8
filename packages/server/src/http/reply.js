const BASE_HEADERS = {
  'Content-Type': 'application/json; charset=utf-8',
  'Cache-Control': 'no-store',
  'X-Content-Type-Options': 'nosniff',
};

export function sendJson(res, status, value, extraHeaders = undefined) {
  const body = JSON.stringify(value);
  res.writeHead(status, { ...BASE_HEADERS, ...extraHeaders, 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}
