// @ts-check
import { ToolError } from './errors.js';
import { readPairing } from './pairing.js';
import { callService } from './service.js';

// Prompt guard: run by the AI tool before a prompt is submitted (hook input as JSON on standard
// input, {"prompt": ...}). "warn" lets the prompt through with a notice when it holds personal
// data or secrets; "block" stops it. The notice carries counts per type, never the values.

function describeCounts(counts) {
  const entries = Object.entries(counts ?? {}).filter(([, n]) => Number.isInteger(n) && n > 0);
  const total = entries.reduce((sum, [, n]) => sum + n, 0);
  return { total, text: entries.map(([type, n]) => `${type} ${n}`).join(', ') };
}

// Returns { exitCode, stdout, stderr } for the AI tool: 0 lets the prompt through (stdout may
// carry a notice for the user), 2 blocks it with stderr as the reason.
async function promptGuard(input, env = process.env) {
  let pairing;
  try {
    pairing = await readPairing(env);
  } catch {
    return { exitCode: 0, stdout: '', stderr: '' }; // not paired: the guard is off
  }
  if (pairing.promptGuard === 'off') return { exitCode: 0, stdout: '', stderr: '' };
  let prompt = '';
  try {
    const hook = JSON.parse(input);
    prompt = typeof hook?.prompt === 'string' ? hook.prompt : '';
  } catch {
    prompt = '';
  }
  if (prompt.trim() === '') return { exitCode: 0, stdout: '', stderr: '' };

  let found;
  try {
    found = describeCounts((await callService(pairing, '/mask', { text: prompt }, { timeoutMs: 20_000 })).counts);
  } catch (err) {
    const why = err instanceof ToolError ? err.message : 'the check failed';
    if (pairing.promptGuard === 'block') {
      return {
        exitCode: 2,
        stdout: '',
        stderr: `Oskra could not check this prompt, and its prompt guard is set to block. ${why}`,
      };
    }
    return {
      exitCode: 0,
      stdout: JSON.stringify({ systemMessage: `Oskra could not check this prompt. ${why}` }),
      stderr: '',
    };
  }
  if (found.total === 0) return { exitCode: 0, stdout: '', stderr: '' };
  const summary = `${found.total} item${found.total === 1 ? '' : 's'} of personal data or secrets (${found.text})`;
  if (pairing.promptGuard === 'block') {
    return {
      exitCode: 2,
      stdout: '',
      stderr: `Oskra blocked this prompt: it holds ${summary}. Mask it first (the oskra mask_text tool or the Oskra app), or change the prompt guard in Oskra's settings.`,
    };
  }
  return {
    exitCode: 0,
    stdout: JSON.stringify({
      systemMessage: `Oskra: this prompt holds ${summary}. Consider masking it with the oskra tools.`,
    }),
    stderr: '',
  };
}

export async function runPromptGuard() {
  const chunks = [];
  for await (const chunk of process.stdin) chunks.push(chunk);
  const { exitCode, stdout, stderr } = await promptGuard(Buffer.concat(chunks).toString('utf8'));
  if (stdout) process.stdout.write(`${stdout}\n`);
  if (stderr) process.stderr.write(`${stderr}\n`);
  process.exitCode = exitCode;
}
