#!/usr/bin/env bash
# Installs the comparison library into this folder only (never needed by the
# service or its tests), then prints the quality figures.
set -euo pipefail
cd "$(dirname "$0")"
npm ci --no-audit --no-fund --loglevel=error
# The name and address rules read word lists that the service's build makes.
[[ -f ../../src/detect/names/lexicon.bin ]] || (cd ../.. && node scripts/make-lexicon.mjs)
node run.mjs "$@"
