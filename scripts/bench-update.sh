#!/usr/bin/env bash
# Update benchmark: the program (as the update tests build it) finds an update on a loopback HTTPS
# server, "Update" is pressed, and the time until the new version's main page has loaded is
# printed, with the time the launch check took to ask. The update is a copy of the program itself.
# Usage: scripts/bench-update.sh   (needs a build with its tests: make native)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${BUILD:-build}/native/tests/oskra_update_testing"
[[ -x $bin ]] || { echo "bench-update: $bin is missing; run make native first" >&2; exit 1; }
bash apps/desktop/native/tests/shell/with-display.sh \
  bash apps/desktop/native/tests/updater/program-update.sh "$PWD/$bin" --bench 2>/dev/null | grep -v '^SpiRegistry'
