#!/usr/bin/env bash
# The pages' tests: pure logic under node, page flows in headless Chromium
# against the built pages with a scripted fake bridge, then one round trip in
# the real application when it has been built.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/npm-ci.sh apps/desktop
cd apps/desktop
[[ -f dist/main.js ]] || npm run build
mkdir -p "$root/build/test-output"
# One browser per test file, several files at once: most of a page test is waiting on the page.
node --test --test-concurrency="$(nproc)" tests/unit/ tests/pages/

bin=$root/${BUILD:-build}/native/oskra
if [[ -x "$bin" && -f "$root/packages/server/dist/server.js" ]]; then
  OSKRA_BIN=$bin bash tests/e2e/text-roundtrip.sh
  OSKRA_BIN=$bin bash tests/e2e/files-roundtrip.sh
  OSKRA_BIN=$bin bash tests/e2e/audit-scan.sh
  OSKRA_BIN=$bin bash tests/e2e/maximum-road.sh
  OSKRA_BIN=$bin bash tests/e2e/receipt.sh
else
  echo "end-to-end round trip skipped: build the application first (make build)"
fi
