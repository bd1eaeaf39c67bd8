// The floor the service's HTTP path is measured against: a server that parses the same request
// and sends the text back in a reply of the same shape, doing nothing else.
// Usage: node bench/echo-server.mjs <port>   (prints "ready" once it listens)
import { createServer } from 'node:http';

const server = createServer((req, res) => {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
    const reply = Buffer.from(JSON.stringify({ text: body.text, mappingId: 'echo', counts: {} }), 'utf8');
    res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': reply.length });
    res.end(reply);
  });
});
server.listen(Number(process.argv[2]), '127.0.0.1', () => process.stdout.write('ready\n'));
process.on('SIGTERM', () => process.exit(0));
