#!/usr/bin/env bash
# The drift check between the pages, the native command table and the service's configuration
# (tools/drift), and the version check (tools/version), with the tests of the checks themselves
# and of the dead-export check (tools/lint).
# Needs the native build (make native).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/npm-ci.sh .
node --test tools/drift/ tools/version/ tools/lint/
