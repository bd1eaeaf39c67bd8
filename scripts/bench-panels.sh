#!/usr/bin/env bash
# How quickly the Settings view and the Protection panel open in the real shell with the real main
# page and masking service, under a virtual display. Needs a build (make build).
# RUNS=30 rounds and ROWS=5000 usage-log rows by default.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}/native
server_js=packages/server/dist/server.js
[[ -f $server_js ]] || bash scripts/build-server.sh
cmake --build "$build" -j 4 --target oskra_panels_bench >/dev/null
bash apps/desktop/native/tests/shell/with-display.sh \
  "$PWD/$build/tests/oskra_panels_bench" "$PWD/$server_js" "${RUNS:-30}" "${ROWS:-5000}" 2>/dev/null
