#!/usr/bin/env bash
# End to end in the real application: a home folder holding AI-assistant sessions with planted
# credentials and personal data; from the Audit tab, start a scan of the histories and check
# that the run the service saved holds exactly what was planted, and that no planted value
# reached the audit database. Keeps a screenshot of the findings.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
db=$data/audit.db
server=$root/packages/server

fail() { shot e2e-audit-failure.png; echo "e2e audit: $*" >&2; [[ -f "$log" ]] && tail -n 20 "$log" >&2; exit 1; }

planted=$(node "$server/test/fixtures/audit-home.js" "$HOME")
want_secrets=$(node -e 'console.log(JSON.parse(process.argv[1]).secrets["ai-assistants"])' "$planted")
declare -A at
while IFS='=' read -r k v; do at[$k]=$v; done < <(node "$root/apps/desktop/tests/e2e/audit-positions.mjs" 1180x780)

start_app
wait_for 90 grep -q 'sidecar ready on' "$log" || fail "the masking service did not become ready"
onboard
sleep 1

click "${at[auditTab]}"
click "${at[newScan]}"
sleep 1
click "${at[startScan]}"

runs() { node -e '
  const Database = require(process.argv[1] + "/node_modules/better-sqlite3");
  const db = new Database(process.argv[2], { readonly: true, fileMustExist: true });
  const r = db.prepare("SELECT secret_total s, pii_total p, modules m FROM runs ORDER BY id DESC LIMIT 1").get();
  if (!r) process.exit(1);
  console.log(`${r.s} ${r.p} ${r.m}`);' "$server" "$db" 2>/dev/null; }
wait_for 120 runs >/dev/null || fail "no audit run was saved"
read -r secrets personal modules < <(runs)
[[ $modules == '["ai-assistants"]' ]] || fail "the run scanned $modules"
[[ $secrets == "$want_secrets" ]] || fail "the run holds $secrets credentials, $want_secrets were planted"
[[ $personal == 4 ]] || fail "the run holds $personal personal-data items, 4 were planted"
sleep 2
shot e2e-audit-findings.png
node -e '
  const fs = require("node:fs");
  const bytes = ["audit.db", "audit.db-wal"].map((f) => process.argv[1] + "/" + f).filter(fs.existsSync).map((f) => fs.readFileSync(f, "latin1")).join("");
  const home = process.argv[2];
  const session = fs.readFileSync(home + "/.claude/projects/-home-user-app/5f0c.jsonl", "utf8");
  for (const m of session.matchAll(/ghp_[A-Za-z0-9]{36}|sk-proj-[A-Za-z0-9]{48}/g)) if (bytes.includes(m[0])) { console.error("a planted value is in the database"); process.exit(1); }' "$data" "$HOME" || fail "a planted value reached the database"
echo "e2e audit: $secrets credentials and $personal personal-data items found in the AI-assistant histories"
