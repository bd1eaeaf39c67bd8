// Drives an installed oskra-mcp as an AI tool would, against the service that a running Oskra
// supervises: masks a text, restores it, and prints one line per check. Used by the staging test.
// Usage: node drive-installed.mjs <oskra-mcp> (HOME as the program's)
import { spawn } from 'node:child_process';

const [mcp] = process.argv.slice(2);
const child = spawn(mcp, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const waiting = new Map();
let buffer = '';
let nextId = 1;
child.stdout.setEncoding('utf8');
child.stdout.on('data', (chunk) => {
  buffer += chunk;
  let nl;
  while ((nl = buffer.indexOf('\n')) !== -1) {
    const message = JSON.parse(buffer.slice(0, nl));
    buffer = buffer.slice(nl + 1);
    waiting.get(message.id)?.(message);
  }
});
const request = (method, params) => {
  const id = nextId++;
  const p = new Promise((resolve) => waiting.set(id, resolve));
  child.stdin.write(`${JSON.stringify({ jsonrpc: '2.0', id, method, params })}\n`);
  return p;
};
const call = async (name, args) => (await request('tools/call', { name, arguments: args })).result;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let failed = 0;
const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failed++;
};

await request('initialize', { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'stage-test', version: '1' } });
const original = 'Send the contract to jane.doe@example.com today.';
let masked;
// The service may still be starting: retry while it is not reachable or not ready.
for (let i = 0; i < 120; i++) {
  masked = await call('mask_text', { text: original });
  if (!masked.isError) break;
  await sleep(500);
}
check(!masked.isError, `mask_text through the supervised service (${masked.isError ? masked.content[0].text : 'masked'})`);
if (!masked.isError) {
  check(!masked.content[0].text.includes('jane.doe@example.com'), 'the address is masked');
  const restored = await call('restore_text', { text: masked.content[0].text, mappingId: masked.structuredContent.mappingId });
  check(!restored.isError && restored.content[0].text === original, 'restore_text gives the original back in "full" mode');
}
child.stdin.end();
process.exitCode = failed ? 1 : 0;
