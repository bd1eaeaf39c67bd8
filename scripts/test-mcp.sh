#!/usr/bin/env bash
# The MCP server's tests: its protocol over stdio against a stand-in service, and against the real
# masking service when packages/server has been built.
set -euo pipefail
cd "$(dirname "$0")/../packages/mcp"
if [[ -f package-lock.json ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
npm test
