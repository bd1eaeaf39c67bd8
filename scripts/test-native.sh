#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."
ctest --test-dir "${BUILD:-build}/native" --output-on-failure -j "$(nproc)"
