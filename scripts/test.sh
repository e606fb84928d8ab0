#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test, runs them again
# built with sanitizers, then fuzzes the lesson decoder for a bounded time.
# Fails on any failure.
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

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# so that a use after free or undefined behaviour fails the run. Lean: -O1, no
# debug information, no benchmarks. Leaks are not checked (Qt's and the audio
# stack's own allocations that live until exit would drown real reports).
echo "test: the suite under AddressSanitizer and UndefinedBehaviorSanitizer"
sanitize_dir="$root/build/sanitize"
cmake -S "$root" -B "$sanitize_dir" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1" \
    -DORVALO_SANITIZE=ON -DORVALO_BENCHMARKS=OFF >/dev/null
cmake --build "$sanitize_dir" --parallel "$(nproc)"
ASAN_OPTIONS="detect_leaks=0:strict_string_checks=1:detect_stack_use_after_return=1" \
UBSAN_OPTIONS="print_stacktrace=1" \
    ctest --test-dir "$sanitize_dir" --output-on-failure --parallel "$(nproc)" --timeout 600
"$root/scripts/start-postgres.sh" --stop "$pg_dir"
"$root/scripts/start-audio.sh" --stop "$audio_dir"
trap - EXIT

# The Windows programs, cross-built with MinGW-w64 and run under Wine.
if command -v wine >/dev/null; then
    "$root/scripts/test-windows.sh"
else
    echo "test: Wine is not installed; the Windows tests did not run"
fi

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
