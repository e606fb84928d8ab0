#!/usr/bin/env bash
# Installs the speech-recognition model: the sherpa-onnx Whisper base export
# (8-bit encoder and decoder, token table) under assets/sherpa-onnx-whisper-base/.
# Downloads the official release archive where the internet is reachable and
# checks its SHA-256 before anything is installed. Safe to run again.
#
#   scripts/fetch-model.sh [ASSET_ROOT]   (default: the repository; the build
#                                          copies assets/ beside the programs)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
asset_root="${1:-$root}"
dest="$asset_root/assets/sherpa-onnx-whisper-base"
url="https://github.com/k2-fsa/sherpa-onnx/releases/download/asr-models/sherpa-onnx-whisper-base.tar.bz2"
# The archive's SHA-256. Pin it here once it has been recorded from a trusted
# download; until then ORVALO_MODEL_SHA256 must give it.
pinned_sha256=""
expected_sha256="${ORVALO_MODEL_SHA256:-$pinned_sha256}"
files=(base-encoder.int8.onnx base-decoder.int8.onnx base-tokens.txt)

installed=1
for file in "${files[@]}"; do [[ -s "$dest/$file" ]] || installed=0; done
if ((installed)); then
    echo "fetch-model: the model is already in $dest"
    exit 0
fi

manual_steps() {
    cat >&2 <<TEXT
fetch-model: $1
To install the model by hand:
  1. On a machine with internet access, download
       $url
  2. Check its SHA-256 (sha256sum) against the one published with the release.
  3. Unpack it (tar -xjf) and copy base-encoder.int8.onnx, base-decoder.int8.onnx
     and base-tokens.txt from sherpa-onnx-whisper-base/ into
       $dest/
     or into any folder and run Orvalo with ORVALO_MODEL_DIR set to that folder.
TEXT
    exit 1
}

if [[ -z "$expected_sha256" ]]; then
    manual_steps "no SHA-256 is pinned for the archive; set ORVALO_MODEL_SHA256 to the published one."
fi
command -v curl >/dev/null || manual_steps "curl is not installed (apt-get install curl)."

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "fetch-model: downloading $url"
if ! curl -fL --retry 2 --connect-timeout 20 -o "$work/model.tar.bz2" "$url"; then
    manual_steps "the download failed (no internet access?)."
fi
actual_sha256="$(sha256sum "$work/model.tar.bz2" | cut -d' ' -f1)"
if [[ "$actual_sha256" != "$expected_sha256" ]]; then
    manual_steps "SHA-256 mismatch: got $actual_sha256, expected $expected_sha256; nothing was installed."
fi
tar -xjf "$work/model.tar.bz2" -C "$work"
mkdir -p "$dest"
for file in "${files[@]}"; do
    [[ -s "$work/sherpa-onnx-whisper-base/$file" ]] || manual_steps "the archive lacks $file."
done
for file in "${files[@]}"; do
    cp "$work/sherpa-onnx-whisper-base/$file" "$dest/$file.part"
    mv "$dest/$file.part" "$dest/$file"
done
echo "fetch-model: installed ${files[*]} in $dest"
