#!/usr/bin/env bash
# Builds the Debian package and checks it as a user's machine sees it: its contents and fields
# (dpkg-deb), its desktop entry and AppStream metadata (desktop-file-validate and appstreamcli,
# each where installed). Then, as root: installs it with apt, starts the installed program
# by its menu entry's command under a virtual display until its masking service is ready, quits it,
# removes the package and checks that nothing is left behind. Prints the package's figures.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root_dir=$PWD
build="${BUILD:-build}"
passes=0
fails=0
check() { if "$@"; then passes=$((passes + 1)); else echo "FAIL: $*"; fails=$((fails + 1)); fi; }
finish() {
  if ((fails)); then echo "$passes passed, $fails failed"; exit 1; fi
  echo "$passes passed, 0 failed"
  exit 0
}
now_ms() { date +%s%3N; }

started=$(now_ms)
line=$(OSKRA_PACKAGE_COMPRESSION=zstd bash scripts/package.sh) || { echo "FAIL: the package could not be built"; exit 1; }
echo "$line"
built_ms=$(($(now_ms) - started))
deb=$(ls "$build"/package/oskra_*.deb)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Contents: the program, its resource folder, the desktop's files; nothing outside /usr.
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' >"$tmp/contents"
has() { grep -qxF "$1" "$tmp/contents"; }
for path in /usr/bin/oskra \
  /usr/lib/oskra/resources/sidecar/dist/server.js /usr/lib/oskra/resources/sidecar/node \
  /usr/lib/oskra/resources/sidecar/oskra-mcp /usr/lib/oskra/resources/sidecar/oskra-mcp.mjs \
  /usr/lib/oskra/resources/sidecar/scripts/fetch-full-model.mjs /usr/lib/oskra/resources/sidecar/scripts/fetch-pf-model.mjs \
  /usr/lib/oskra/resources/sidecar/scripts/fetch-ocr-models.mjs \
  /usr/lib/oskra/resources/sidecar/node_modules/better-sqlite3/build/Release/better_sqlite3.node \
  /usr/lib/oskra/resources/plugin/.claude-plugin/plugin.json \
  /usr/share/applications/studio.mq.oskra.desktop /usr/share/metainfo/studio.mq.oskra.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/studio.mq.oskra.svg /usr/share/man/man1/oskra.1.gz \
  /usr/share/doc/oskra/copyright; do
  check has "$path"
done
for size in 16 22 24 32 48 64 128 256 512; do check has "/usr/share/icons/hicolor/${size}x${size}/apps/studio.mq.oskra.png"; done
check test "$(grep -cvE '^/usr(/|$)|^/?$' "$tmp/contents")" = 0

# Fields: dependencies found from the binaries, and those the program opens itself.
depends=$(dpkg-deb --field "$deb" Depends)
for dep in libgtk-3-0 libwebkit2gtk-4.1-0 libsodium23 libsecret-1-0 libcurl4 libstdc++6 libayatana-appindicator3-1; do
  check grep -q "$dep" <<<"$depends"
done
check test "$(dpkg-deb --field "$deb" Package)" = oskra

# The installed program reads no test variables: the code that does is not in it.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/oskra >"$tmp/oskra"
check test "$(grep -c OSKRA_TEST_UPDATE "$tmp/oskra")" = 0
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$tmp" ./usr/share/applications ./usr/share/metainfo
command -v desktop-file-validate >/dev/null && check desktop-file-validate "$tmp/usr/share/applications/studio.mq.oskra.desktop"
command -v appstreamcli >/dev/null && check appstreamcli validate --no-net --pedantic "$tmp/usr/share/metainfo/studio.mq.oskra.metainfo.xml" >/dev/null

if [[ $(id -u) != 0 ]]; then
  echo "install, start and removal skipped: they need root (CI runs them)"
  finish
fi
if dpkg-query -W -f='${Status}' oskra 2>/dev/null | grep -q 'install ok installed'; then
  echo "install, start and removal skipped: an oskra package is already installed here"
  finish
fi

# One install at a time on this machine: the package database is shared by every run.
exec 9>/run/lock/oskra-package-test.lock
flock 9

snapshot() {
  # Where a package's files and its triggers' output go, and the machine's settings and state.
  find /usr/bin /usr/lib /usr/share/applications /usr/share/icons /usr/share/metainfo /usr/share/man/man1 \
    /usr/share/doc /usr/share/lintian /etc /opt /var/lib -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/lib/systemd \
    -o -path /var/lib/ucf -o -path /var/lib/dbus \) -prune -o -print 2>/dev/null | sort
}
snapshot >"$tmp/before"
apt=(apt-get -y -qq -o DPkg::Lock::Timeout=600 -o APT::Install-Recommends=false)
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install "$root_dir/$deb" >"$tmp/apt" 2>&1
check test $? = 0 || cat "$tmp/apt"
installed_kib=$(dpkg-query -W -f='${Installed-Size}' oskra 2>/dev/null)
check test "$(command -v oskra)" = /usr/bin/oskra

# Started as the menu starts it, from the desktop entry's command line.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/studio.mq.oskra.desktop)
check bash apps/desktop/native/tests/shell/with-display.sh bash scripts/run-installed.sh "$exec_line" "$tmp/figures"
start_figures=$(cat "$tmp/figures" 2>/dev/null)

DEBIAN_FRONTEND=noninteractive "${apt[@]}" purge oskra >"$tmp/apt" 2>&1
check test $? = 0 || cat "$tmp/apt"
snapshot >"$tmp/after"
# Caches that the desktop's own triggers keep are theirs, whatever a run changes in them.
left=$(diff "$tmp/before" "$tmp/after" | grep '^[<>]' | grep -vE 'icon-theme\.cache$|mimeinfo\.cache$')
check test -z "$left" || echo "$left"
check test ! -e /usr/lib/oskra

echo "package: $(stat -c %s "$deb") bytes, installed ${installed_kib:-?} KiB; built in ${built_ms} ms"
[[ -n $start_figures ]] && echo "installed program: $start_figures"
finish
