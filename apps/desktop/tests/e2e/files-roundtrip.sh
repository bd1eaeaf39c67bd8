#!/usr/bin/env bash
# End to end in the real application: a Word document holding an e-mail address, a phone
# number, an IBAN and a tax id is anonymized from the Files tab, chosen in the file picker, into
# a .masked.md copy that holds tokens and none of the values; that copy, dragged from another
# program's window and dropped on the main window in Restore files mode, is restored into a
# .unmasked.md that must be the document's text exactly. The document itself must be left as
# it was.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
drag_source=$(dirname "$bin")/tests/oskra_drag_source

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

# $1 dragged from a window of another program, as from a file manager, and dropped on the main
# window at $2, through the X drag-and-drop protocol.
find_source() {
  source_win=$(xdotool search --onlyvisible --name '^Drag source$' 2>/dev/null | head -n 1)
  [[ -n $source_win ]]
}
drop_file() {
  [[ -x $drag_source ]] || fail "no $drag_source (built with the native tests)"
  "$drag_source" "$1" &
  local dragger=$!
  wait_for 20 find_source || fail "no drag source window"
  # Beside the main window, not under it.
  xdotool windowmove --sync "$source_win" 1440 860
  sleep 0.5
  xdotool mousemove --window "$source_win" 60 60 mousedown 1
  # GTK starts a drag once the pointer has gone past its threshold.
  for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- -10 -5; sleep 0.05; done
  # Time for the window to answer the drag's enter and position, on a busy machine too: a
  # button let go before the answer is a drop the source itself cancels.
  xdotool mousemove --window "$wid" ${2/,/ }
  sleep 1
  xdotool mousemove_relative 4 4
  sleep 1
  shot e2e-files-dragging.png
  xdotool mouseup 1
  sleep 1
  kill "$dragger" 2>/dev/null || true
  wait "$dragger" 2>/dev/null || true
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
click "${at[restoreMode]}"
drop_file "$masked" "${at[restoreDropZone]}"
wait_for 60 ok_row unmaskFile || fail "the dropped copy was not restored"
[[ -f $restored ]] || fail "no $restored"
cmp -s "$restored" "$HOME/expected.md" || fail "the restored copy differs from the document's text: $(diff "$HOME/expected.md" "$restored" | head -n 10)"
[[ $(sha256sum < "$docs/contract.docx") == "$before" ]] || fail "the document was changed"
grep -qF 'ana.garcia' "$log" && fail "a value reached the log"
shot e2e-files-restored.png
echo "e2e files: contract.docx (picked) → contract.masked.md (dropped) → contract.unmasked.md matches the document's text"
