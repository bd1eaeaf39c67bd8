#!/usr/bin/env bash
# Installs the comparison scanner into this folder only (never needed by the service or its
# tests), then prints the audit's figures beside it. Needs the built service (npm run build).
set -euo pipefail
cd "$(dirname "$0")"
npm ci --no-audit --no-fund --loglevel=error
node run.mjs "$@"
