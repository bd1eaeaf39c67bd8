#!/usr/bin/env bash
# Start-up benchmark of the native program under a virtual display: the median time from exec to
# the main page's load-finished, and the idle resident memory (VmRSS) of the native process.
# Usage: scripts/bench-startup.sh [runs]   (default 7; needs a build: make native)
set -euo pipefail
cd "$(dirname "$0")/.."

measure() {
  local runs=$1 bin=$2 i pid start loaded out
  local -a ms=() rss=() anon=() tree=()
  scratch=$(mktemp -d)
  out=$scratch/stderr
  for ((i = 0; i < runs; i++)); do
    rm -f "$scratch/menu" && mkfifo "$scratch/menu"
    start=$(date +%s%3N)
    "$bin" <"$scratch/menu" 2>"$out" &
    pid=$!
    exec 3>"$scratch/menu"
    loaded=
    for _ in $(seq 600); do
      loaded=$(sed -n 's/.*main page loaded at \([0-9]*\).*/\1/p' "$out")
      [[ -n "$loaded" ]] && break
      sleep 0.05
    done
    [[ -n "$loaded" ]] || { echo "run $i: the main page did not load" >&2; cat "$out" >&2; kill -9 "$pid"; exit 1; }
    ms+=($((loaded - start)))
    sleep 3  # let the page settle into idle
    rss+=("$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")")
    anon+=("$(awk '/^RssAnon/ {print $2}' "/proc/$pid/status")")
    # The web content processes and the service are children; their total is reported beside it.
    tree+=("$(ps -o rss= --ppid "$pid" | awk -v own="${rss[-1]}" '{s += $1} END {print s + own}')")
    echo quit >&3
    exec 3>&-
    wait "$pid" || true
  done
  rm -rf "$scratch"
  median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }
  echo "runs: $runs"
  echo "exec to main page loaded, median: $(median "${ms[@]}") ms   (all: ${ms[*]})"
  echo "idle VmRSS of the native process, median: $(( $(median "${rss[@]}") / 1024 )) MiB   (all kB: ${rss[*]})"
  echo "  of which anonymous (the process's own, not mapped libraries): $(( $(median "${anon[@]}") / 1024 )) MiB"
  echo "idle RSS with its child processes, median: $(( $(median "${tree[@]}") / 1024 )) MiB"
}

if [[ "${1:-}" == --inside ]]; then
  measure "$2" "$3"
  exit
fi
runs=${1:-7}
# The tests' build of the program, which quits when told to on its standard input.
bin=$(realpath "${BUILD:-build}/native/tests/oskra_testing")
[[ -x "$bin" ]] || { echo "no program at $bin: build it first (make native)" >&2; exit 1; }
bash apps/desktop/native/tests/shell/with-display.sh bash "$0" --inside "$runs" "$bin" \
  2> >(grep -v -e dbus-daemon -e SpiRegistry >&2)
