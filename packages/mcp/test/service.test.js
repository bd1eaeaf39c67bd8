// Against the real masking service, when it has been built.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { baseEnv, startSession, tempDir, text, writePairing } from './helpers.js';

const SERVER = fileURLToPath(new URL('../../server/dist/server.js', import.meta.url));
const TOKEN = 'agent-token-for-service-tests';

// Starts the service on a random high port; retries on a port that happens to be taken.
async function startService(t, home) {
  for (let attempt = 0; attempt < 5; attempt++) {
    const port = 20000 + Math.floor(Math.random() * 40000);
    const child = spawn(process.execPath, [SERVER], {
      env: {
        PATH: process.env.PATH,
        HOME: home,
        OSKRA_PORT: String(port),
        OSKRA_TOKEN: 'bridge-for-tests',
        OSKRA_AGENT_TOKEN: TOKEN,
        OSKRA_AGENT_UNMASK_MODE: 'full',
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const ready = await new Promise((resolve) => {
      let out = '';
      const timer = setTimeout(() => resolve(false), 15000);
      child.stdout.on('data', (c) => {
        out += c;
        if (out.includes('OSKRA_TOKEN=')) {
          clearTimeout(timer);
          resolve(true);
        }
      });
      child.on('exit', () => {
        clearTimeout(timer);
        resolve(false);
      });
    });
    if (ready) {
      t.after(() => child.kill());
      return port;
    }
    child.kill();
  }
  throw new Error('the service did not start');
}

test(
  'masks and restores through the real service with the agent token',
  { skip: !existsSync(SERVER) && 'packages/server is not built' },
  async (t) => {
    const home = tempDir(t);
    const port = await startService(t, home);
    writePairing(home, { port, token: TOKEN, unmaskMode: 'full' });
    const s = startSession(t, { env: baseEnv(home), cwd: home });
    await s.request('initialize', { protocolVersion: '2025-06-18', capabilities: {} });

    const original = 'Write to jane.doe@example.com about the invoice.';
    const masked = await s.call('mask_text', { text: original });
    assert.equal(masked.isError, undefined, text(masked));
    assert.doesNotMatch(masked.content[0].text, /jane\.doe@example\.com/);
    assert.match(masked.content[0].text, /⟦[A-Z0-9_]+⟧/);
    const { mappingId } = masked.structuredContent;
    assert.equal(typeof mappingId, 'string');

    const restored = await s.call('restore_text', { text: masked.content[0].text, mappingId });
    assert.equal(restored.content[0].text, original);
    assert.equal(restored.content.length, 1);

    // A token the tool rewrote comes back; one it made up is left and said so.
    const partly = await s.call('restore_text', { text: '[email_1] and ⟦EMAIL_7⟧', mappingId });
    assert.equal(partly.content[0].text, 'jane.doe@example.com and ⟦EMAIL_7⟧');
    assert.match(partly.content[1].text, /^Not fully restored: 1 token-like string was left as written/);
    assert.equal(partly.structuredContent.unrestored, 1);
    // A text that holds nothing of this mapping does not read as restored.
    const nothing = await s.call('restore_text', { text: 'Reply to ⟦PERSON_4⟧ soon.', mappingId });
    assert.equal(nothing.content[0].text, 'Reply to ⟦PERSON_4⟧ soon.');
    assert.match(nothing.content[1].text, /^Nothing was restored: this text holds nothing of this mapping/);

    writePairing(home, { port, token: 'not-the-agent-token', unmaskMode: 'full' });
    const refused = await s.call('mask_text', { text: original });
    assert.equal(refused.isError, true);
    assert.match(text(refused), /refused the pairing token/);
  },
);
