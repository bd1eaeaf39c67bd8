#!/usr/bin/env bash
# Runs the secret-store tests twice against one fresh, unlocked keyring on a private session bus:
# the second process must read back what the first one stored.
set -euo pipefail
binary=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export OSKRA_STORE_STATE=$home/first-run.json OSKRA_STORE_MODE=keyring
dbus-run-session -- bash -c '
  set -euo pipefail
  printf x | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
  keyring=$!
  trap "kill $keyring 2>/dev/null; wait $keyring 2>/dev/null || true" EXIT
  for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
  done
  "$0" --gtest_filter="Keyring.*"
  "$0" --gtest_filter="Keyring.*"
' "$binary" 2> >(grep -v "Failed to set fd limit" >&2)
