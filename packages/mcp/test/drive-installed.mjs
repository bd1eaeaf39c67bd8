// Drives an installed oskra-mcp as an AI tool would, against the service that a running Oskra
// supervises: masks a text, restores it, and prints one line per check. Used by the staging test.
// Usage: node drive-installed.mjs <oskra-mcp> (HOME as the program's)
import { spawn } from 'node:child_process';

import { lineClient } from './helpers.js';

const [mcp] = process.argv.slice(2);
const child = spawn(mcp, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const { request, call } = lineClient(child);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let failed = 0;
const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failed++;
};

await request('initialize', {
  protocolVersion: '2025-06-18',
  capabilities: {},
  clientInfo: { name: 'stage-test', version: '1' },
});
const original = 'Send the contract to jane.doe@example.com today.';
let masked;
// The service may still be starting: retry while it is not reachable or not ready.
for (let i = 0; i < 120; i++) {
  masked = await call('mask_text', { text: original });
  if (!masked.isError) break;
  await sleep(500);
}
check(
  !masked.isError,
  `mask_text through the supervised service (${masked.isError ? masked.content[0].text : 'masked'})`,
);
if (!masked.isError) {
  check(!masked.content[0].text.includes('jane.doe@example.com'), 'the address is masked');
  const restored = await call('restore_text', {
    text: masked.content[0].text,
    mappingId: masked.structuredContent.mappingId,
  });
  check(
    !restored.isError && restored.content[0].text === original,
    'restore_text gives the original back in "full" mode',
  );
}
child.stdin.end();
process.exitCode = failed ? 1 : 0;
