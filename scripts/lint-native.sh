#!/usr/bin/env bash
# clang-tidy with the checks in .clang-tidy over the native sources and tests, through the native
# build's compile_commands.json (make native first), one file per core. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}/native
[[ -f "$build/compile_commands.json" ]] || { echo "lint-native: run make native first" >&2; exit 1; }
start=$SECONDS
# clang 16 calls C++23 "c++2b" and knows none of g++'s extra warning flags. libstdc++ 12 offers
# std::expected only to a compiler that announces C++20 concepts in full; clang 16 implements
# what it needs but announces an older level, so the announcement is raised for it.
# The command line and the count of suppressed warnings that each file prints are dropped, so a
# finding is all that is left to read.
run-clang-tidy-16 -p "$build" -quiet -j "$(nproc)" \
  -extra-arg=-std=gnu++2b -extra-arg=-Wno-unknown-warning-option \
  -extra-arg=-U__cpp_concepts -extra-arg=-D__cpp_concepts=202002L \
  "$PWD/apps/desktop/native/(src|tests|cmake)/.*\\.cpp$" 2>&1 |
  { grep -vE '^(clang-tidy-16 |[0-9]+ warnings? generated\.$|Suppressed [0-9]+ warnings|Use -header-filter)' || true; }
echo "lint-native: clang-tidy found nothing ($((SECONDS - start)) s)"
