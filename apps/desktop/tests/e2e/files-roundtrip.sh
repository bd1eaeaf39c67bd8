#!/usr/bin/env bash
# End to end in the real application: a Word document holding an e-mail address, a phone
# number, an IBAN and a tax id is anonymized from the Files tab, chosen in the file picker, into
# a .masked.md copy that holds tokens and none of the values; that copy is restored in Restore
# files mode into a .unmasked.md that must be the document's text exactly. The document itself
# must be left as it was.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

fail() { shot e2e-files-failure.png; echo "e2e files: $*" >&2; [[ -f "$log" ]] && tail -n 20 "$log" >&2; exit 1; }

docs=$HOME/docs
mkdir -p "$docs"
node "$root/apps/desktop/tests/e2e/files-fixture.mjs" "$docs/contract.docx" "$HOME/expected.md"
before=$(sha256sum < "$docs/contract.docx")
declare -A at
while IFS='=' read -r k v; do at[$k]=$v; done < <(node "$root/apps/desktop/tests/e2e/files-positions.mjs" 1180x780)

# The picker is a GTK file chooser: its location entry takes a typed path. There is no window
# manager to give it focus, so the script does.
find_picker() {
  picker=$(xdotool search --onlyvisible --name '^Choose a file$' 2>/dev/null | head -n 1)
  [[ -n $picker ]]
}
choose() {
  wait_for 30 find_picker || fail "no file picker"
  sleep 0.5
  xdotool mousemove --window "$picker" 40 40 windowfocus --sync "$picker"
  keys ctrl+l
  xdotool type --delay 30 "$1"
  sleep 0.3
  keys Return
}

start_app
wait_for 90 grep -q 'sidecar ready on' "$log" || fail "the masking service did not become ready"
onboard
wait_for 10 row_with '"op":"onboardComplete"' || fail "onboarding did not finish"

# In the mode whose tab is at $1, the drop zone at $2 is clicked and $3 chosen; the operation's
# usage row ($4) must say it succeeded and its output ($5) must be there.
through_picker() {
  click "$1"
  click "$2"
  choose "$3"
  wait_for 60 ok_row "$4" || fail "$4 did not succeed for $3"
  [[ -f $5 ]] || fail "no $5"
}

masked=$docs/contract.masked.md
through_picker "${at[filesTab]}" "${at[dropZone]}" "$docs/contract.docx" maskFile "$masked"
grep -q 'mask_path file=contract.docx' "$log" || fail "no mask_path log line"
for raw in ana.garcia@example.com '612 345 678' 'ES91 2100' 12345678Z; do
  grep -qF -- "$raw" "$masked" && fail "the masked copy holds a raw value: $raw"
done
for tok in '⟦EMAIL_' '⟦PHONE' '⟦IBAN_'; do
  grep -qF -- "$tok" "$masked" || fail "no $tok token in the masked copy"
done
grep -qF 'Payment within 30 days.' "$masked" || fail "the masked copy lost the document's text"
shot e2e-files-masked.png

restored=$docs/contract.unmasked.md
through_picker "${at[restoreMode]}" "${at[restoreDropZone]}" "$masked" unmaskFile "$restored"
cmp -s "$restored" "$HOME/expected.md" || fail "the restored copy differs from the document's text: $(diff "$HOME/expected.md" "$restored" | head -n 10)"
[[ $(sha256sum < "$docs/contract.docx") == "$before" ]] || fail "the document was changed"
grep -qF 'ana.garcia' "$log" && fail "a value reached the log"
shot e2e-files-restored.png
echo "e2e files: contract.docx → contract.masked.md → contract.unmasked.md matches the document's text"
