#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test, then fuzzes the
# lesson decoder for a bounded time. Fails on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fuzz_seconds="${ORVALO_FUZZ_SECONDS:-60}"

"$root/scripts/build.sh"
# The server tests run against a real PostgreSQL too; failing to start it fails the run.
pg_dir="$root/build/postgres"
audio_dir="$root/build/audio"
trap '"$root/scripts/start-postgres.sh" --stop "$pg_dir"; "$root/scripts/start-audio.sh" --stop "$audio_dir"' EXIT
pg_export="$("$root/scripts/start-postgres.sh" "$pg_dir")"
eval "$pg_export"
# The speech tests use the real synthesiser and recorder on a private virtual sound card.
eval "$("$root/scripts/start-audio.sh" "$audio_dir")"
ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)" --timeout 600
"$root/scripts/start-postgres.sh" --stop "$pg_dir"
"$root/scripts/start-audio.sh" --stop "$audio_dir"
trap - EXIT

echo "test: fuzzing the lesson decoder for ${fuzz_seconds}s"
cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DORVALO_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/fuzz" --target lesson_decoder_fuzz
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
find "$root/tests/fixtures/lessons" "$root/assets/lessons" -name '*.json' -exec cp --backup=numbered {} "$corpus/" \;
"$root/build/fuzz/bin/lesson_decoder_fuzz" -max_total_time="$fuzz_seconds" -max_len=65536 \
    -print_final_stats=1 "$corpus" 2>&1 | tail -n 20
echo "test: all passed"
