#!/usr/bin/env bash
# The MCP server's tests: its protocol over stdio against a stand-in service, and against the real
# masking service when packages/server has been built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/npm-ci.sh packages/mcp
cd packages/mcp
npm test
