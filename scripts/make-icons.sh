#!/usr/bin/env bash
# Renders the application icon from its drawing, apps/desktop/native/icons/icon.svg, into every
# file made from it: the window and package icons (32x32.png, 128x128.png, 128x128@2x.png), the
# sizes desktops ask for (hicolor/), icon.icns and icon.ico. Run it after changing the drawing and
# commit what it writes; building and packaging only read those files.
# Needs rsvg-convert (librsvg2-bin), png2icns (icnsutils) and icotool (icoutils).
set -euo pipefail
cd "$(dirname "$0")/../apps/desktop/native/icons"
for tool in rsvg-convert png2icns icotool; do
  command -v "$tool" >/dev/null || { echo "make-icons: $tool is missing (apt-get install librsvg2-bin icnsutils icoutils)" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
render() { rsvg-convert -w "$1" -h "$1" icon.svg -o "$2"; }

mkdir -p hicolor
for n in 16 22 24 32 48 64 128 256 512; do render "$n" "hicolor/${n}x${n}.png"; done
cp hicolor/32x32.png 32x32.png
cp hicolor/128x128.png 128x128.png
cp hicolor/256x256.png 128x128@2x.png
png2icns icon.icns hicolor/16x16.png hicolor/32x32.png hicolor/48x48.png hicolor/128x128.png hicolor/256x256.png \
  hicolor/512x512.png >/dev/null
# The largest as PNG inside the icon file, as icon files of that size usually keep it.
icotool -c -o icon.ico hicolor/16x16.png hicolor/24x24.png hicolor/32x32.png hicolor/48x48.png hicolor/64x64.png \
  -r hicolor/256x256.png
echo "icons written to $PWD"
