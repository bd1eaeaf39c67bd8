#!/usr/bin/env bash
# The masking service's tests run against the built bundle too, so build it first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/npm-ci.sh packages/server
cd packages/server
npm run build
npm test
