#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/../packages/server"
# better-sqlite3 is compiled from source when no prebuilt binary can be fetched; node-gyp then
# takes the headers installed with node instead of downloading them.
if [[ -z "${npm_config_nodedir:-}" && -d /usr/include/node ]]; then export npm_config_nodedir=/usr; fi
# Installing again recompiles that add-on (minutes): only when the lockfile changed.
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
npm run build
