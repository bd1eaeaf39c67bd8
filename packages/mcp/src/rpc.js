// @ts-check
// JSON-RPC 2.0 over standard input and output, one message a line. Standard output carries
// protocol messages and nothing else; diagnostics go to standard error and never carry text,
// values or tokens.

import { readPairing } from './pairing.js';
import { ToolError } from './errors.js';
import { HANDLERS, TOOLS } from './tools.js';
import { VERSION } from './version.js';

const SERVER_INFO = { name: 'oskra', title: 'Oskra', version: VERSION };
const PROTOCOL_VERSIONS = ['2025-06-18', '2025-03-26', '2024-11-05'];

const PARSE_ERROR = -32700;
const INVALID_REQUEST = -32600;
const METHOD_NOT_FOUND = -32601;
const INVALID_PARAMS = -32602;

const INSTRUCTIONS =
  'Oskra masks personal data and secrets locally before text reaches the model. Use mask_text or mask_file on anything the user ' +
  'shares that may hold names, contacts, account numbers, credentials or similar, work on the masked form, and keep the returned ' +
  'mappingId for later calls. Tokens look like ⟦TYPE_N⟧; keep them intact in your answers.';

/**
 * @param {{ env?: NodeJS.ProcessEnv, cwd?: string, write?: (text: string) => void, log?: (line: string) => void }} [options]
 */
function createServer({ env = process.env, cwd = process.cwd(), write, log = () => {} } = {}) {
  const ctx = { env, cwd, readPairing: () => readPairing(env) };
  const send = (message) => write(`${JSON.stringify(message)}\n`);
  const reply = (id, result) => send({ jsonrpc: '2.0', id, result });
  const error = (id, code, message) => send({ jsonrpc: '2.0', id, error: { code, message } });

  async function callTool(id, params) {
    const name = params?.name;
    const handler = typeof name === 'string' && Object.hasOwn(HANDLERS, name) ? HANDLERS[name] : null;
    if (!handler) return error(id, INVALID_PARAMS, `Unknown tool: ${String(name)}`);
    const args = params.arguments ?? {};
    if (typeof args !== 'object' || Array.isArray(args))
      return error(id, INVALID_PARAMS, 'Tool arguments must be an object.');
    try {
      reply(id, await handler(args, ctx));
    } catch (err) {
      if (!(err instanceof ToolError)) log(`[oskra-mcp] ${name} failed: ${err.code ?? err.name}`);
      const text = err instanceof ToolError ? err.message : `The tool failed unexpectedly: ${err.message}`;
      reply(id, { content: [{ type: 'text', text }], isError: true });
    }
  }

  // A tool the model can see is a tool it will call: restore_text is listed only while the
  // user's unmask mode lets AI tools restore. The pairing file is read afresh, as for a call;
  // without a usable one the mode is the default, which restores nothing.
  async function listTools(id) {
    const mode = await ctx.readPairing().then(
      (pairing) => pairing.unmaskMode,
      () => 'local',
    );
    reply(id, { tools: mode === 'local' ? TOOLS.filter((tool) => tool.name !== 'restore_text') : TOOLS });
  }

  function handle(message) {
    if (!message || typeof message !== 'object' || Array.isArray(message) || message.jsonrpc !== '2.0') {
      return error(message?.id ?? null, INVALID_REQUEST, 'Invalid request');
    }
    const { id, method, params } = message;
    const isRequest = id !== undefined && id !== null;
    if (typeof method !== 'string') {
      // A response to something we never asked; nothing to answer.
      if (!isRequest || 'result' in message || 'error' in message) return undefined;
      return error(id, INVALID_REQUEST, 'Invalid request');
    }
    if (!isRequest) return undefined; // notifications, initialized and cancelled included
    switch (method) {
      case 'initialize': {
        const asked = params?.protocolVersion;
        return reply(id, {
          protocolVersion: PROTOCOL_VERSIONS.includes(asked) ? asked : PROTOCOL_VERSIONS[0],
          capabilities: { tools: { listChanged: false } },
          serverInfo: SERVER_INFO,
          instructions: INSTRUCTIONS,
        });
      }
      case 'ping':
        return reply(id, {});
      case 'tools/list':
        return listTools(id);
      case 'tools/call':
        return callTool(id, params);
      default:
        return error(id, METHOD_NOT_FOUND, `Method not found: ${method}`);
    }
  }

  // Takes one line of input; returns a promise that settles when its answer has been sent.
  return function receive(line) {
    const trimmed = line.trim();
    if (trimmed === '') return Promise.resolve();
    let message;
    try {
      message = JSON.parse(trimmed);
    } catch {
      error(null, PARSE_ERROR, 'Parse error');
      return Promise.resolve();
    }
    return Promise.resolve(handle(message));
  };
}

// The largest message taken: above what the service accepts as a body, so no useful call is
// refused. A longer line is skipped as it streams in, never held.
const MAX_LINE_BYTES = 34 * 1024 * 1024;

export function runStdio({ input = process.stdin, output = process.stdout, env = process.env } = {}) {
  const receive = createServer({
    env,
    write: (text) => output.write(text),
    log: (text) => process.stderr.write(`${text}\n`),
  });
  const pending = new Set();
  const take = (line) => {
    const p = receive(line).finally(() => pending.delete(p));
    pending.add(p);
  };
  const tooLarge = () =>
    output.write(
      `${JSON.stringify({ jsonrpc: '2.0', id: null, error: { code: INVALID_REQUEST, message: `Message larger than ${MAX_LINE_BYTES / (1024 * 1024)} MiB` } })}\n`,
    );
  const lines = lineSplitter(MAX_LINE_BYTES, take, tooLarge);
  input.on('data', lines.push);
  input.on('end', async () => {
    lines.end();
    await Promise.allSettled([...pending]);
    process.exitCode = 0;
  });
}

// Splits a byte stream into UTF-8 lines. Each byte is looked at once, however the line is cut
// into chunks, and a line past `max` bytes is reported once and dropped up to its end.
function lineSplitter(max, onLine, onTooLarge) {
  let parts = [];
  let size = 0;
  let skipping = false;
  const emit = (last) => {
    if (skipping) onTooLarge();
    else if (size + last.length > max) onTooLarge();
    else onLine(Buffer.concat([...parts, last]).toString('utf8'));
    parts = [];
    size = 0;
    skipping = false;
  };
  return {
    push(chunk) {
      let from = 0;
      for (let nl = chunk.indexOf(10); nl !== -1; nl = chunk.indexOf(10, from)) {
        emit(chunk.subarray(from, nl));
        from = nl + 1;
      }
      if (from === chunk.length || skipping) return;
      size += chunk.length - from;
      if (size > max) {
        skipping = true;
        parts = [];
      } else {
        parts.push(chunk.subarray(from));
      }
    },
    end() {
      if (skipping || size > 0) emit(Buffer.alloc(0));
    },
  };
}
