// @ts-check
// The places on this machine where credentials and personal data collect, as scan modules.
// Each module reads only its own sources under the home folder (and the folders a user adds to
// a module that accepts them); each target is one tool or one kind of file.

import { readdir } from 'node:fs/promises';
import path from 'node:path';
import { MB, knownFile, walk } from './files.js';

const files =
  (...names) =>
  async (home) =>
    (await Promise.all(names.map((n) => knownFile(home, n)))).filter(Boolean);
const tree =
  (dirs, match, options = {}) =>
  async (home) => {
    const lists = await Promise.all(dirs.map((d) => walk(path.join(home, d), { match, ...options })));
    return lists.flat();
  };
const both =
  (...finders) =>
  async (home) =>
    (await Promise.all(finders.map((f) => f(home)))).flat();

// Our own outputs (masked copies written beside the histories by earlier versions, files being
// written) are not sessions of the tool. The backups that earlier versions kept of a history
// redacted in place are read as that history, though: they hold what was redacted, in clear.
export const LEGACY_BACKUP = /\.oskra-bak(?:\.\d+)?$/;
const ours = (name) => /\.masked(?:\.[^.]+)?$|\.oskra-tmp/.test(name);
const ext =
  (...list) =>
  (name) =>
    !ours(name) && list.some((e) => name.replace(LEGACY_BACKUP, '').endsWith(e));

// Well-known history files, with the backups of them that earlier versions kept.
const histories =
  (...names) =>
  async (home) => {
    const found = await files(...names)(home);
    for (const name of names) {
      const full = path.join(home, name);
      const entries = await readdir(path.dirname(full)).catch(() => []);
      const backups = entries.filter((e) => e.startsWith(path.basename(full)) && LEGACY_BACKUP.test(e));
      const known = await files(...backups.map((b) => path.join(path.dirname(name), b)))(home);
      found.push(...known.filter((f) => f.path.replace(LEGACY_BACKUP, '') === full));
    }
    return found;
  };

const assistant = (id, label, find, format = 'jsonl') => ({ id, label, tool: label, format, find, rewritable: true });

