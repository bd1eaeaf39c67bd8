#!/usr/bin/env bash
# Stages an installation into a temporary folder and checks that it is one: the program, the
# service, an executable MCP server that answers, and a plugin that the program counts as its own;
# then runs the staged program with the agent surface on and masks through its MCP server.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
STAGE_DIR="$tmp/stage" bash scripts/stage.sh >/dev/null
res="$tmp/stage/lib/oskra/resources"
passes=0
fails=0
check() { if "$@"; then passes=$((passes + 1)); else echo "FAIL: $*"; fails=$((fails + 1)); fi; }

check test -x "$tmp/stage/bin/oskra"
check test -f "$res/sidecar/dist/server.js"
check test -f "$res/sidecar/node_modules/better-sqlite3/build/Release/better_sqlite3.node"
# Document readers load these at run time, from the staged folder.
for module in pdfjs-dist/legacy/build/pdf.mjs tesseract.js/src/index.js @napi-rs/canvas/index.js @cwasm/webp/webp.wasm; do
  check test -f "$res/sidecar/node_modules/$module"
done
check test -x "$res/sidecar/oskra-mcp"
check test -f "$res/plugin/.claude-plugin/plugin.json"
check test -f "$res/plugin/SKILL.md"
name="$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")).name)' "$res/plugin/.claude-plugin/plugin.json")"
check test "$name" = oskra

# The staged MCP server starts from its own folder and answers a ping.
reply="$(cd "$tmp" && printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"ping"}' | HOME="$tmp" "$res/sidecar/oskra-mcp")"
check test "$reply" = '{"jsonrpc":"2.0","id":1,"result":{}}'

# The staged service starts from the staged folder and announces itself: on the pattern rules,
# and with made models on the full tier (its model runtime and worker were staged with it).
node packages/server/test/models/make.js "$tmp/made"
announce() {
  (cd "$tmp" && node -e '
  const { spawn } = require("node:child_process");
  const port = String(20000 + Math.floor(Math.random() * 40000));
  const child = spawn(process.execPath, [process.argv[1]], {
    env: { PATH: process.env.PATH, OSKRA_PORT: port, OSKRA_TOKEN: "t", OSKRA_AGENT_TOKEN: "a", ...JSON.parse(process.argv[2]) },
    stdio: ["ignore", "pipe", "ignore"],
  });
  let out = "";
  const done = (line) => { console.log(line); child.kill(); };
  const timer = setTimeout(() => done("timeout"), 20000);
  child.stdout.on("data", async (c) => {
    out += c;
    if (!out.includes("\n")) return;
    clearTimeout(timer);
    const health = await fetch(`http://127.0.0.1:${port}/health`).then((r) => r.json(), () => ({}));
    done(`${out.split("=")[0]} ${health.tier}`);
  });
  child.on("exit", () => { clearTimeout(timer); });
' "$res/sidecar/dist/server.js" "$1")
}
check test "$(announce '{}')" = "OSKRA_TOKEN regex"
check test "$(announce "{\"OSKRA_TIER\":\"full\",\"OSKRA_MODEL_DIR\":\"$tmp/made/models/onnx-community/gliner_multi_pii-v1\"}")" = "OSKRA_TOKEN full"

# The staged program pairs the agent surface and its MCP server reaches the service it runs.
check bash apps/desktop/native/tests/shell/with-display.sh bash "$PWD/scripts/staged-agent-check.sh" "$tmp/stage"

if ((fails)); then
  echo "$passes passed, $fails failed"
  exit 1
fi
echo "$passes passed, 0 failed"
