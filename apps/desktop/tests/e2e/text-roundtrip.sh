#!/usr/bin/env bash
# End to end in the real application: under a virtual display and a private
# session bus, paste a text holding an email, a phone number and an IBAN into
# the Text panel, check that only tokens reach the clipboard, restore it, and
# check that the original comes back exactly. Keeps screenshots and prints
# the timings it saw.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
text='Contact Ana at ana.garcia@example.com or 612 345 678. IBAN ES91 2100 0418 4502 0005 1332, thanks.'
# OSKRA_E2E_BYTES grows the paste to about that size (for timing a larger paste).
while ((${#text} < ${OSKRA_E2E_BYTES:-0})); do text+=$'\n''Contact Ana at ana.garcia@example.com or 612 345 678. IBAN ES91 2100 0418 4502 0005 1332, thanks.'; done

fail() { shot e2e-failure.png; echo "e2e: $*" >&2; [[ -f "$log" ]] && tail -n 20 "$log" >&2; exit 1; }
now_ms() { date +%s%3N; }

declare -A at
while IFS='=' read -r k v; do at[$k]=$v; done < <(node "$root/apps/desktop/tests/e2e/positions.mjs" 1180x780 "$text")

start_app
shown=$(now_ms)
wait_for 60 row_with '"op":"appOpen"' || fail "the page did not boot"
booted=$(now_ms)
wait_for 90 grep -q 'sidecar ready on' "$log" || fail "the masking service did not become ready"
onboard
wait_for 10 row_with '"op":"onboardComplete"' || fail "onboarding did not finish"

printf '%s' "$text" | xclip -selection clipboard
click "${at[field]}"
pasted=$(now_ms)
xdotool key ctrl+v
wait_for 30 ok_row maskText || fail "the paste was not masked"
masked=$(now_ms)
sleep 1
shot e2e-masked.png

click "${at[copySettled]}"
wait_for 10 bash -c 'xclip -o -selection clipboard 2>/dev/null | grep -q "⟦EMAIL_"' || fail "no masked text on the clipboard"
clip=$(xclip -o -selection clipboard)
for raw in ana.garcia@example.com '612 345 678' 'ES91 2100'; do
  [[ $clip != *"$raw"* ]] || fail "the clipboard holds a raw value: $raw"
done
for tok in '⟦EMAIL_' '⟦PHONE' '⟦IBAN_'; do
  [[ $clip == *"$tok"* ]] || fail "no $tok token in: $clip"
done
echo "e2e: masked: ${clip:0:120}"

click "${at[unmaskTab]}"
click "${at[run]}"
wait_for 30 ok_row unmaskText || fail "the restore did not succeed"
sleep 0.5
shot e2e-restored.png
click "${at[copyRestored]}"
wait_for 10 bash -c "[[ \"\$(xclip -o -selection clipboard 2>/dev/null)\" == '$text' ]]" \
  || fail "the restored text differs: $(xclip -o -selection clipboard)"
echo "e2e: restored text matches the original"

# Forget, then anonymize someone else: the first masked text, restored under the new mapping,
# takes none of its values and comes back as it was.
rows_at_least() { (( $(grep "\"op\":\"$1\"" "$usage" | grep -c '"ok":true') >= $2 )); }
ready_twice() { (( $(grep -c 'sidecar ready on' "$log") >= 2 )); }
click "${at[forget]}"
# With a mapping held, Forget asks first; Return takes the dialog's default, which goes on.
find_confirm() {
  confirm=$(xdotool search --onlyvisible --name '^Forget mapping$' 2>/dev/null | head -n 1)
  [[ -n $confirm ]]
}
wait_for 20 find_confirm || fail "Forget did not ask first"
xdotool windowfocus --sync "$confirm"
keys Return
wait_for 20 grep -q 'mappings forgotten' "$log" || fail "Forget did not run"
wait_for 60 ready_twice || fail "the service did not come back after Forget"
other='Contact Luis at luis.gil@example.com or 699 111 222, thanks.'
click "${at[maskTab]}"
click "${at[field]}"
printf '%s' "$other" | xclip -selection clipboard
xdotool key ctrl+a ctrl+v
wait_for 30 rows_at_least maskText 2 || fail "the text after Forget was not masked"
click "${at[unmaskTab]}"
click "${at[field]}"
printf '%s' "$clip" | xclip -selection clipboard
xdotool key ctrl+a ctrl+v
wait_for 30 rows_at_least unmaskText 2 || fail "the old text was not restored after Forget"
sleep 0.5
shot e2e-after-forget.png
printf 'copy pending' | xclip -selection clipboard
click "${at[copyRestored]}"
wait_for 10 bash -c '[[ "$(xclip -o -selection clipboard 2>/dev/null)" != "copy pending" ]]' || fail "nothing was copied"
after=$(xclip -o -selection clipboard)
[[ $after == "$clip" ]] || fail "the text masked before Forget changed under the new mapping: $after"
echo "e2e: after Forget the old masked text takes none of the new mapping's values"

ms=$(grep '"maskText"' "$usage" | grep -o '"ms":[0-9]*' | head -n 1 | cut -d: -f2)
echo "e2e: window shown -> page booted with settings: $((booted - shown)) ms"
echo "e2e: paste of ${#text} characters: keystroke -> masked row written: $((masked - pasted)) ms (mask round trip in the page: ${ms} ms)"
echo "1 passed, 0 failed"
