#!/usr/bin/env bash
# scripts/start-audio.sh for a caller whose locale is not installed: its services
# still start and speak, and --stop ends them by process id.
#   start_audio_locale_test.sh SOURCE_DIR
set -euo pipefail
source "$1/tests/scripts/prelude.sh" "$1"
trap '"$source_dir/scripts/start-audio.sh" --stop "$work/audio"; rm -rf "$work"' EXIT

unset LC_ALL LANGUAGE
exports="$(LANG=en_ZZ.UTF-8 LC_MESSAGES=xx_XX.UTF-8 "$source_dir/scripts/start-audio.sh" "$work/audio")"
eval "$exports"
pids=("$(cat "$work/audio/speechd.pid")")
for pid_file in "$work"/audio/{pulseaudio,pipewire,pipewire-pulse,wireplumber,dbus}.pid; do
    [[ -f "$pid_file" ]] && pids+=("$(cat "$pid_file")")
done
timeout 10 spd-say -w "ready" || fail "speech-dispatcher does not speak"
"$source_dir/scripts/start-audio.sh" --stop "$work/audio"
for pid in "${pids[@]}"; do
    ! kill -0 "$pid" 2>/dev/null || fail "service $pid still runs after --stop"
done
echo "start-audio with a locale that is not installed: passed"
