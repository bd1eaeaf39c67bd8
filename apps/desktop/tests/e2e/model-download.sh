#!/usr/bin/env bash
# End to end in the real application: a first run that chooses the Full engine in onboarding
# downloads the models and OCR packs from a loopback mirror through the real fetch scripts, the
# service restarts onto them, and the engine badge turns from the lite tier to the full one.
# The program runs from a small installed layout (its resource folder holds the service, the
# fetch scripts with digests pinned for the mirror's made files, and a made lite model).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
server=$root/packages/server
work=$(mktemp -d)
mirror=

fail() { shot model-download-failure.png; echo "e2e models: $*" >&2; [[ -f "$log" ]] && tail -n 30 "$log" >&2; exit 1; }
logged() { [[ -f "$log" ]] && grep -qF -- "$1" "$log"; }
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

exec 3< <(node "$root/apps/desktop/tests/e2e/model-mirror.mjs" "$res/scripts" "$work/mirror")
mirror=$!
read -r -t 60 lite <&3 || fail "the mirror made no lite model"
read -r -t 10 base <&3 || fail "the mirror did not start"
cp -R "$lite" "$res/models/Xenova/bert-base-multilingual-cased-ner-hrl"

mkdir -p "$data"
printf '{"intensity":"maximum"}' > "$data/oskra-settings.json"
export OSKRA_MODEL_BASE_URL=$base OSKRA_OCR_BASE_URL=$base
bin=$work/bin/oskra
start_app
trap cleanup EXIT
wait_for 90 logged 'tier="lite"' || fail "the service did not come up on the lite model"

# Get started, then the second engine card (Full), which starts the download.
click 8,8
keys Tab Return
keys Tab Tab Return

wait_for 120 logged '[oskra-desktop] model download finished' || fail "the download did not finish"
for line in 'gliner_multi_pii-v1/onnx/model.onnx: 100%' 'privacy-filter/onnx/model_quantized.onnx_data: 100%' 'eng language pack: 100%'; do
  logged "$line" || fail "no progress line: $line"
done
[[ -f "$data/models/onnx-community/gliner_multi_pii-v1/onnx/model.onnx" ]] || fail "the document model is not installed"
[[ -f "$data/models/openai/privacy-filter/onnx/model_quantized.onnx_data" ]] || fail "the source-file model is not installed"
[[ -f "$data/tesseract/worker.min.js" && -f "$data/tesseract/lang/spa.traineddata.gz" ]] || fail "the OCR assets are not installed"
wait_for 90 logged 'tier="full"' || fail "the service did not restart onto the full tier"
sleep 1
shot model-download-full.png
echo "e2e models: download_model installed the made models; the badge reads the full tier"
echo "1 passed, 0 failed"
