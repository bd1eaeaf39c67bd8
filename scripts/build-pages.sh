#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/npm-ci.sh apps/desktop
cd apps/desktop
npm run build
