#!/usr/bin/env bash
# The native tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of their own. A finding ends the process that meets it, so its test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}/native-asan
# Optimised less and with line tables only, as the sanitizers' reports need no more, it builds in
# about half the time. The Turkish locale one test needs is the one the plain build compiled.
cmake -S apps/desktop/native -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSKRA_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DOSKRA_WERROR="${WERROR:-ON}" \
  -DOSKRA_TEST_LOCALES="$PWD/${BUILD:-build}/native/test-locales" >/dev/null
cmake --build "$build" -j "$(nproc)"
supp=$PWD/apps/desktop/native/tests/sanitize
asan="detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
status=0
ASAN_OPTIONS="$asan:detect_leaks=1" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -E '^shell$' ||
  status=1
# The shell tests run GTK and the web engine inside the test process, and at its end those
# libraries hold memory they never free (the JavaScript engine's atoms and global objects,
# fontconfig's caches, the accessibility bridge's D-Bus messages). The leak checker of this
# compiler also reports everything those blocks point to, down into our own constructors' calls
# into the libraries, so no narrow suppression exists: that one binary runs without it.
ASAN_OPTIONS="$asan:detect_leaks=0" ctest --test-dir "$build" --output-on-failure -R '^shell$' || status=1
exit $status
