#!/usr/bin/env bash
# Installs the speech-recognition model: the sherpa-onnx Whisper base export
# (8-bit encoder and decoder, token table) under assets/sherpa-onnx-whisper-base/.
# Downloads the official release archive over HTTPS, checks that it holds the
# three files with the metadata the recogniser reads, prints the archive's
# SHA-256 (ORVALO_MODEL_SHA256, when set, must match), and installs the files
# all at once: an interrupted or failed run leaves nothing half-written. Without
# internet access it says how to install the files by hand and exits with 1.
# Safe to run again.
#
#   scripts/fetch-model.sh [ASSET_ROOT]   (default: the repository; the build
#                                          copies assets/ beside the programs)
# ORVALO_MODEL_URL downloads from a mirror instead (https://, or file:// for a
# local copy of the archive).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
source "$root/scripts/timing.sh"
asset_root="${1:-$root}"
dest="$asset_root/assets/sherpa-onnx-whisper-base"
url="${ORVALO_MODEL_URL:-https://github.com/k2-fsa/sherpa-onnx/releases/download/asr-models/sherpa-onnx-whisper-base.tar.bz2}"
expected_sha256="${ORVALO_MODEL_SHA256:-}"
files=(base-encoder.int8.onnx base-decoder.int8.onnx base-tokens.txt)
# What sherpa-onnx reads from the encoder to run a Whisper model.
encoder_metadata=(model_type n_mels n_text_layer n_text_ctx n_text_state n_vocab sot eot transcribe
    sot_sequence all_language_tokens all_language_codes)

installed=1
for file in "${files[@]}"; do [[ -s "$dest/$file" ]] || installed=0; done
if ((installed)); then
    echo "fetch-model: the model is already in $dest"
    exit 0
fi

manual_steps() {
    cat >&2 <<TEXT
fetch-model: $1
Nothing was installed. To install the model by hand:
  1. On a machine with internet access, download
       $url
  2. Unpack it (tar -xjf) and copy base-encoder.int8.onnx, base-decoder.int8.onnx
     and base-tokens.txt from sherpa-onnx-whisper-base/ into
       $dest/
     or into any folder and run Orvalo with ORVALO_MODEL_DIR set to that folder.
TEXT
    exit 1
}

command -v curl >/dev/null || manual_steps "curl is not installed (apt-get install curl)."
mkdir -p "$(dirname "$dest")"
# Unpacked beside the destination, so the final step is a rename.
work="$(mktemp -d "$(dirname "$dest")/.fetch-model.XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

download() {
    local progress=(--silent --show-error)
    [[ -t 2 ]] && progress=(--progress-bar)
    curl -fL --proto '=https,file' --retry 2 --connect-timeout 20 "${progress[@]}" -o "$work/model.tar.bz2" "$url"
}
timed fetch-model "downloading $url (about 200 MB)" download ||
    manual_steps "the download failed (no internet access?)."

actual_sha256="$(sha256sum "$work/model.tar.bz2" | cut -d' ' -f1)"
echo "fetch-model: the archive's SHA-256 is $actual_sha256"
if [[ -n "$expected_sha256" && "$actual_sha256" != "$expected_sha256" ]]; then
    manual_steps "SHA-256 mismatch: got $actual_sha256, expected $expected_sha256 (ORVALO_MODEL_SHA256)."
fi

mkdir "$work/model"
members=("${files[@]/#/sherpa-onnx-whisper-base/}")
tar -xjf "$work/model.tar.bz2" -C "$work/model" --strip-components=1 "${members[@]}" 2>"$work/tar.log" ||
    manual_steps "the archive does not hold ${files[*]} under sherpa-onnx-whisper-base/: $(tail -n 1 "$work/tar.log")"
for file in "${files[@]}"; do
    [[ -s "$work/model/$file" ]] || manual_steps "$file in the archive is empty."
done
for key in "${encoder_metadata[@]}"; do
    LC_ALL=C grep -aqF "$key" "$work/model/base-encoder.int8.onnx" ||
        manual_steps "the encoder lacks the metadata \"$key\" the recogniser needs; is this a sherpa-onnx Whisper export?"
done
LC_ALL=C grep -qE '^[A-Za-z0-9+/=]+ [0-9]+$' "$work/model/base-tokens.txt" ||
    manual_steps "base-tokens.txt is not a token table (lines of base64 text and a number)."

# Swapped in by renames: the folder holds either the old state or the whole model.
if [[ -e "$dest" ]]; then
    mv "$dest" "$work/previous"
fi
mv "$work/model" "$dest"
echo "fetch-model: installed ${files[*]} in $dest"
