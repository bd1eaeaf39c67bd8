#!/usr/bin/env bash
# Service host figures, against the real masking service:
#  - without a display: host start to `status` ready, a SIGTERM'd service to ready again, and a
#    2 KB `mask` through the command dispatcher versus the same request sent straight to the service;
#  - under a virtual display: a 2 KB `mask` through the whole page bridge (the real main page's
#    window.oskra.invoke) versus the same request sent straight to the service;
#  - the real program under a virtual display: program start to service ready, SIGTERM to ready.
# Needs a build (make build, or the native build plus scripts/build-server.sh). RUNS=7 by default.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}/native
runs=${RUNS:-7}
server_js=packages/server/dist/server.js
[[ -f $server_js ]] || bash scripts/build-server.sh
cmake --build "$build" -j 4 --target oskra_host_bench >/dev/null
cmake --build "$build" -j 4 --target oskra_bridge_bench >/dev/null 2>&1 || true

echo "== service host, no display"
"$build/tests/oskra_host_bench" "$server_js" "$runs" 2>/dev/null

if [[ -x $build/tests/oskra_bridge_bench ]]; then
  echo "== the page bridge under a virtual display"
  bash apps/desktop/native/tests/shell/with-display.sh \
    "$PWD/$build/tests/oskra_bridge_bench" "$PWD/$server_js" 300 2>/dev/null
fi

if [[ -x $build/tests/oskra_testing ]]; then
  echo "== the real program under a virtual display"
  bash apps/desktop/native/tests/shell/with-display.sh \
    bash apps/desktop/native/tests/e2e/program-service.sh "$PWD/$build/tests/oskra_testing" bench "$runs" 2>/dev/null
fi