const MODULES = [
  {
    id: 'ai-assistants',
    title: 'AI assistant histories',
    description: 'Sessions and prompt histories that AI coding assistants and chat apps keep in your home folder.',
    kind: 'both',
    defaultOn: true,
    acceptsFolders: false,
    maxFileSize: 2048 * MB,
    targets: [
      assistant(
        'claude-code',
        'Claude Code',
        both(tree(['.claude/projects'], ext('.jsonl')), histories('.claude/history.jsonl')),
      ),
      assistant(
        'codex',
        'Codex CLI',
        both(tree(['.codex/sessions'], ext('.jsonl')), histories('.codex/history.jsonl')),
      ),
      assistant('gemini-cli', 'Gemini CLI', tree(['.gemini/tmp'], ext('.json', '.jsonl')), 'json'),
      assistant('qwen-code', 'Qwen Code', tree(['.qwen/tmp'], ext('.json', '.jsonl')), 'json'),
      assistant('opencode', 'opencode', tree(['.local/share/opencode/storage'], ext('.json')), 'json'),
      assistant('goose', 'Goose', tree(['.local/share/goose/sessions'], ext('.jsonl')), 'jsonl'),
      assistant('continue', 'Continue', tree(['.continue/sessions'], ext('.json')), 'json'),
      assistant(
        'lm-studio',
        'LM Studio',
        tree(['.lmstudio/conversations', '.cache/lm-studio/conversations'], ext('.json')),
        'json',
      ),
      assistant('jan', 'Jan', tree(['.local/share/Jan/data/threads', 'jan/threads'], ext('.json', '.jsonl')), 'json'),
      assistant('aider', 'Aider', histories('.aider.chat.history.md', '.aider.input.history'), 'text'),
    ],
  },
  {
    id: 'shell-history',
    title: 'Shell history',
    description: 'Commands typed into bash, zsh, fish and database or language shells.',
    kind: 'secrets',
    notRewritten: 'shell history, which a running shell writes back from its memory when it exits',
    defaultOn: true,
    acceptsFolders: false,
    maxFileSize: 512 * MB,
    targets: [
      { id: 'bash', label: 'bash', tool: 'bash', format: 'text', find: files('.bash_history') },
      { id: 'zsh', label: 'zsh', tool: 'zsh', format: 'text', find: files('.zsh_history', '.zhistory', '.histfile') },
      { id: 'fish', label: 'fish', tool: 'fish', format: 'text', find: files('.local/share/fish/fish_history') },
      {
        id: 'repl',
        label: 'Database and language shells',
        tool: 'REPL history',
        format: 'text',
        find: files(
          '.psql_history',
          '.mysql_history',
          '.sqlite_history',
          '.python_history',
          '.node_repl_history',
          '.rediscli_history',
          '.irb_history',
          '.mongosh/mongosh_repl_history',
          '.dbshell',
        ),
      },
    ],
  },
  {
    id: 'config-files',
    title: 'Configuration files',
    description: 'Credential files of cloud, package, git and container tools, and .env files in folders you add.',
    kind: 'secrets',
    notRewritten: 'a configuration file, which its tools read the real value from',
    defaultOn: false,
    acceptsFolders: true,
    maxFileSize: 8 * MB,
    targets: [
      {
        id: 'cloud',
        label: 'Cloud CLIs',
        tool: 'cloud CLI',
        format: 'text',
        find: both(
          files(
            '.aws/credentials',
            '.aws/config',
            '.config/gcloud/application_default_credentials.json',
            '.azure/accessTokens.json',
            '.azure/msal_token_cache.json',
            '.config/doctl/config.yaml',
            '.terraform.d/credentials.tfrc.json',
            '.fly/config.yml',
            '.config/hcloud/cli.toml',
          ),
          tree(['.config/gcloud/legacy_credentials'], (name) => name === 'adc.json' || name === '.boto', {
            maxDepth: 2,
          }),
        ),
      },
      {
        id: 'packages',
        label: 'Package managers',
        tool: 'package manager',
        format: 'text',
        find: files(
          '.npmrc',
          '.yarnrc.yml',
          '.pypirc',
          '.config/pip/pip.conf',
          '.pip/pip.conf',
          '.gem/credentials',
          '.cargo/credentials.toml',
          '.cargo/credentials',
          '.m2/settings.xml',
          '.gradle/gradle.properties',
          '.config/composer/auth.json',
          '.nuget/NuGet/NuGet.Config',
        ),
      },
      {
        id: 'git',
        label: 'Git credentials and .netrc',
        tool: 'git',
        format: 'text',
        find: files(
          '.git-credentials',
          '.config/git/credentials',
          '.config/gh/hosts.yml',
          '.config/glab-cli/config.yml',
          '.netrc',
        ),
      },
      {
        id: 'containers',
        label: 'Container and cluster configs',
        tool: 'containers',
        format: 'text',
        find: files(
          '.docker/config.json',
          '.kube/config',
          '.config/containers/auth.json',
          '.config/helm/repositories.yaml',
        ),
      },
      {
        id: 'tokens',
        label: 'Tool tokens',
        tool: 'tool token',
        format: 'text',
        find: files(
          '.cache/huggingface/token',
          '.huggingface/token',
          '.config/hub',
          '.vault-token',
          '.config/ngrok/ngrok.yml',
          '.config/stripe/config.toml',
        ),
      },
      {
        id: 'home-env',
        label: '.env files in the home folder',
        tool: '.env',
        format: 'text',
        find: tree(['.'], (n) => envFile(n), { maxDepth: 0 }),
      },
    ],
    folder: { tool: '.env', format: 'text', match: (name) => envFile(name) },
  },
  {
    id: 'clipboard',
    title: 'Clipboard manager',
    description: 'What a clipboard manager keeps of everything you copied.',
    kind: 'both',
    notRewritten: "a clipboard manager's store, which the manager itself rewrites",
    defaultOn: true,
    acceptsFolders: false,
    maxFileSize: 256 * MB,
    targets: [
      {
        id: 'gpaste',
        label: 'GPaste',
        tool: 'GPaste',
        format: 'text',
        find: tree(['.local/share/gpaste'], ext('.xml'), { maxDepth: 1 }),
      },
      { id: 'clipman', label: 'Clipman', tool: 'Clipman', format: 'text', find: files('.cache/xfce4/clipman/textsrc') },
      {
        id: 'copyq',
        label: 'CopyQ',
        tool: 'CopyQ',
        format: 'strings',
        find: tree(['.config/copyq'], (n) => /^copyq_tab_.*\.dat$/.test(n), { maxDepth: 1 }),
      },
      {
        id: 'klipper',
        label: 'Klipper',
        tool: 'Klipper',
        format: 'strings',
        find: files('.local/share/klipper/history2.lst', '.local/share/klipper/history3.sqlite'),
      },
      {
        id: 'parcellite',
        label: 'Parcellite / ClipIt',
        tool: 'Parcellite',
        format: 'strings',
        find: files('.local/share/parcellite/history', '.local/share/clipit/history'),
      },
      {
        id: 'clipboard-indicator',
        label: 'Clipboard Indicator',
        tool: 'Clipboard Indicator',
        format: 'text',
        find: files('.cache/clipboard-indicator@tudmotu.com/registry.txt'),
      },
      { id: 'cliphist', label: 'cliphist', tool: 'cliphist', format: 'strings', find: files('.cache/cliphist/db') },
    ],
  },
  {
    id: 'folders',
    title: 'Folders you choose',
    description: 'Text files in folders you add: notes, exports, logs, project folders.',
    kind: 'both',
    notRewritten: 'a file in a folder you chose',
    defaultOn: false,
    acceptsFolders: true,
    alwaysPresent: true,
    maxFileSize: 64 * MB,
    targets: [],
    folder: { tool: 'folder', format: 'text', match: (name) => !ours(name) },
  },
];

function envFile(name) {
  return (name === '.env' || name.startsWith('.env.') || name.endsWith('.env')) && !ours(name);
}

export function modules() {
  return MODULES;
}

export function moduleById(id) {
  return MODULES.find((m) => m.id === id) ?? null;
}

// Why the redaction of histories (which rewrites the AI assistants' histories alone) leaves a
// file of a finding of `tool` as it is; null for a history it rewrites.
const NOT_REWRITTEN = new Map(
  MODULES.flatMap((m) => [...m.targets, ...(m.folder ? [m.folder] : [])].map((t) => [t.tool, m.notRewritten ?? null])),
);

export function whyNotRewritten(tool) {
  return NOT_REWRITTEN.get(tool) ?? null;
}
