#!/usr/bin/env bash
# `make test`: installs and builds what the suites need, checks formatting and lint, then runs
# every suite. Each stage prints its wall time and the processor time its processes used (on a
# machine shared with other work the second says what the stage costs, the first what it took),
# and the run ends with the table of all of them. A failing build, format check or lint stops the
# run before the suites; a failing suite does not stop the others. Fails when any stage fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

# Processor time (user + system, in hundredths of a second) of every child waited for so far, from
# bash's `times`, which must run in this shell: in a command substitution it reports its own.
times_file=$(mktemp)
trap 'rm -f "$times_file" "$times_file.cpu"' EXIT
child_cpu() {
  times >"$times_file"
  awk 'NR == 2 {
    s = 0
    for (i = 1; i <= NF; i++) { split($i, p, "m"); sub("s", "", p[2]); s += p[1] * 60 + p[2] }
    printf "%d", s * 100
  }' "$times_file"
}

rows=()
failed=()
stage() {
  local name=$1 start cpu status
  shift
  echo "=== ${name}"
  start=$SECONDS
  child_cpu >"$times_file.cpu"
  cpu=$(<"$times_file.cpu")
  "$@"
  status=$?
  child_cpu >"$times_file.cpu"
  local wall=$((SECONDS - start)) used=$((($(<"$times_file.cpu") - cpu + 50) / 100))
  rows+=("$(printf '%-14s %6d s wall %7d s cpu%s' "$name" "$wall" "$used" "$( ((status)) && echo '  FAILED')")")
  echo "=== ${name}: ${wall} s wall, ${used} s cpu$( ((status)) && echo ", FAILED (status ${status})")"
  ((status)) && failed+=("$name")
  return $status
}

summary() {
  echo "=== stage times (${SECONDS} s in all, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
  printf '%s\n' "${rows[@]}"
  if ((${#failed[@]})); then
    echo "=== FAILED: ${failed[*]}"
    exit 1
  fi
  exit 0
}

make_() { make --no-print-directory "$@"; }

stage deps make_ deps lint-deps || summary
stage pages make_ pages || summary
stage server make_ server || summary
stage native make_ native || summary
stage format-check make_ format-check || summary
stage lint make_ lint || summary

for suite in scripts/test-*.sh; do
  name=${suite#scripts/test-}
  stage "${name%.sh}" bash "$suite"
done
summary
