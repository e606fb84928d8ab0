#!/usr/bin/env bash
# Student mode on the real audio road: end of speech to accepted answer, the
# UI thread's stalls and the memory of the app and its worker, with a base-sized
# scripted model (made here, never committed) whose decoder writes the answer's
# eight tokens; the learner's answers are an espeak-ng recording played into
# the virtual microphone. Starts private audio services and a private display,
# as the tests do; about five minutes.
#   bench/student/run.sh [BUILD_DIR] [ANSWERS] [--without-view] [--compare]
# --compare runs the lesson twice, recognising only after the pause between
# recognitions, then also at once when an utterance ends, and prints both.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/error-trap.sh"
build="${1:-$root/build}"
answers="${2:-24}"
options=()
schedules=("")
for option in "${@:3}"; do
    case "$option" in
        --compare) schedules=(--pause-only "") ;;
        *) options+=("$option") ;;
    esac
done
sentence="yes thank you the water is good"
model="$build/bench-models/base-scripted"
[[ -s "$model/base-encoder.int8.onnx" ]] ||
    /usr/bin/python3 "$root/scripts/make-test-model.py" base-scripted "$model" "$sentence" >/dev/null 2>&1
work="$(mktemp -d "${TMPDIR:-/tmp}/orvalo-student-bench.XXXXXX")"
stop_services() {
    "$root/scripts/start-audio.sh" --stop "$work/audio" || true
    "$root/scripts/start-xvfb.sh" --stop "$work/xvfb" || true
    rm -rf "$work"
}
trap stop_services EXIT
eval "$("$root/scripts/start-audio.sh" "$work/audio")"
eval "$("$root/scripts/start-xvfb.sh" "$work/xvfb")"
for schedule in "${schedules[@]}"; do
    ORVALO_MODEL_DIR="$model" ORVALO_BENCH_SENTENCE="$sentence" QT_QPA_PLATFORM=xcb \
        QT_QUICK_CONTROLS_STYLE=Material LANG=C.UTF-8 HOME="$work" XDG_CONFIG_HOME="$work/config" \
        "$build/bin/student_road_bench" "$answers" ${options[@]+"${options[@]}"} ${schedule:+"$schedule"}
done
