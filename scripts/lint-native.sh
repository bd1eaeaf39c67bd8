#!/usr/bin/env bash
# clang-tidy with the checks in .clang-tidy over the native sources and tests, through the native
# build's compile_commands.json (make native first), one file per core. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}/native
[[ -f "$build/compile_commands.json" ]] || { echo "lint-native: run make native first" >&2; exit 1; }
start=$SECONDS
# clang knows none of g++'s extra warning flags. The progress line, the command line and the count
# of suppressed warnings that each file prints are dropped, so a finding is all that is left to read.
run-clang-tidy-22 -p "$build" -quiet -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option \
  "$PWD/apps/desktop/native/(src|tests|cmake)/.*\\.cpp$" 2>&1 |
  { grep -vE '^(\[ *[0-9]+/[0-9]+\]|clang-tidy-22 |[0-9]+ warnings? generated\.$|Suppressed [0-9]+ warnings|Use -header-filter)' || true; }
echo "lint-native: clang-tidy found nothing ($((SECONDS - start)) s)"
