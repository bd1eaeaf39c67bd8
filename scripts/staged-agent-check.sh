#!/usr/bin/env bash
# Runs a staged installation as a user would (under a virtual display, with a throw-away home and
# data folder) with the agent surface switched on, and drives its MCP server against the service
# the program supervises. Called by test-stage.sh through tests/shell/with-display.sh.
# Usage: staged-agent-check.sh <stage dir>
set -uo pipefail
stage=$1
res="$stage/lib/oskra/resources"
mcp_driver="$(cd "$(dirname "$0")/.." && pwd)/packages/mcp/test/drive-installed.mjs"
mkdir -p "$OSKRA_DATA_DIR"
printf '%s' '{"agentSurface":true,"agentUnmaskMode":"full"}' >"$OSKRA_DATA_DIR/oskra-settings.json"
scratch=$(mktemp -d)
out=$scratch/stderr
OSKRA_PORT=$((20000 + RANDOM % 40000)) "$stage/bin/oskra" 2>"$out" &
pid=$!
fail() { echo "FAIL: $*"; echo "--- stderr:"; cat "$out"; kill -9 "$pid" 2>/dev/null; rm -rf "$scratch"; exit 1; }

pairing="$HOME/.oskra/mcp.json"
for _ in $(seq 600); do
  grep -q 'agent surface paired at' "$out" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before pairing"
  sleep 0.1
done
grep -qF "[oskra-desktop] agent surface paired at $pairing" "$out" || fail "no pairing line"
[[ "$(stat -c %a "$pairing")" == 600 ]] || fail "the pairing file is not owner-only"
echo "ok: paired at start, owner-only"

node "$mcp_driver" "$res/sidecar/oskra-mcp" || fail "the MCP server could not use the service"

# The shipped program takes no orders on its input; it is ended as a session's end ends it.
kill "$pid"
wait "$pid" 2>/dev/null
rm -rf "$scratch"
