#!/usr/bin/env bash
# Installs the npm packages of one folder exactly as its committed lockfile says (npm ci), unless
# they are installed from that lockfile already: npm writes node_modules/.package-lock.json at the
# end of every install, so a lockfile newer than that copy means the tree is out of date.
# Every script installs npm packages through this, never with npm install.
# Usage: npm-ci.sh <folder with package-lock.json>
set -euo pipefail
dir=$1
[[ -f "$dir/package-lock.json" ]] || exit 0  # no dependencies, nothing to install
# A native add-on (better-sqlite3) is compiled from source when no prebuilt binary can be fetched;
# node-gyp then takes the headers installed with node instead of downloading them. Installing
# again recompiles it (minutes), hence the check below.
if [[ -z "${npm_config_nodedir:-}" && -d /usr/include/node ]]; then export npm_config_nodedir=/usr; fi
installed="$dir/node_modules/.package-lock.json"
if [[ ! -f "$installed" || "$dir/package-lock.json" -nt "$installed" ]]; then
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
