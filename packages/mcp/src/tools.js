// @ts-check
// The three tools the server offers: their descriptions for the model and their handlers.

import { promises as fsp } from 'node:fs';
import path from 'node:path';
import { ToolError } from './errors.js';
import { openRegular, readAll } from './files.js';
import { ignoredBy, matchSubjects } from './glob.js';
import { checkOutPath, inPairingFolder, writeChecked } from './output.js';
import { callService } from './service.js';

const MAX_FILE_BYTES = 10 * 1024 * 1024;

export const TOOLS = [
  {
    name: 'mask_text',
    title: 'Mask text',
    description:
      'Replaces personal data and secrets in text with tokens such as ⟦PERSON_1⟧ (or format-valid stand-ins) using the local Oskra service. ' +
      'Pass the returned mappingId to later calls so that the same value keeps the same token, and to restore_text.',
    inputSchema: {
      type: 'object',
      properties: {
        text: { type: 'string', description: 'The text to mask.' },
        mappingId: { type: 'string', description: 'The mapping id of earlier masks in this conversation, if any.' },
      },
      required: ['text'],
      additionalProperties: false,
    },
  },
  {
    name: 'mask_file',
    title: 'Mask a file',
    description:
      'Reads a local text file and returns its masked form; with outPath, also writes the masked text there. ' +
      "Files matching the user's ignore patterns (such as .env files and private keys) are refused and never read.",
    inputSchema: {
      type: 'object',
      properties: {
        path: { type: 'string', description: 'The file to mask, absolute or relative to the working folder.' },
        outPath: {
          type: 'string',
          description:
            'Where to write the masked text (optional): a file inside the working folder, not through a link, not an ignored file.',
        },
        mappingId: { type: 'string', description: 'The mapping id of earlier masks, if any.' },
      },
      required: ['path'],
      additionalProperties: false,
    },
  },
  {
    name: 'restore_text',
    title: 'Restore masked text',
    description:
      "Puts the real values back into text that holds Oskra tokens, as the user's unmask mode allows: " +
      '"full" returns the restored text, "receipt" writes it into a local file and returns only that file\'s path, ' +
      '"local" refuses (restoring is done in the Oskra app). Tokens it cannot restore are left as written and counted in unrestored.',
    inputSchema: {
      type: 'object',
      properties: {
        text: { type: 'string', description: 'Text holding Oskra tokens.' },
        mappingId: { type: 'string', description: 'The mapping id the text was masked with.' },
      },
      required: ['text', 'mappingId'],
      additionalProperties: false,
    },
  },
];

function requireString(args, key, { optional = false } = {}) {
  const value = args[key];
  if (value === undefined || value === null) {
    if (optional) return undefined;
    throw new ToolError(`Missing argument "${key}".`);
  }
  if (typeof value !== 'string') throw new ToolError(`Argument "${key}" must be a string.`);
  return value;
}

/** @returns {{ content: { type: string, text: string }[], structuredContent: Record<string, unknown> }} */
function maskedResult(reply) {
  const summary = { mappingId: reply.mappingId, counts: reply.counts ?? {} };
  return {
    content: [
      { type: 'text', text: reply.text },
      { type: 'text', text: `mappingId: ${reply.mappingId}\ncounts: ${JSON.stringify(summary.counts)}` },
    ],
    structuredContent: { text: reply.text, ...summary },
  };
}

async function maskText(args, ctx) {
  const text = requireString(args, 'text');
  const mappingId = requireString(args, 'mappingId', { optional: true });
  const pairing = await ctx.readPairing();
  const reply = await callService(pairing, '/mask', mappingId ? { text, mappingId } : { text });
  return maskedResult(reply);
}

async function readTextFile(file) {
  let opened;
  try {
    opened = await openRegular(file, { noFollow: false });
  } catch (err) {
    if (err.code === 'ENOENT') throw new ToolError(`No such file: ${file}`);
    if (err.code === 'ENOTREG' || err.code === 'EISDIR') throw new ToolError(`Not a regular file: ${file}`);
    throw new ToolError(`Cannot read ${file}: ${err.message}`);
  }
  const { handle, st } = opened;
  try {
    const bytes = await readAll(handle, st.size, MAX_FILE_BYTES);
    if (bytes === null)
      throw new ToolError(
        `${file} is larger than ${MAX_FILE_BYTES / (1024 * 1024)} MiB; mask it in the Oskra app instead.`,
      );
    let text;
    try {
      text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
      text = null;
    }
    if (text === null || text.includes('\u0000')) {
      throw new ToolError(
        `${file} is not a UTF-8 text file; documents such as PDF or DOCX are masked in the Oskra app.`,
      );
    }
    return text;
  } finally {
    await handle.close();
  }
}

