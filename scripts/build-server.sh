#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/npm-ci.sh packages/server
cd packages/server
npm run build
