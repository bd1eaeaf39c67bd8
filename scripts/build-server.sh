#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/../packages/server"
npm ci --no-audit --no-fund --loglevel=error
npm run build
