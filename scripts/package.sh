#!/usr/bin/env bash
# Builds the Debian package $BUILD/package/oskra_<version>_<arch>.deb from the installation that
# scripts/stage.sh lays out, placed under /usr, with the node runtime the service runs on, the
# desktop entry, the icons at the desktop's sizes, the AppStream metadata and a manual page.
# Its dependencies are read from the binaries it carries (dpkg-shlibdeps), plus the libraries the
# program loads at run time. Needs the native program and the service built (make native server).
#
# With OSKRA_SIGNING_KEY naming a minisign secret key (kept outside the repository), it also
# builds the updater's package oskra_<version>_linux-<machine>.tar.gz of the same installation,
# its signature, and the feed's entry for this platform (docs/updates.md). OSKRA_UPDATE_BASE_URL
# is where the archive will be published (default https://oskra.mq.studio/updater).
# OSKRA_PACKAGE_COMPRESSION picks dpkg-deb's compressor: xz (the default, smallest) or zstd, which
# the tests use because it is many times faster.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
mkdir -p "$build"
out="$(cd "$build" && pwd)/package"
packaging=apps/desktop/packaging
icons=apps/desktop/native/icons

version=$(head -n 1 VERSION)
[[ -n $version ]] || { echo "package: no version found" >&2; exit 1; }
arch=$(dpkg --print-architecture)
machine=$(uname -m)
# Dates in the package follow the source, not the moment of building.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}"
day=$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)

root="$out/root"
rm -rf "$out"
mkdir -p "$root"

# The lite model ships in the package when the model host can be reached: fetched and checked
# into the build folder (a later run finds it there and only checks it again). Where it cannot be
# fetched the package is built without it, and runs at Standard (README, Detection models).
lite_dir="$build/lite-model"
if node packages/server/scripts/package-lite-model.mjs "$lite_dir" >"$build/lite-model.log" 2>"$build/lite-model.err"; then
  lite="$lite_dir/Xenova/bert-base-multilingual-cased-ner-hrl"
  echo "package: lite model included (commit $(node -p 'JSON.parse(require("fs").readFileSync(process.argv[1])).commit' "$lite/oskra-manifest.json"))" >&2
else
  lite=
  echo "package: the lite model could not be fetched ($(tail -n 1 "$build/lite-model.log")): building the package without it, so it detects at Standard (pattern rules) until its user downloads the full model" >&2
fi
OSKRA_STAGE_LITE="$lite" STAGE_DIR="$root/usr" BUILD="$build" bash scripts/stage.sh >/dev/null
res="$root/usr/lib/oskra/resources"

# The program without its debugging sections, and the runtime the service and oskra-mcp run on.
strip --strip-unneeded -o "$root/usr/bin/oskra" "$build/native/oskra"
install -m 0755 "$(readlink -f "$(command -v node)")" "$res/sidecar/node"
strip --strip-unneeded "$res/sidecar/node" 2>/dev/null || true
# The modules as the service loads them: what compiling native modules left behind, tests,
# examples and dotfiles go; native modules lose their symbols; nothing in there is executed as a
# program of its own.
modules="$res/sidecar/node_modules"
rm -rf "$modules/better-sqlite3/deps" "$modules/better-sqlite3/src" "$modules/better-sqlite3/build/Release/test_extension.node"
find "$modules" -type d -path '*/build/*' \( -name node_gyp_bins -o -name obj.target -o -name obj -o -name .deps \) \
  -prune -exec rm -rf {} +
