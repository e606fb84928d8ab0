#!/usr/bin/env bash
# scripts/test.sh on a developer's desktop. A stand-in "user" PulseAudio and
# speech-dispatcher run first, in a stand-in home and runtime folder. A run of
# the chosen tests passes and afterwards both still run, unchanged, the home is
# untouched, and every service of the run is gone. A second run is interrupted
# with Ctrl-C while its services run: nothing of it is left running either.
#   user_services_test.sh SOURCE_DIR CTEST_REGEX
set -euo pipefail
source "$1/tests/scripts/prelude.sh" "$1"
tests_regex="$2"
user_pids=()
stop_user_services() {
    local pid
    for pid in "${user_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${user_pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
    rm -rf "$work"
}
trap stop_user_services EXIT

# The desktop: nothing of the test run's own services is inherited.
unset PULSE_SERVER PULSE_CLIENTCONFIG PULSE_RUNTIME_PATH SPEECHD_ADDRESS DISPLAY ORVALO_TEST_POSTGRES_URL
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"

pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=user_speakers" \
    >"$work/user-pulseaudio.log" 2>&1 </dev/null &
user_pids+=($!)
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
speech-dispatcher -d -t 0 -P "$work/user-speechd.pid" -L "$work" >/dev/null 2>&1 </dev/null
for _ in $(seq 50); do [[ -s "$work/user-speechd.pid" ]] && break; sleep 0.1; done
user_pids+=("$(cat "$work/user-speechd.pid")")

user_state() {
    local pid
    for pid in "${user_pids[@]}"; do kill -0 "$pid" 2>/dev/null && echo "running $pid" || echo "stopped $pid"; done
    pactl list short modules
    pactl list short sinks
    pactl get-default-sink
    pactl get-default-source
    find "$HOME" -printf '%p %s %T@\n' | sort
}
user_state_before="$(user_state)"
expect_contains "$user_state_before" "user_speakers" "the stand-in PulseAudio"

# Notes the process ids of a run's services while they run, until told to stop.
watch_services() {
    local pid_file pid
    while [[ ! -e "$work/stop-watching" ]]; do
        for pid_file in "$TMPDIR"/orvalo-test.*/audio/{pulseaudio,speechd}.pid "$TMPDIR"/orvalo-test.*/xvfb/xvfb.pid \
            "$TMPDIR"/orvalo-test.*/postgres/data/postmaster.pid "$(cat "$TMPDIR"/orvalo-test.*/postgres/location \
            2>/dev/null || echo /nowhere)/data/postmaster.pid"; do
            pid="$(head -n 1 "$pid_file" 2>/dev/null || true)"
            [[ "$pid" =~ ^[0-9]+$ ]] && echo "$pid" >>"$work/service-pids"
        done
        sleep 0.1
    done
}
expect_services_gone() {  # WHAT
    local pids
    pids="$(sort -u "$work/service-pids" 2>/dev/null | tr '\n' ' ')"
    (($(wc -w <<<"$pids") >= 4)) || fail "$1: saw the process ids of only: $pids"
    for pid in $pids; do
        ! kill -0 "$pid" 2>/dev/null || fail "$1: service $pid of the run still runs"
    done
    expect_eq "$(ls -A "$TMPDIR")" "" "$1: left in the temporary folder"
    rm -f "$work/service-pids" "$work/stop-watching"
}

# A whole run of the chosen tests.
watch_services &
watcher=$!
"$source_dir/scripts/test.sh" --no-build -R "$tests_regex" >"$work/run.log" 2>&1 || {
    cat "$work/run.log" >&2
    fail "scripts/test.sh failed"
}
touch "$work/stop-watching"
wait "$watcher"
expect_eq "$(user_state)" "$user_state_before" "the user's services and home after a run"
expect_services_gone "a run"

# A run interrupted like Ctrl-C in a terminal: SIGINT to its whole process group.
watch_services &
watcher=$!
set -m
"$source_dir/scripts/test.sh" --no-build -R "$tests_regex" >"$work/interrupted.log" 2>&1 &
run=$!
set +m
# Interrupted once all four services run (their process ids seen).
for _ in $(seq 600); do
    (($(sort -u "$work/service-pids" 2>/dev/null | wc -l) >= 4)) && break
    sleep 0.1
done
kill -INT -- "-$run"
status=0
wait "$run" || status=$?
touch "$work/stop-watching"
wait "$watcher"
expect_eq "$status" 130 "the interrupted run's exit status ($(tail -n 5 "$work/interrupted.log"))"
expect_eq "$(user_state)" "$user_state_before" "the user's services and home after Ctrl-C"
expect_services_gone "an interrupted run"
echo "user services: all cases passed"
