#!/usr/bin/env bash
# The real program finds an update on a loopback HTTPS server, asks, and once "Update" is pressed
# downloads, verifies and installs it and relaunches into it. Run under tests/shell/with-display.sh.
# Usage: program-update.sh <program built with tests/updater/program_main.cpp> [--bench]
# With --bench the update is a copy of the program itself, and the figures run until its main
# page has loaded; otherwise it is a small stand-in that notes that it ran.
set -uo pipefail
bin=$1
bench=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=
app=
# The relaunched program is no child of this script: it is found by its program file.
stop_new_version() {
  local exe
  for proc in /proc/[0-9]*; do
    exe=$(readlink "$proc/exe" 2>/dev/null) || continue
    [[ $exe == "$OSKRA_DATA_DIR/app/versions/0.15.0/bin/oskra" ]] && kill "${proc#/proc/}" 2>/dev/null
  done
}
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null
  [[ -n $server ]] && kill "$server" 2>/dev/null
  stop_new_version
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f $work/out ]] && tail -n 30 "$work/out"; exit 1; }
now_ms() { date +%s%3N; }
wait_for() { # tenths of a second, command...
  local limit=$1; shift
  for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
  return 1
}

bash "$here/make-fixtures.sh" "$work" || fail "fixtures"
if [[ $bench == --bench ]]; then
  mkdir -p "$work/bench/bin" && cp "$bin" "$work/bench/bin/oskra"
  tar -czf "$work/www/oskra-0.15.0.tar.gz" -C "$work/bench" bin
  minisign -S -s "$work/key.sec" -m "$work/www/oskra-0.15.0.tar.gz" -x "$work/good.minisig" -t "version:0.15.0" >/dev/null
fi

node "$here/https-server.mjs" "$work/www" "$work/server.pem" "$work/server.key" >"$work/port" &
server=$!
wait_for 100 grep -q PORT= "$work/port" || fail "the update server did not start"
port=$(sed -n 's/^PORT=//p' "$work/port")
node -e '
  const fs = require("fs");
  const [dir, port] = process.argv.slice(1);
  const pkg = `${dir}/www/oskra-0.15.0.tar.gz`;
  fs.writeFileSync(`${dir}/www/latest.json`, JSON.stringify({
    version: "0.15.0", notes: "Faster masking.",
    platforms: { "linux-x86_64": { url: `https://127.0.0.1:${port}/oskra-0.15.0.tar.gz`,
      signature: fs.readFileSync(`${dir}/good.minisig`, "utf8"), length: fs.statSync(pkg).size } },
  }));' "$work" "$port"

export OSKRA_TEST_UPDATE_FEED=https://127.0.0.1:$port/latest.json OSKRA_TEST_UPDATE_CA=$work/ca.pem
export OSKRA_TEST_UPDATE_PUBKEY=$work/key.pub OSKRA_UPDATE_MARK=$work/mark
started=$(now_ms)
"$bin" >"$work/out" 2>&1 &
app=$!

# The launch check finds the update and asks.
question=
find_question() { question=$(xdotool search --name '^Update available$' 2>/dev/null | head -n 1); [[ -n $question ]]; }
wait_for 900 find_question || fail "no question about the update"
asked=$(now_ms)
grep -q 'update check: 0.15.0 available (installed 0.14.0)' "$work/out" || fail "the check was not logged"
xdotool windowfocus --sync "$question" key Return
accepted=$(now_ms)

if [[ $bench == --bench ]]; then
  running() { [[ $(grep -c 'main page loaded at' "$work/out") -ge 2 ]]; }
else
  running() { [[ -s $work/mark ]]; }
fi
wait_for 900 running || fail "the new version did not start"
done_at=$(now_ms)
wait "$app"
status=$?
app=
[[ $status == 0 ]] || fail "the old process ended with status $status"
grep -q 'update 0.15.0 installed' "$work/out" || fail "the install was not logged"
[[ $(readlink "$OSKRA_DATA_DIR/app/current") == versions/0.15.0 ]] || fail "current does not name 0.15.0"
[[ ! -e $OSKRA_DATA_DIR/app/.download-0.15.0.tar.gz ]] || fail "the download was left behind"
if [[ $bench != --bench ]]; then
  [[ $(cat "$work/mark") == "0.15.0 " ]] || fail "the new version ran as: $(cat "$work/mark")"
fi

echo "ok: updated to 0.15.0 and relaunched into it"
echo "update: start to question $((asked - started)) ms; \"Update\" pressed to the new version running $((done_at - accepted)) ms ($(stat -c %s "$work/www/oskra-0.15.0.tar.gz") byte package)"
