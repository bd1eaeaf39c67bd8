#!/usr/bin/env bash
# Runs a command under a virtual display and a private session bus with an unlocked secret
# store, in a throw-away HOME and data directory, so no test touches the user's own.
set -euo pipefail
if [[ -z "${OSKRA_IN_DISPLAY:-}" ]]; then
  export OSKRA_IN_DISPLAY=1
  # Made before the bus starts: services it activates take their HOME from it and must write
  # there, not to the user's own.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  export OSKRA_SCRATCH=$scratch HOME="$scratch/home" OSKRA_DATA_DIR="$scratch/data" XDG_RUNTIME_DIR="$scratch/run"
  unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
  # GTK keeps settings (the file chooser's among them) in memory rather than in dconf: a dconf
  # service started for a test outlives the test's bus with the test's output still open, and
  # ctest then waits on that output until the test times out.
  export GSETTINGS_BACKEND=memory
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  # -a searches upwards for a free display; a random start keeps tests that ctest runs side by
  # side from racing for the same number.
  status=0
  xvfb-run -a -n $((100 + RANDOM % 3000)) -s "-screen 0 1600x1000x24" dbus-run-session -- bash "$0" "$@" || status=$?
  exit $status
fi
keyring_pid=
trap '[[ -n "$keyring_pid" ]] && kill "$keyring_pid" 2>/dev/null || true' EXIT
# Software rendering: the virtual display has no GPU.
export WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1
printf x | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring_pid=$!
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done
"$@"
