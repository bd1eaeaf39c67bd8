#!/usr/bin/env bash
# The real program with the real masking service, under a display (run through with-display.sh):
# it starts the service with its environment, the main page's status poll sees it ready, the
# service masks and restores for a paired agent, a second launch only brings the window forward,
# a SIGTERM'd service comes back on the same port,
# and the tray's quit (chosen through the standard input of the tests' build of the program,
# oskra_testing) leaves no process behind.
#   program-service.sh <oskra_testing binary>             the test
#   program-service.sh <oskra_testing binary> bench [N]   start-to-ready and SIGTERM-to-ready figures
set -uo pipefail
bin=$1
mode=${2:-test}
runs=${3:-5}
data=$OSKRA_DATA_DIR
log=$data/oskra-desktop.log
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out=$scratch/output
app=

fail() {
  echo "FAIL: $*"
  [[ -f "$log" ]] && { echo "--- log (tail):"; tail -n 30 "$log"; }
  echo "--- stderr (tail):"; tail -n 30 "$out"
  [[ -n "$app" ]] && kill -9 "$app" 2>/dev/null
  exit 1
}
now_ns() { date +%s%N; }
# grep -c prints its 0 itself, and fails, when nothing matches.
count() { if [[ -f "$log" ]]; then grep -c -- "$1" "$log" || true; else echo 0; fi; }
# Waits until the log holds at least $2 lines matching $1 (about 5 ms resolution).
wait_lines() {
  local pattern=$1 want=$2 limit=${3:-60}
  local end=$(( $(date +%s) + limit ))
  while (( $(date +%s) < end )); do
    (( $(count "$pattern") >= want )) && return 0
    [[ -n "$app" ]] && ! kill -0 "$app" 2>/dev/null && fail "the program ended early"
    sleep 0.005
  done
  return 1
}
# The node child of the program, from /proc (no procps needed).
service_pid() {
  local stat pid comm ppid rest
  for stat in /proc/[0-9]*/stat; do
    read -r pid comm _ ppid rest < "$stat" 2>/dev/null || continue
    [[ $ppid == "$app" && $comm == "(oskra-service)" ]] && { echo "$pid"; return; }
  done
}
# Running and not a zombie waiting for a reaper.
alive() { [[ -r /proc/$1/stat ]] && ! grep -q ') Z ' "/proc/$1/stat" 2>/dev/null; }
free_port() { node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'; }

# Masks and restores through the service with the agent token from the pairing file.
round_trip() {
  node --input-type=module - "$HOME/.oskra/mcp.json" <<'JS'
import { readFileSync } from "node:fs";
const pairing = JSON.parse(readFileSync(process.argv[2], "utf8"));
const call = async (path, body) => {
  const r = await fetch(`http://127.0.0.1:${pairing.port}${path}`, {
    method: "POST",
    headers: { authorization: `Bearer ${pairing.token}`, "content-type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!r.ok) throw new Error(`${path}: ${r.status} ${await r.text()}`);
  return r.json();
};
const text = "Mail ana.perez@example.com, NIF 12345678Z.";
const masked = await call("/mask", { text });
if (masked.text.includes("ana.perez@example.com") || !masked.text.includes("\u27e6")) throw new Error("not masked");
const restored = await call("/unmask", { text: masked.text, mappingId: masked.mappingId });
if (restored.text !== text) throw new Error("not restored");
JS
}

start_program() {
  port=$(free_port)
  mkdir -p "$data"
  # The agent restores text only in the "full" unmask mode; "local" keeps restoring to the app.
  printf '{"agentSurface":true,"agentUnmaskMode":"full"}' > "$data/oskra-settings.json"
  t_start=$(now_ns)
  rm -f "$scratch/menu" && mkfifo "$scratch/menu"
  OSKRA_PORT=$port "$bin" <"$scratch/menu" >"$out" 2>&1 &
  app=$!
  exec 3>"$scratch/menu"
}

quit_program() {
  echo quit >&3
  exec 3>&-
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "still running 10 s after quit"
  wait "$app"
  local status=$?
  app=
  return $status
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

if [[ $mode == bench ]]; then
  ready_ms=() back_ms=()
  for _ in $(seq "$runs"); do
    rm -f "$log"
    start_program
    wait_lines "sidecar ready on 127.0.0.1:$port" 1 || fail "the service did not become ready"
    ready_ms+=($(( ($(now_ns) - t_start) / 1000000 )))
    svc=$(service_pid)
    t_term=$(now_ns)
    kill -TERM "$svc"
    wait_lines "sidecar ready on 127.0.0.1:$port" 2 || fail "the service did not come back"
    back_ms+=($(( ($(now_ns) - t_term) / 1000000 )))
    quit_program || fail "exit status $?"
  done
  echo "program start to service ready (median of $runs): $(printf '%s\n' "${ready_ms[@]}" | median) ms  [${ready_ms[*]}]"
  echo "SIGTERM'd service to ready again (median of $runs): $(printf '%s\n' "${back_ms[@]}" | median) ms  [${back_ms[*]}]"
  exit 0
fi

start_program
wait_lines "sidecar ready on 127.0.0.1:$port" 1 || fail "the service did not become ready"
grep -q "spawning sidecar (tier=[a-z]*, port=$port)" "$log" || fail "no spawning line for port $port"
wait_lines 'status: ready=true' 1 || fail "the main page's status poll never saw the service ready"
[[ -f "$HOME/.oskra/mcp.json" ]] || fail "no pairing file"
round_trip || fail "mask and restore through the service"

# A second launch while it runs: it ends at once with status 0, starts no service of its own,
# leaves the pairing file as it was, and brings the parked main window forward.
main_shown() { xdotool search --onlyvisible --name '^Oskra$' >/dev/null 2>&1; }
main_parked() { ! main_shown; }
wait_until() { local n=$1; shift; for _ in $(seq "$n"); do "$@" && return 0; sleep 0.05; done; return 1; }
wait_until 600 main_shown || fail "the main window never showed"
echo hide >&3
wait_until 200 main_parked || fail "the window did not park"
cp "$HOME/.oskra/mcp.json" "$scratch/pairing"
spawned=$(count 'spawning sidecar')
OSKRA_PORT=$(free_port) "$bin" >"$scratch/second" 2>&1 &
again=$!
second_ended() { ! alive "$again"; }
wait_until 400 second_ended || { kill -9 "$again"; fail "a second launch kept running"; }
wait "$again" || fail "the second launch ended with status $?"
grep -q 'already running' "$scratch/second" || fail "the second launch did not say why it ended: $(cat "$scratch/second")"
wait_until 200 main_shown || fail "the second launch did not bring the window forward"
cmp -s "$HOME/.oskra/mcp.json" "$scratch/pairing" || fail "the second launch rewrote the pairing file"
(( $(count 'spawning sidecar') == spawned )) || fail "the second launch started a service"
round_trip || fail "mask and restore after the second launch"

first=$(service_pid)
[[ -n "$first" ]] || fail "no service process under the program"
kill -TERM "$first"
wait_lines "sidecar exited; restarting in 1s" 1 10 || fail "no restart line"
wait_lines "sidecar ready on 127.0.0.1:$port" 2 || fail "the service did not come back"
second=$(service_pid)
[[ -n "$second" && "$second" != "$first" ]] || fail "the service was not restarted"
round_trip || fail "mask and restore after the restart"
grep -q 'ana.perez' "$log" && fail "text reached the log"

quit_program || fail "exit status $?"
alive "$second" && fail "the service outlived the program"
echo "ok: service ready, masked and restored, one instance, restarted on the same port, nothing left after quit"
echo "1 passed, 0 failed"
