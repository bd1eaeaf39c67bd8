#!/usr/bin/env bash
# The masking service's tests run against the built bundle too, so build it first.
set -euo pipefail
cd "$(dirname "$0")/../packages/server"
[[ -d node_modules ]] || npm ci --no-audit --no-fund --loglevel=error
npm run build
npm test
