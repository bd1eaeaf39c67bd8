#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/../apps/desktop"
if [[ -f package.json ]]; then
  npm ci --no-audit --no-fund --loglevel=error
  npm run build
fi
