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
log=$data/oskra-desktop.log

shot() { command -v import >/dev/null && import -window root "$out/$1" 2>/dev/null || true; }
wait_for() { # seconds, command...
  local limit=$1; shift
  for _ in $(seq $((limit * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}
