#!/usr/bin/env bash
# Installs every Debian package and npm dependency the build and the tests need.
# Idempotent and quick when everything is already there.
# `install-deps.sh lint` adds the formatters and linters of `make lint` and `make format`.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  libsecret-1-dev libcurl4-openssl-dev nlohmann-json3-dev libfmt-dev
  libbrotli-dev brotli
  libgtest-dev libgmock-dev
  libayatana-appindicator3-dev
  xvfb xauth dbus dbus-x11 gnome-keyring
  chromium
  xdotool xclip lsof
  minisign libsodium-dev openssl
  desktop-file-utils appstream
  locales
)
# clang-format stays on one release: another release formats differently. clang-tidy 22 leaves
# the declarations of system headers unvisited, which halves the cost of linting every file.
[[ ${1:-} == lint ]] && packages+=(clang-format-16 clang-tidy-22 shellcheck)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

if ! command -v node >/dev/null || [[ $(node -p 'process.versions.node.split(".")[0]') -lt 20 ]]; then
  echo "node 20 or newer is needed (found: $(node --version 2>/dev/null || echo none))" >&2
  exit 1
fi
