#!/usr/bin/env bash
# Starts the installed program as its menu entry does, under the virtual display and throw-away
# home of apps/desktop/native/tests/shell/with-display.sh, waits until its main page has loaded
# and its masking service is ready, ends it (the shipped program takes no orders on its input, so
# with SIGTERM, as a session's end does), and checks that its service ended too.
# Writes the start-up figures to the file given. Called by test-package.sh.
# Usage: run-installed.sh <command line> <figures file>
set -uo pipefail
command_line=$1
figures=$2
out=$(mktemp)
now_ms() { date +%s%3N; }
alive() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]; }
fail() { echo "FAIL: $*"; echo "--- output:"; cat "$out"; kill "$app" 2>/dev/null; rm -f "$out"; exit 1; }

started=$(now_ms)
# shellcheck disable=SC2086 # the menu's command line is split into words as the menu splits it
$command_line >"$out" 2>&1 &
app=$!

for _ in $(seq 1200); do
  grep -q 'sidecar ready on' "$out" && grep -q 'main page loaded at' "$out" && break
  alive "$app" || fail "the program ended before its service was ready"
  sleep 0.1
done
grep -q 'sidecar ready on' "$out" || fail "the service did not become ready"
ready=$(now_ms)
loaded=$(sed -n 's/.*main page loaded at \([0-9]*\).*/\1/p' "$out" | head -n 1)
[[ $(readlink "/proc/$app/exe") == /usr/bin/oskra ]] || fail "not the installed program: $(readlink "/proc/$app/exe")"

# The service is the child that runs the service's script (the others are the web view's).
children=$(for pid in $(awk -v p="$app" '$4 == p {print $1}' /proc/[0-9]*/stat 2>/dev/null); do
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qE '^oskra-service( |$)|sidecar/dist/server.js' && echo "$pid"
done)
[[ -n $children ]] || { ps -o pid,ppid,stat,comm,args --ppid "$app" >&2; ps -o pid,stat,args -p "$app" >&2; fail "no service process"; }
for child in $children; do
  [[ $(readlink "/proc/$child/exe") == /usr/lib/oskra/resources/sidecar/node ]] ||
    fail "the service does not run on the shipped node runtime: $(readlink "/proc/$child/exe")"
done

# Its service follows its parent away.
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
for child in $children; do
  for _ in $(seq 150); do alive "$child" || break; sleep 0.1; done
  alive "$child" && fail "the service $child outlived the program"
done

echo "main page loaded $((loaded - started)) ms and service ready $((ready - started)) ms after start" >"$figures"
echo "ok: the installed program started, its service became ready, and both ended"
rm -f "$out"