async function maskFile(args, ctx) {
  const file = requireString(args, 'path');
  const outPath = requireString(args, 'outPath', { optional: true });
  const mappingId = requireString(args, 'mappingId', { optional: true });
  if (file === '') throw new ToolError('Argument "path" is empty.');
  const pairing = await ctx.readPairing();

  const resolved = path.resolve(ctx.cwd, file);
  // A missing file is reported by the read below, after the checks.
  const real = await fsp.realpath(resolved).catch(() => null);
  const hit = ignoredBy(pairing.ignore, matchSubjects(file, ctx.cwd, real));
  if (hit) {
    throw new ToolError(
      `Refusing ${file}: it matches the ignore pattern "${hit}" set in Oskra's settings, so it is never read or sent anywhere.`,
    );
  }
  if ((await inPairingFolder(resolved, ctx.env)) || (real && (await inPairingFolder(real, ctx.env)))) {
    throw new ToolError(`Refusing ${file}: it lies in Oskra's pairing folder, which holds the access token.`);
  }
  const source = await fsp.stat(resolved).catch(() => null);
  const where = outPath
    ? await checkOutPath(outPath, { cwd: ctx.cwd, env: ctx.env, ignore: pairing.ignore, source })
    : null;
  const text = await readTextFile(resolved);
  const reply = await callService(pairing, '/mask', mappingId ? { text, mappingId } : { text });
  const result = maskedResult(reply);
  if (where) {
    await writeChecked(where, outPath, reply.text, source);
    result.content.push({ type: 'text', text: `Masked text written to ${where}` });
    result.structuredContent.outPath = where;
  }
  return result;
}

async function restoreText(args, ctx) {
  const text = requireString(args, 'text');
  const mappingId = requireString(args, 'mappingId');
  const pairing = await ctx.readPairing();
  if (pairing.unmaskMode === 'local') {
    throw new ToolError(
      'Restoring is turned off for AI tools (unmask mode "local"): real values never come back into this conversation. ' +
        'Ask the user to restore the text in the Oskra app, or to choose another unmask mode in its settings.',
    );
  }
  // The service decides what this token may restore; in "receipt" mode it writes the text into
  // its unmask folder and answers with the file's path only.
  const reply = await callService(pairing, '/unmask', { text, mappingId });
  const unrestored = Number.isInteger(reply.unrestored) && reply.unrestored > 0 ? reply.unrestored : 0;
  const left = [nothingNote(reply.restored), unrestoredNote(unrestored)].filter(Boolean).join(' ');
  if (typeof reply.path === 'string') {
    const file = reply.path;
    const written = `The restored text was written to ${file}. Its real values are not shown here; the user can open the file.`;
    return {
      content: [{ type: 'text', text: left ? `${written} ${left}` : written }],
      structuredContent: { path: file, unrestored },
    };
  }
  // Never show values the user chose to keep out of the conversation, whatever came back.
  if (pairing.unmaskMode === 'receipt') throw new ToolError('The Oskra service gave no receipt for the restored text.');
  if (typeof reply.text !== 'string') throw new ToolError('The Oskra service gave no restored text.');
  const content = [{ type: 'text', text: reply.text }];
  if (left) content.push({ type: 'text', text: left });
  return { content, structuredContent: { text: reply.text, unrestored } };
}

// A restore that put nothing back (the text was masked under another mapping, or not at all)
// must not read as one that worked.
function nothingNote(restored) {
  return restored === 0
    ? 'Nothing was restored: this text holds nothing of this mapping (it was masked under another mapping, or not masked).'
    : '';
}

// A restore that left tokens behind must not read as a complete one.
function unrestoredNote(n) {
  if (n === 0) return '';
  const what = n === 1 ? '1 token-like string was' : `${n} token-like strings were`;
  return `Not fully restored: ${what} left as written, because this mapping does not know ${n === 1 ? 'it' : 'them'} (a token changed, made up, or from another mapping).`;
}

export const HANDLERS = { mask_text: maskText, mask_file: maskFile, restore_text: restoreText };