find "$modules" -path '*/build/*' -type f \( -name '*.mk' -o -name Makefile -o -name '*.gypi' -o -name '*.intermediate' \) -delete
for pkg in "$modules"/[!@]* "$modules"/@*/*; do
  rm -rf "$pkg"/{test,tests,example,examples,demo}
done
find "$modules" -type f -name '.*' -delete
find "$modules" -type l ! -exec test -e {} \; -delete
find "$modules" -type f -exec chmod a-x {} +
find "$modules" -type f \( -name '*.node' -o -name '*.so' -o -name '*.so.*' \) -exec strip --strip-unneeded {} \;

share="$root/usr/share"
install -Dm 0644 "$packaging/studio.mq.oskra.desktop" "$share/applications/studio.mq.oskra.desktop"
install -Dm 0644 "$packaging/lintian-overrides" "$share/lintian/overrides/oskra"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$day/" "$packaging/studio.mq.oskra.metainfo.xml.in" \
  | install -Dm 0644 /dev/stdin "$share/metainfo/studio.mq.oskra.metainfo.xml"
for png in "$icons"/hicolor/*.png; do
  size=$(basename "$png" .png)
  install -Dm 0644 "$png" "$share/icons/hicolor/$size/apps/studio.mq.oskra.png"
done
install -Dm 0644 "$icons/icon.svg" "$share/icons/hicolor/scalable/apps/studio.mq.oskra.svg"
mkdir -p "$share/man/man1" "$share/doc/oskra"
sed "s/@VERSION@/$version/" "$packaging/oskra.1" | gzip -9n >"$share/man/man1/oskra.1.gz"
licenses=$(cd "$modules" && for f in */package.json @*/*/package.json; do
  [[ -f $f ]] && node -e 'const p = require(process.argv[1]); console.log(` ${p.name} ${p.version}: ${p.license ?? "see its folder"}`)' "$PWD/$f"
done | sort)
{ sed -e "s/@YEAR@/$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)/" -e '/@MODULE_LICENSES@/,$d' "$packaging/copyright"; echo " Each module carries its own licence file in its folder:"; echo "$licenses"; } \
  >"$share/doc/oskra/copyright"
printf 'oskra (%s) stable; urgency=medium\n\n  * Release %s.\n\n -- mq.studio <oskra@mq.studio>  %s\n' \
  "$version" "$version" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")" | gzip -9n >"$share/doc/oskra/changelog.gz"

# Dependencies: what the carried binaries link, and what the program opens itself at run time
# (the tray library, X input for window dragging).
elves=()
while IFS= read -r -d '' f; do
  [[ $(head -c 4 "$f" | od -An -c | tr -d ' ') == 177ELF ]] && elves+=("$f")
done < <(find "$root/usr" -type f \( -perm -u+x -o -name '*.so*' -o -name '*.node' \) -print0)
mkdir -p "$root/DEBIAN" "$out/shlibs/debian"
touch "$out/shlibs/debian/control"
# Modules link to libraries beside them ($ORIGIN), which the DEBIAN folder lets it resolve; the
# node modules' own calls into the runtime are found in no library, rightly.
shlibs=$(cd "$out/shlibs" && dpkg-shlibdeps -O --ignore-missing-info "${elves[@]}" 2>"$out/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p')
[[ -n $shlibs ]] || { echo "package: dpkg-shlibdeps failed:" >&2; grep -v warning "$out/shlibdeps.log" >&2; exit 1; }
depends="$shlibs, libayatana-appindicator3-1 | libappindicator3-1, libx11-6, libxi6"
installed=$(du -sk --apparent-size "$root" | cut -f1)

sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$installed/" -e "s/@DEPENDS@/$depends/" \
  "$packaging/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod -R u=rwX,go=rX "$root"

deb="$out/oskra_${version}_${arch}.deb"
dpkg-deb --root-owner-group "-Z${OSKRA_PACKAGE_COMPRESSION:-xz}" --threads-max="$(nproc)" --build "$root" "$deb" >/dev/null
echo "package: $deb ($(du -h "$deb" | cut -f1), installed $((installed / 1024)) MiB)"

if [[ -n ${OSKRA_SIGNING_KEY:-} ]]; then
  name="oskra_${version}_linux-${machine}.tar.gz"
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    -C "$root/usr" -czf "$out/$name" bin lib
  minisign -S -s "$OSKRA_SIGNING_KEY" -m "$out/$name" -x "$out/$name.minisig" \
    -t "timestamp:$SOURCE_DATE_EPOCH	file:$name	version:$version"
  base="${OSKRA_UPDATE_BASE_URL:-https://oskra.mq.studio/updater}"
  node -e '
    const fs = require("fs");
    const [archive, url, platform] = process.argv.slice(1);
    const entry = { url, signature: fs.readFileSync(`${archive}.minisig`, "utf8"), length: fs.statSync(archive).size };
    fs.writeFileSync(`${archive}.feed.json`, JSON.stringify({ [platform]: entry }, null, 2) + "\n");
  ' "$out/$name" "$base/$name" "linux-$machine"
  echo "update: $out/$name, signed; feed entry in $out/$name.feed.json"
fi
