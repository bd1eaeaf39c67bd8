#!/usr/bin/env bash
# The pages' tests: pure logic under node, then page flows in headless Chromium
# against the built pages with a scripted fake bridge.
set -euo pipefail
cd "$(dirname "$0")/../apps/desktop"
if [[ ! -d node_modules/esbuild || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
[[ -f dist/main.js ]] || npm run build
mkdir -p ../../build/test-output
node --test --test-concurrency=1 tests/unit/ tests/pages/
