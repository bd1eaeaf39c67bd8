#!/usr/bin/env bash
# The real program: without a display it answers --help and says what it needs; with one it opens
# its main page, logs into its data directory, and the tray's "Quit Oskra" (chosen here through
# the test hook's standard input) ends it with status 0.
set -uo pipefail
bin=$1
scratch=$(mktemp -d)
out=$scratch/stderr
pid=
fail() { echo "FAIL: $*"; echo "--- stderr:"; cat "$out"; [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null; rm -rf "$scratch"; exit 1; }

# Without a display: asked for help, it answers with its usage; started, it says what it needs.
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --help >"$out" 2>&1 || fail "--help ended with status $?"
grep -q '^Usage: oskra$' "$out" || fail "--help printed no usage"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" >"$out" 2>&1 || status=$?
(( status != 0 )) || fail "started without a display"
grep -q 'needs a graphical session' "$out" || fail "no word of the missing display"

mkfifo "$scratch/menu"
OSKRA_BENCH=1 OSKRA_TEST_HOOKS=1 "$bin" <"$scratch/menu" 2>"$out" &
pid=$!
exec 3>"$scratch/menu"

for _ in $(seq 600); do
  grep -q 'bench: main page loaded' "$out" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its main page loaded"
  sleep 0.1
done
grep -q 'bench: main page loaded' "$out" || fail "the main page did not load within 60 s"

log="$OSKRA_DATA_DIR/oskra-desktop.log"
grep -q '^\[oskra-desktop\] start: ' "$log" 2>/dev/null || fail "no start line in $log"

echo quit >&3
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 10 s after quit"
wait "$pid"
status=$?
[[ $status -eq 0 ]] || fail "exit status $status"
grep -q 'parked in the menu bar' "$log" && fail "the parking line belongs on stderr only"
echo "ok: main page loaded, log written, quit with status 0"
rm -rf "$scratch"
