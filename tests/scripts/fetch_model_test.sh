#!/usr/bin/env bash
# scripts/fetch-model.sh against local archives made from the tiny test model:
# what it installs, what it refuses, and that a refusal leaves nothing behind.
#   fetch_model_test.sh SOURCE_DIR
set -euo pipefail
source "$1/tests/scripts/prelude.sh" "$1"
files=(base-encoder.int8.onnx base-decoder.int8.onnx base-tokens.txt)

# make_archive NAME [FILE CONTENT_SOURCE]...: the tiny model as the release lays it
# out, plus a file the install leaves out, with listed files replaced or removed.
make_archive() {
    local name="$1" tree="$work/tree-$1"
    shift
    mkdir -p "$tree/sherpa-onnx-whisper-base"
    cp "${files[@]/#/$source_dir/tests/fixtures/tiny-whisper/}" "$tree/sherpa-onnx-whisper-base/"
    echo "not installed" >"$tree/sherpa-onnx-whisper-base/README.md"
    while (($# > 0)); do
        rm "$tree/sherpa-onnx-whisper-base/$1"
        [[ "$2" == none ]] || cp "$2" "$tree/sherpa-onnx-whisper-base/$1"
        shift 2
    done
    tar -cjf "$work/$name.tar.bz2" -C "$tree" sherpa-onnx-whisper-base
    echo "$work/$name.tar.bz2"
}

# fetch ASSET_ROOT ARCHIVE_URL [SHA256]: runs the script, keeping its output.
fetch() {
    status=0
    ORVALO_MODEL_URL="$2" ORVALO_MODEL_SHA256="${3:-}" "$source_dir/scripts/fetch-model.sh" "$1" \
        >"$work/out" 2>"$work/err" </dev/null || status=$?
    out="$(cat "$work/out")"
    err="$(cat "$work/err")"
}

expect_nothing_installed() {  # ASSET_ROOT WHAT
    [[ ! -e "$1/assets/sherpa-onnx-whisper-base" ]] || fail "$2: a model folder was installed"
    expect_eq "$(ls -A "$1/assets")" "" "$2: left in assets/"
    expect_contains "$err" "Nothing was installed. To install the model by hand:" "$2"
}

good="$(make_archive good)"
good_sha256="$(sha256sum "$good" | cut -d' ' -f1)"

# Installs the three files, as they are in the archive, and says the archive's SHA-256.
fetch "$work/fresh" "file://$good"
expect_eq "$status" 0 "install: $err"
expect_contains "$out" "the archive's SHA-256 is $good_sha256" "install"
expect_eq "$(ls "$work/fresh/assets/sherpa-onnx-whisper-base" | sort | tr '\n' ' ')" \
    "base-decoder.int8.onnx base-encoder.int8.onnx base-tokens.txt " "installed files"
for file in "${files[@]}"; do
    cmp -s "$source_dir/tests/fixtures/tiny-whisper/$file" "$work/fresh/assets/sherpa-onnx-whisper-base/$file" ||
        fail "install: $file differs from the archive's"
done
expect_eq "$(ls -A "$work/fresh/assets")" "sherpa-onnx-whisper-base" "install: left in assets/"
fetch "$work/fresh" "file:///nowhere.tar.bz2"
expect_eq "$status" 0 "second run"
expect_contains "$out" "already in" "second run"

# A matching ORVALO_MODEL_SHA256 installs; an old, partial install is replaced whole.
mkdir -p "$work/pinned/assets/sherpa-onnx-whisper-base"
echo partial >"$work/pinned/assets/sherpa-onnx-whisper-base/base-tokens.txt"
fetch "$work/pinned" "file://$good" "$good_sha256"
expect_eq "$status" 0 "pinned: $err"
cmp -s "$source_dir/tests/fixtures/tiny-whisper/base-tokens.txt" \
    "$work/pinned/assets/sherpa-onnx-whisper-base/base-tokens.txt" || fail "pinned: the partial install stayed"

# Every refusal exits with 1, says why and how to install by hand, and leaves nothing.
echo "0123456789" >"$work/no-metadata.onnx"
printf 'not a token table\n' >"$work/bad-tokens.txt"
without_tokens="$(make_archive without-tokens base-tokens.txt none)"
without_metadata="$(make_archive without-metadata base-encoder.int8.onnx "$work/no-metadata.onnx")"
bad_tokens="$(make_archive bad-tokens base-tokens.txt "$work/bad-tokens.txt")"
refusals=(
    "file://$good|0000000000000000000000000000000000000000000000000000000000000000|SHA-256 mismatch: got $good_sha256"
    "file://$work/missing.tar.bz2||the download failed (no internet access?)"
    "https://127.0.0.1:9/model.tar.bz2||the download failed (no internet access?)"
    "file://$without_tokens||the archive does not hold"
    "file://$without_metadata||the encoder lacks the metadata \"model_type\""
    "file://$bad_tokens||base-tokens.txt is not a token table"
)
for refusal in "${refusals[@]}"; do
    IFS='|' read -r url sha256 reason <<<"$refusal"
    asset_root="$(mktemp -d "$work/refused.XXXXXX")"
    mkdir "$asset_root/assets"
    fetch "$asset_root" "$url" "$sha256"
    expect_eq "$status" 1 "$url"
    expect_contains "$err" "fetch-model: $reason" "$url"
    expect_nothing_installed "$asset_root" "$url"
done
echo "fetch-model: all cases passed"
