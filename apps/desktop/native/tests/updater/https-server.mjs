// A loopback HTTPS server for the updater tests. Serves the files of one folder, and a few paths
// that misbehave on purpose:
//   /redirect/<name>       302 to /<name> on this server
//   /redirect-http/<name>  302 to http://127.0.0.1:<port>/<name>
//   /truncated/<name>      announces the whole length, sends half, closes
//   /short/<name>          sends half with no length announced, and ends cleanly
//   /stall                 never answers
//   /stall-after/<name>    sends half, then nothing more
//   /drip/<name>           sends one byte every 50 ms, never stalling and never done
// Usage: node https-server.mjs <folder> <cert.pem> <key.pem>; prints PORT=<port> when listening.
import https from "node:https";
import fs from "node:fs";
import path from "node:path";

const [dir, cert, key] = process.argv.slice(2);
let port = 0;
const held = [];

const server = https.createServer({ cert: fs.readFileSync(cert), key: fs.readFileSync(key) }, (req, res) => {
  const parts = new URL(req.url, "https://127.0.0.1").pathname.split("/").filter(Boolean);
  const [mode, name] = parts.length > 1 ? parts : ["plain", parts[0]];
  if (mode === "plain" && name === "stall") return void held.push(res);
  if (mode === "redirect") return void res.writeHead(302, { location: `/${name}` }).end();
  if (mode === "redirect-http") return void res.writeHead(302, { location: `http://127.0.0.1:${port}/${name}` }).end();

  let body;
  try {
    body = fs.readFileSync(path.join(dir, path.basename(name ?? "")));
  } catch {
    return void res.writeHead(404).end();
  }
  const half = body.subarray(0, body.length >> 1);
  switch (mode) {
    case "truncated":
      res.writeHead(200, { "content-length": body.length });
      return void res.write(half, () => res.socket.destroy());
    case "short":
      res.writeHead(200);
      return void res.end(half);
    case "drip": {
      res.writeHead(200, { "content-length": body.length });
      let at = 0;
      const timer = setInterval(() => at < body.length && res.write(body.subarray(at, ++at)), 50);
      return void res.on("close", () => clearInterval(timer));
    }
    case "stall-after":
      res.writeHead(200, { "content-length": body.length });
      res.write(half);
      return void held.push(res);
    default:
      res.writeHead(200, { "content-length": body.length }).end(body);
  }
});
server.listen(0, "127.0.0.1", () => {
  port = server.address().port;
  console.log(`PORT=${port}`);
});
process.on("SIGTERM", () => process.exit(0));
