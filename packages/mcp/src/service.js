// @ts-check
// Requests to the masking service on 127.0.0.1 with the agent token.

import http from 'node:http';
import { ToolError } from './errors.js';

const REQUEST_TIMEOUT_MS = 120_000;

export function callService(pairing, route, body, { timeoutMs = REQUEST_TIMEOUT_MS } = {}) {
  const payload = Buffer.from(JSON.stringify(body), 'utf8');
  return new Promise((resolve, reject) => {
    const req = http.request(
      {
        host: '127.0.0.1',
        port: pairing.port,
        path: route,
        method: 'POST',
        agent: false,
        headers: {
          'Content-Type': 'application/json',
          'Content-Length': payload.length,
          Authorization: `Bearer ${pairing.token}`,
        },
        timeout: timeoutMs,
      },
      (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => {
          let reply = null;
          try {
            reply = JSON.parse(Buffer.concat(chunks).toString('utf8'));
          } catch {
            // handled below
          }
          if (res.statusCode >= 200 && res.statusCode < 300 && reply && typeof reply === 'object') {
            resolve(reply);
          } else if (res.statusCode === 401 || res.statusCode === 403) {
            reject(
              new ToolError(
                'The Oskra service refused the pairing token. Oskra may have been restarted with a new token; switch "AI tools" off and on in its settings, then try again.',
              ),
            );
          } else {
            const text = reply && typeof reply.error === 'string' ? reply.error : 'request failed';
            reject(new ToolError(`The Oskra service answered: ${text}`));
          }
        });
        res.on('error', (err) => reject(new ToolError(`The Oskra service connection failed: ${err.message}`)));
      },
    );
    req.on('timeout', () => req.destroy(Object.assign(new Error('timed out'), { code: 'ETIMEDOUT' })));
    req.on('error', (/** @type {NodeJS.ErrnoException} */ err) => {
      if (err.code === 'ECONNREFUSED') {
        reject(
          new ToolError(
            `The Oskra service is not reachable on 127.0.0.1:${pairing.port}. Is Oskra running? It may be restarting after a settings change; try again in a few seconds.`,
          ),
        );
      } else {
        reject(new ToolError(`The Oskra service request failed: ${err.message}`));
      }
    });
    req.end(payload);
  });
}
