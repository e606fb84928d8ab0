#!/usr/bin/env bash
# Starts the audio services the speech tests use: PulseAudio with a null sink
# ("orvalo_null") whose monitor feeds a virtual microphone ("orvalo_mic"), both
# the defaults, and speech-dispatcher (espeak-ng) speaking into it.
#   scripts/start-audio.sh          start (safe to run again)
#   scripts/start-audio.sh --stop   stop both
set -euo pipefail

if [[ "${1:-}" == "--stop" ]]; then
    pkill -f '^speech-dispatcher' 2>/dev/null || true
    pulseaudio --kill 2>/dev/null || true
    exit 0
fi

if ! pulseaudio --check 2>/dev/null; then
    # As root PulseAudio warns that it is meant for users; a private daemon is what the tests need.
    pulseaudio --daemonize=yes --exit-idle-time=-1 --system=false -n \
        --load="module-native-protocol-unix" \
        --load="module-null-sink sink_name=orvalo_null" \
        --load="module-virtual-source source_name=orvalo_mic master=orvalo_null.monitor" 2>/dev/null
fi
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "start-audio: PulseAudio did not start" >&2; exit 1; }
pactl set-default-sink orvalo_null
pactl set-default-source orvalo_mic

speaks() { timeout 5 spd-say -w " " >/dev/null 2>&1; }
start_dispatcher() {
    speech-dispatcher -d -t 0 >/dev/null 2>&1 || true
    for _ in $(seq 50); do speaks && return 0; sleep 0.2; done
    return 1
}
# A dispatcher left from an earlier PulseAudio daemon cannot speak: start a fresh one.
if ! { pidof speech-dispatcher >/dev/null && speaks; }; then
    pkill -f '^speech-dispatcher' 2>/dev/null || true
    start_dispatcher || { echo "start-audio: speech-dispatcher does not speak" >&2; exit 1; }
fi
echo "start-audio: PulseAudio (orvalo_null, orvalo_mic) and speech-dispatcher are running"
