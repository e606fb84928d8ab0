#!/usr/bin/env bash
# Installs what is missing (test-only packages included), builds everything, runs
# every test, runs them again built with sanitizers, then fuzzes the lesson decoder
# for a bounded time. Fails on any failure.
#
#   scripts/test.sh                  everything (what CI runs), the suite under ASan and
#                                    UBSan included; ORVALO_TEST_SANITIZERS=0 leaves that out
#   scripts/test.sh CTEST_ARGS...    only the tests ctest selects, e.g. -R asr_tests;
#                                    no sanitizer run, no fuzzing
#   scripts/test.sh --no-build ...   the same without set-up and build (an existing build/)
#
# The services the tests use (PostgreSQL, PulseAudio or PipeWire, speech-dispatcher,
# Xvfb) are private to the run: they live in a folder of their own in the temporary
# folder and are stopped by process id when the run ends, Ctrl-C included. The test
# processes get a home and XDG folders inside build/, so nothing of the user's is
# read or written.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
source "$root/scripts/timing.sh"
started=$SECONDS
# The tests get a home of their own below; the sanitizer and fuzzing builds after
# them still use the user's compiler cache.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
fuzz_seconds="${ORVALO_FUZZ_SECONDS:-60}"
build=true
if [[ "${1:-}" == "--no-build" ]]; then
    build=false
    shift
fi
ctest_args=("$@")

# However the run ends, its services stop and it says how long it took.
services=false
finish() {
    local status=$?
    if $services; then stop_services; fi
    if ((status == 0)); then
        echo "test: the whole run took $((SECONDS - started)) s"
    else
        echo "test: the run failed after $((SECONDS - started)) s" >&2
    fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if $build; then
    "$root/scripts/setup.sh" --test
    "$root/scripts/build.sh"
    # The Debian packages, built in their own folder from only what they hold,
    # pass lintian with no error and no warning.
    if ((${#ctest_args[@]} == 0)); then
        timed test "making the Debian packages and checking them with lintian" "$root/scripts/package.sh" --check
    fi
fi

run_dir="$(mktemp -d "${TMPDIR:-/tmp}/orvalo-test.XXXXXX")"
test_home="$root/build/test-homes/${run_dir##*/}"
services=true
stop_services() {
    "$root/scripts/start-xvfb.sh" --stop "$run_dir/xvfb" || true
    "$root/scripts/start-audio.sh" --stop "$run_dir/audio" || true
    "$root/scripts/start-postgres.sh" --stop "$run_dir/postgres" || true
    rm -rf "$run_dir" "$test_home"
    services=false
}

# Each start script prints the lines that export its addresses.
start_service() {  # SCRIPT FOLDER
    local exports
    exports="$("$root/scripts/$1" "$run_dir/$2")" || return
    eval "$exports"
}
start_services() {
    # The server tests run against a real PostgreSQL too; the speech tests use the
    # real synthesiser and recorder on a private virtual sound card; tests that draw
    # a real window use a private display, never the desktop's.
    start_service start-postgres.sh postgres && start_service start-audio.sh audio &&
        start_service start-xvfb.sh xvfb
}
timed test "starting the test services" start_services

mkdir -p "$test_home/.config" "$test_home/.cache" "$test_home/.local/share" "$test_home/.local/state" \
    "$run_dir/runtime"
chmod 700 "$run_dir/runtime"
export HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config" XDG_CACHE_HOME="$test_home/.cache" \
    XDG_DATA_HOME="$test_home/.local/share" XDG_STATE_HOME="$test_home/.local/state" \
    XDG_RUNTIME_DIR="$run_dir/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$run_dir/runtime/bus"
unset WAYLAND_DISPLAY

timed test "running the tests" \
    ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)" --timeout 600 "${ctest_args[@]}"
if ((${#ctest_args[@]} > 0)); then
    echo "test: the chosen tests passed"
    exit 0
fi

# The Windows programs, cross-built with MinGW-w64 and run under Wine.
if command -v wine >/dev/null; then
    timed test "cross-building the Windows programs and running them under Wine" "$root/scripts/test-windows.sh"
else
    echo "test: Wine is not installed; the Windows tests did not run"
fi

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# so that a use after free or undefined behaviour fails the run. Lean: -O1, no
# debug information, no benchmarks. Leaks are not checked (Qt's and the audio
# stack's own allocations that live until exit would drown real reports). strstr
# is not intercepted: libspeechd parses its list of voices with it, and the
# interceptor measures the whole rest of the reply on every call, which turns
# listing espeak-ng's thousands of voices into minutes. The
# scripts' own tests exercise the scripts, not the code, and run once; so do
# the soak tests, whose hundred thousand requests measure the server, not its memory use,
# and the scale test, whose server processes run the code the server tests run in-process.
# Called through timed, where a failing step does not end the script: each step checks.
sanitized_suite() {
    local sanitize_dir="$root/build/sanitize"
    cmake -S "$root" -B "$sanitize_dir" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1" \
        -DORVALO_SANITIZE=ON -DORVALO_BENCHMARKS=OFF --log-level=WARNING &&
        cmake --build "$sanitize_dir" --parallel "$(nproc)" &&
        ASAN_OPTIONS="detect_leaks=0:strict_string_checks=1:intercept_strstr=0:detect_stack_use_after_return=1" \
            UBSAN_OPTIONS="print_stacktrace=1" \
            ctest --test-dir "$sanitize_dir" --output-on-failure --parallel "$(nproc)" --timeout 600 -LE "scripts|soak|scale"
}
if [[ "${ORVALO_TEST_SANITIZERS:-1}" == 1 ]]; then
    timed test "building and running the suite under AddressSanitizer and UndefinedBehaviorSanitizer" sanitized_suite
else
    echo "test: the sanitizer run is left out (ORVALO_TEST_SANITIZERS=0)"
fi
stop_services

# Called through timed, where a failing step does not end the script: each step checks.
fuzz() {
    local corpus="$root/build/fuzz/corpus"
    cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DORVALO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo --log-level=WARNING &&
        cmake --build "$root/build/fuzz" --target lesson_decoder_fuzz &&
        rm -rf "$corpus" && mkdir -p "$corpus" &&
        find "$root/tests/fixtures/lessons" "$root/assets/lessons" -name '*.json' \
            -exec cp --backup=numbered {} "$corpus/" \; &&
        (cd "$root/build/fuzz" && ./bin/lesson_decoder_fuzz -max_total_time="$fuzz_seconds" -max_len=65536 \
            -print_final_stats=1 "$corpus" 2>&1 | tail -n 20)
}
timed test "fuzzing the lesson decoder for ${fuzz_seconds}s" fuzz
echo "test: all passed"
