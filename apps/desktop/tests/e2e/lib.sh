# shellcheck shell=bash
# What the end-to-end runs share, sourced by each: the real program under a virtual display and
# a private session bus (the script starts itself again there), its data and log paths, a
# screenshot and a wait.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)
bin=${OSKRA_BIN:-$root/build/native/oskra}
if [[ -z "${OSKRA_IN_DISPLAY:-}" ]]; then
  exec bash "$root/apps/desktop/native/tests/shell/with-display.sh" bash "$0" "$@"
fi
out=$root/build/test-output
mkdir -p "$out"
data=$OSKRA_DATA_DIR
# shellcheck disable=SC2034  # read by the scripts that source this
log=$data/oskra-desktop.log
usage=$data/usage.jsonl

shot() { command -v import >/dev/null && import -window root "$out/$1" 2>/dev/null || true; }
wait_for() { # seconds, command...
  local limit=$1; shift
  for _ in $(seq $((limit * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

# A usage row holding the text; a successful row of the operation.
row_with() { [[ -f "$usage" ]] && grep -q "$1" "$usage"; }
ok_row() { [[ -f "$usage" ]] && grep "\"op\":\"$1\"" "$usage" | grep -q '"ok":true'; }

# Starts the program in the background, ended when the script exits, and waits for its main
# window: sets `app` and `wid`. Callers define `fail`.
start_app() {
  "$bin" >"$HOME/app.out" 2>&1 &
  app=$!
  trap 'kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true' EXIT
  wait_for 60 find_window || fail "no main window"
}
# Searched again until found: a search that meets a window going away while it walks the tree
# fails with an X error instead of waiting on.
find_window() {
  wid=$(xdotool search --onlyvisible --name '^Oskra$' 2>/dev/null | head -n 1)
  [[ -n $wid ]]
}
click() { xdotool mousemove --window "$wid" ${1/,/ } click 1; sleep 0.4; }
keys() { xdotool key --delay 150 "$@"; sleep 0.4; }
# Onboarding by keyboard: each step's first control is the next one in tab order whether focus
# starts from the page or from the control just hidden. Keys sent before the page has booted
# land nowhere, or on a later step than meant.
onboard() {
  wait_for 60 row_with '"op":"appOpen"' || fail "the page did not boot"
  click 8,8
  keys Tab Return
  keys Tab Return
  keys Tab Tab Return
}
