#!/usr/bin/env bash
# End to end in the real application: mask a text holding a name, an email, a phone number and an
# IBAN (the name is found without a model, in every tier), then export the protection receipt from
# the Protection tab through the real folder picker and check that its counts are those of the
# text, and that none of the values is in it; a link planted at the receipt's name first is
# refused and never written through.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
text='Contact Ana at ana.garcia@example.com or 612 345 678. IBAN ES91 2100 0418 4502 0005 1332, thanks.'
dest=$HOME/Receipts
receipt=$dest/oskra-protection-receipt.md

fail() { shot e2e-receipt-failure.png; echo "e2e receipt: $*" >&2; [[ -f "$log" ]] && tail -n 20 "$log" >&2; exit 1; }
picker() { xdotool search --onlyvisible --name 'protection receipt' >/dev/null 2>&1; }

declare -A at
while IFS='=' read -r k v; do at[$k]=$v; done < <(node "$root/apps/desktop/tests/e2e/positions.mjs" 1180x780 "$text")

# The folder picker opens in the folder the program runs in, so Return picks it. GSettings live
# in memory under the tests' display, so the picker's start-up mode cannot be set there; with
# recent files off, GTK opens the working folder instead of an empty Recent view.
mkdir -p "$HOME/.config/gtk-3.0"
printf '[Settings]\ngtk-recent-files-enabled=false\n' >"$HOME/.config/gtk-3.0/settings.ini"
mkdir -p "$dest"
cd "$dest"
start_app
wait_for 90 grep -q 'sidecar ready on' "$log" || fail "the masking service did not become ready"
onboard
wait_for 10 row_with '"op":"onboardComplete"' || fail "onboarding did not finish"

printf '%s' "$text" | xclip -selection clipboard
click "${at[field]}"
xdotool key ctrl+v
wait_for 30 ok_row maskText || fail "the paste was not masked"

# The tally above the export button grows with the log, so the button is reached by keyboard:
# it is the first control after the tab list.
export_receipt() {
  click "${at[dashTab]}"
  keys Tab Return
  wait_for 20 picker || fail "no folder picker"
  sleep 1
  xdotool key Return
}

# A link planted at the receipt's name is refused, not written through, and left as it was.
victim=$HOME/victim.md
printf 'not a receipt\n' >"$victim"
ln -s "$victim" "$receipt"
sleep 1
export_receipt
wait_for 20 grep -q 'protection receipt not written: .* is a symbolic link' "$log" || fail "the link was not refused"
[[ -L $receipt && $(cat "$victim") == 'not a receipt' ]] || fail "the receipt went through the link"
! ok_row exportReceipt || fail "a refused receipt was recorded as exported"
rm "$receipt"

export_receipt
wait_for 20 test -f "$receipt" || fail "no receipt in $dest"
wait_for 10 ok_row exportReceipt || fail "no usage row for the export"
shot e2e-receipt.png

expect() { grep -qxF -- "$1" "$receipt" || fail "the receipt lacks the line: $1"; }
expect "- Text passages masked: 1"
expect "- Documents masked: 0"
expect "- Identifiers replaced: 4"
expect "| email | 1 |"
expect "| iban | 1 |"
expect "| person | 1 |"
expect "| phone | 1 |"
expect "Counts are aggregated from the local usage log at $usage. That log records operation names, timings and per-type counts. It never contains document text."
for raw in ana.garcia@example.com '612 345 678' 'ES91 2100' '⟦'; do
  ! grep -qF -- "$raw" "$receipt" || fail "the receipt holds $raw"
done
echo "e2e receipt: 1 text passage, 4 identifiers (email, iban, person, phone) in $receipt"
echo "1 passed, 0 failed"
