#!/usr/bin/env bash
# The real program: without a display it answers --help and says what it needs; with one it opens
# its main page, logs into its data directory, and the tray's "Quit Oskra" ends it with status 0.
# The menu entry is chosen through the standard input of the tests' build of the program, which
# is the shipped one with that hook added; the shipped one never reads its input.
# Usage: binary_test.sh <oskra binary> <oskra_testing binary>
set -uo pipefail
bin=$1
testing=$2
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

# Starts a program with "$scratch/menu" as its input, held open on descriptor 3, writes the first
# argument to it, and waits until its main page has loaded.
start() {
  local input=$1
  shift
  rm -f "$scratch/menu" && mkfifo "$scratch/menu"
  "$@" <"$scratch/menu" 2>"$out" &
  pid=$!
  exec 3>"$scratch/menu"
  printf '%s' "$input" >&3
  for _ in $(seq 600); do
    grep -q 'main page loaded at' "$out" && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its main page loaded"
    sleep 0.1
  done
  grep -q 'main page loaded at' "$out" || fail "the main page did not load within 60 s"
}

# The shipped program takes no orders on its input, whatever its environment says: a quit written
# as it starts leaves it running once its page has loaded.
start $'quit\n' env OSKRA_TEST_HOOKS=1 "$bin"
kill -0 "$pid" 2>/dev/null || fail "the shipped program obeyed its input"
kill "$pid"
wait "$pid" 2>/dev/null
exec 3>&-

start "" "$testing"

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
