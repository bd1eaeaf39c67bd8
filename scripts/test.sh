#!/usr/bin/env bash
# Runs every test suite; each prints its own summary. Fails when any suite fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
status=0
for suite in scripts/test-*.sh; do
  echo "=== ${suite}"
  bash "$suite" || { echo "=== FAILED: ${suite}"; status=1; }
done
exit $status
