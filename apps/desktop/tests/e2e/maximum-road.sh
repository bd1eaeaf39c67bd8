#!/usr/bin/env bash
# End to end in the real application, the road to permanent redaction for a new user: onboarding
# chooses the Full engine, which downloads the models and OCR packs through the real fetch
# scripts from a loopback stand-in of the model host (made models; the files' digests are the
# ones the stand-in publishes, nothing is pinned for them); the service restarts onto them;
# Files → Redact permanently offers Maximum, which is switched on; a PDF and a PNG are burned and
# none of their values can be read afterwards (text layer, OCR of the pixels, metadata). The
# stand-in serves the source-file model's weights with bytes that differ from their published
# digest: that download fails with that reason, in the log during onboarding and in Settings →
# Detection when it is tried again, and the application stays on its tier; once the stand-in
# serves the right bytes, the same button installs it.
# The program runs from a small installed layout (its resource folder holds the service, the
# fetch scripts and a made lite model).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
server=$root/packages/server
e2e=$root/apps/desktop/tests/e2e
work=$(mktemp -d)
mirror=

fail() { shot maximum-road-failure.png; echo "e2e maximum: $*" >&2; [[ -f "$log" ]] && tail -n 30 "$log" >&2; exit 1; }
logged() { [[ -f "$log" ]] && grep -qF -- "$1" "$log"; }
note() { echo "e2e maximum: ${SECONDS}s: $*"; }
# The usage rows of an operation that hold all the given texts.
rows_of() { # op text...
  local op=$1; shift
  local rows
  rows=$(grep -F "\"op\":\"$op\"" "$usage" 2>/dev/null) || return 1
  for t in "$@"; do rows=$(grep -F -- "$t" <<<"$rows") || return 1; done
  printf '%s\n' "$rows"
}
cleanup() {
  [[ -n "${app:-}" ]] && { kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; }
  [[ -n "$mirror" ]] && kill "$mirror" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The installed layout: bin/oskra and lib/oskra/resources/sidecar.
res=$work/lib/oskra/resources/sidecar
mkdir -p "$work/bin" "$res/dist" "$res/models/Xenova"
cp "$bin" "$work/bin/oskra"
cp "$server/package.json" "$res/"
cp -R "$server/dist/." "$res/dist/"
cp -R "$server/scripts" "$res/scripts"
ln -s "$server/node_modules" "$res/node_modules"

exec 3< <(node "$e2e/model-mirror.mjs" "$res/scripts" "$work/mirror")
mirror=$!
read -r -t 60 lite <&3 || fail "the stand-in made no lite model"
read -r -t 30 base <&3 || fail "the stand-in did not start"
cp -R "$lite" "$res/models/Xenova/bert-base-multilingual-cased-ner-hrl"

# The documents and where the controls sit, made while the application starts.
docs=$HOME/docs
mkdir -p "$docs"
node "$e2e/burn-check.mjs" make "$docs" &
made=$!
node "$e2e/road-positions.mjs" 1180x780 >"$work/positions" &
placed=$!

# One country, so the service reads OCR with the one real language pack.
mkdir -p "$data"
printf '{"countries":["GB"]}' >"$data/oskra-settings.json"
export OSKRA_MODEL_BASE_URL=$base OSKRA_OCR_BASE_URL=$base
bin=$work/bin/oskra
start_app
trap cleanup EXIT
wait_for 90 logged 'tier="lite"' || fail "the service did not come up on the lite model"
note "the service runs on the lite model"

# Get started, then the second engine card (Full), which starts the download; then Open Oskra.
wait_for 60 row_with '"op":"appOpen"' || fail "the page did not boot"
click 8,8
keys Tab Return
keys Tab Tab Return
keys Tab Tab Return
wait_for 10 row_with '"op":"onboardComplete"' || fail "onboarding did not finish"

wait_for 120 logged '[oskra-desktop] model download finished' || fail "the download did not finish"
for line in 'gliner_multi_pii-v1/onnx/model.onnx: 100%' 'gliner_multi_pii-v1/tokenizer.json: 100%' 'eng language pack: 100%' \
  '[oskra-desktop] privacy-filter download failed (privacy-filter/onnx/model_quantized.onnx_data did not match its published digest; the download was discarded)'; do
  logged "$line" || fail "not in the log: $line"
done
gliner=$data/models/onnx-community/gliner_multi_pii-v1
[[ -f $gliner/onnx/model.onnx && -f $gliner/oskra-manifest.json ]] || fail "the document model is not installed with its manifest"
[[ ! -e $data/models/openai/privacy-filter/onnx/model_quantized.onnx_data ]] || fail "the tampered weights were installed"
[[ -z $(find "$data/models" -name '*.part') ]] || fail "a part of the tampered download was left behind"
[[ -f "$data/tesseract/worker.min.js" && -f "$data/tesseract/lang/eng.traineddata.gz" ]] || fail "OCR did not install"
rows_of modelDownload '"ok":true' >/dev/null || fail "the page did not report the download as done"

note "downloaded"
wait "$made" || fail "the documents could not be made"
wait "$placed" || fail "the controls' places could not be worked out"
declare -A at
while IFS='=' read -r k v; do at[$k]=$v; done <"$work/positions"

# Files → Redact permanently: Maximum is offered now that the document model is there.
click "${at[filesTab]}"
click "${at[burnMode]}"
click "${at[switchMaximum]}"
wait_for 60 rows_of settingChange '"setting":"intensity"' '"value":"maximum"' >/dev/null || fail "Maximum was not chosen"
wait_for 90 logged 'ready=true tier="full"' || fail "the service did not restart onto the full tier"
note "on Maximum"
shot maximum-road-files.png

find_window_named() {
  found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
  [[ -n $found ]]
}
burns() { (rows_of burnFile || true) | wc -l; }
more_burns() { [[ $(burns) -gt $1 ]]; }
# The drop zone opens the file picker; the chosen file is confirmed in the warning box.
burn() {
  local before
  before=$(burns)
  click "${at[burnZone]}"
  wait_for 30 find_window_named 'Choose a file' || fail "no file picker"
  sleep 0.5
  xdotool mousemove --window "$found" 40 40 windowfocus --sync "$found"
  keys ctrl+l
  xdotool type --delay 30 "$1"
  sleep 0.3
  keys Return
  wait_for 30 find_window_named 'Redact permanently' || fail "no confirmation for $1"
  sleep 0.3
  xdotool windowfocus --sync "$found"
  keys Return
  wait_for 120 more_burns "$before" || fail "$1 was not redacted"
  rows_of burnFile | tail -n 1 | grep -qF '"ok":true' || fail "redacting $1 failed: $(rows_of burnFile | tail -n 1)"
}
burn "$docs/deal.pdf"
burn "$docs/shot.png"
shot maximum-road-burned.png
note "burned"
node "$e2e/burn-check.mjs" check "$docs" "$data/tesseract" || fail "a value survived the redaction"

note "checked"

# Settings → Detection: the source-file model, whose weights the stand-in still serves wrong.
click "${at[settingsTab]}"
click "${at[addPf]}"
wait_for 60 rows_of pfDownload '"phase":"done"' >/dev/null || fail "the source-file download did not end"
reason='privacy-filter/onnx/model_quantized.onnx_data did not match its published digest; the download was discarded'
rows_of pfDownload "\"error\":\"$reason\"" >/dev/null || fail "the failure is not the digest's: $(rows_of pfDownload | tail -n 1)"
shot maximum-road-refused.png
[[ ! -e $data/models/openai/privacy-filter/onnx/model_quantized.onnx_data ]] || fail "the tampered weights were installed"
# Still on the full tier: the next readiness poll says so.
polls_since() { tail -n +"$1" "$log" | grep -F 'status: ready='; }
lines=$(wc -l <"$log")
wait_for 15 polls_since "$lines" >/dev/null || fail "no readiness poll"
polls_since "$lines" | tail -n 1 | grep -qF 'ready=true tier="full"' || fail "the application left the full tier"

note "refused"

# Served right, the same button resumes and installs it.
kill -USR2 "$mirror"
click "${at[addPfAgain]}"
wait_for 60 rows_of pfDownload '"ok":true' >/dev/null || fail "the source-file model did not install once served right"
[[ -f $data/models/openai/privacy-filter/oskra-manifest.json ]] || fail "no manifest beside the source-file model"
echo "e2e maximum: onboarding → Full → Maximum → a PDF and a PNG burned and unreadable; a tampered download refused, then installed"
echo "1 passed, 0 failed"
