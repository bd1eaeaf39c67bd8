#!/usr/bin/env bash
# Lays out an installation under build/stage (or $STAGE_DIR) as a package would install it:
#   bin/oskra                          the program
#   lib/oskra/resources/sidecar/       the masking service, its fetch scripts, its production
#                                      node_modules and the MCP server command oskra-mcp
#   lib/oskra/resources/plugin/        the AI-tool plugin
# The program finds its resource folder as <executable dir>/../lib/oskra/resources, so a staged
# build runs with the bundled service, MCP server and plugin. Needs the native program and the
# service bundle built first (make native server).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
stage="${STAGE_DIR:-$build/stage}"
server=packages/server

for need in "$build/native/oskra" "$server/dist/server.js"; do
  [[ -f "$need" ]] || { echo "stage: $need is missing; run make native server first" >&2; exit 1; }
done

rm -rf "$stage"
res="$stage/lib/oskra/resources"
mkdir -p "$stage/bin" "$res/sidecar/dist"

install -m 0755 "$build/native/oskra" "$stage/bin/oskra"

# The service bundle is an ES module, as is oskra-mcp: the package file beside them says so.
cp "$server/package.json" "$res/sidecar/"
# The service and its document worker thread, which it starts from the file beside it.
cp "$server"/dist/*.js "$res/sidecar/dist/"
cp "$server"/dist/*.js.map "$res/sidecar/dist/" 2>/dev/null || true
# The word lists of the name rules, read beside the bundle.
cp "$server"/dist/*.bin "$res/sidecar/dist/"
[[ -d "$server/scripts" ]] && cp -RL "$server/scripts" "$res/sidecar/scripts"

# Only what the service needs at run time: its production dependencies (native add-ons stay
# outside the bundle). Copied from the build tree and pruned, so no network is needed here.
if node -e 'process.exit(Object.keys(require(process.argv[1]).dependencies ?? {}).length ? 0 : 1)' "$PWD/$server/package.json"; then
  cp "$server/package-lock.json" "$res/sidecar/"
  cp -R "$server/node_modules" "$res/sidecar/node_modules"
  # No install scripts: what they build is already in the copy, and the model runtime's script
  # would download its binaries again from outside.
  (cd "$res/sidecar" && npm prune --omit=dev --ignore-scripts --no-audit --no-fund --loglevel=error)
  # The model runtime ships binaries for every system; only this one's are needed.
  arch="$(node -p process.arch)"
  for bin in "$res"/sidecar/node_modules/onnxruntime-node/bin/napi-v*/*/*; do
    [[ "$bin" == */linux/"$arch" ]] || rm -rf "$bin"
  done
fi

# The lite model, when it has been fetched (packages/server/scripts/package-lite-model.mjs): from
# the source tree, or from $OSKRA_STAGE_LITE (scripts/package.sh; empty: none). A download's
# unfinished parts stay behind.
lite=${OSKRA_STAGE_LITE-apps/extension/public/models/Xenova/bert-base-multilingual-cased-ner-hrl}
if [[ -n "$lite" && -d "$lite" ]]; then
  mkdir -p "$res/sidecar/models/Xenova"
  cp -RL "$lite" "$res/sidecar/models/Xenova/bert-base-multilingual-cased-ner-hrl"
  find "$res/sidecar/models" -name '*.part' -delete
fi

# The MCP server is staged as one file: its launcher with the modules it imports bundled in, by
# the service's own bundler. AI tools start `oskra-mcp`, which runs it on the node runtime shipped
# beside it (a package carries one), else on the one on the PATH.
"$server/node_modules/.bin/esbuild" packages/mcp/oskra-mcp --bundle --platform=node --target=node20 \
  --format=esm --log-level=warning --outfile="$res/sidecar/oskra-mcp.mjs"
cat >"$res/sidecar/oskra-mcp" <<'LAUNCHER'
#!/bin/sh
here=$(dirname "$(readlink -f "$0")")
node="$here/node"
[ -x "$node" ] || node=node
exec "$node" "$here/oskra-mcp.mjs" "$@"
LAUNCHER
chmod 0755 "$res/sidecar/oskra-mcp"

# Links are resolved: the program installs the plugin from regular files only.
cp -RL packages/plugin "$res/plugin"

echo "staged into $stage"
