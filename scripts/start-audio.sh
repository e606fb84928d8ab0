#!/usr/bin/env bash
# Starts the audio services the speech tests use, private to one test run:
# PulseAudio with a null sink ("orvalo_null") whose monitor feeds a virtual
# microphone ("orvalo_mic"), both the defaults, and speech-dispatcher (espeak-ng)
# speaking into it. Both live in DIR (own sockets, runtime and state folders), so
# a sound server or speech-dispatcher of the desktop is neither seen nor touched.
#   eval "$(scripts/start-audio.sh DIR)"    start; prints the lines that export the addresses
#   scripts/start-audio.sh --stop DIR       stop what was started in DIR, by process id
set -euo pipefail

stop=false
if [[ "${1:-}" == "--stop" ]]; then
    stop=true
    shift
fi
dir="${1:?usage: start-audio.sh [--stop] DIR}"
dir="$(mkdir -p "$dir" && cd "$dir" && pwd)"

stop_pid_file() {
    local pid_file="$1" pid
    [[ -f "$pid_file" ]] || return 0
    pid="$(cat "$pid_file")"
    if [[ "$pid" =~ ^[0-9]+$ ]] && kill "$pid" 2>/dev/null; then
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$pid_file"
}

if $stop; then
    stop_pid_file "$dir/speechd.pid"
    stop_pid_file "$dir/pulseaudio.pid"
    exit 0
fi

# Everything the services and their clients write stays in DIR.
mkdir -p "$dir/home" "$dir/runtime" "$dir/pulse" "$dir/speechd-log"
chmod 700 "$dir/runtime" "$dir/pulse"
printf 'autospawn = no\n' >"$dir/client.conf"
export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/home/.config" \
    XDG_CACHE_HOME="$dir/home/.cache" PULSE_RUNTIME_PATH="$dir/pulse" PULSE_STATE_PATH="$dir/pulse" \
    PULSE_CLIENTCONFIG="$dir/client.conf" PULSE_SERVER="unix:$dir/pulse/native" \
    SPEECHD_ADDRESS="unix_socket:$dir/speechd.sock"

# A run stopped before its --stop leaves its services behind: replace them.
stop_pid_file "$dir/speechd.pid"
stop_pid_file "$dir/pulseaudio.pid"

# As root PulseAudio warns that it is meant for users; a private daemon is what the tests need.
pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --use-pid-file=no \
    --load="module-native-protocol-unix socket=$dir/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=orvalo_null" \
    --load="module-virtual-source source_name=orvalo_mic master=orvalo_null.monitor" \
    >"$dir/pulseaudio.log" 2>&1 </dev/null &
echo $! >"$dir/pulseaudio.pid"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! pactl info >/dev/null 2>&1; then
    echo "start-audio: PulseAudio did not start (log: $dir/pulseaudio.log)" >&2
    stop_pid_file "$dir/pulseaudio.pid"
    exit 1
fi
pactl set-default-sink orvalo_null
pactl set-default-source orvalo_mic

speech-dispatcher -d -t 0 -c unix_socket -S "$dir/speechd.sock" -P "$dir/speechd.pid" \
    -L "$dir/speechd-log" >/dev/null 2>&1 </dev/null || true
speaks() { timeout 5 spd-say -w " " >/dev/null 2>&1; }
for _ in $(seq 50); do speaks && break; sleep 0.2; done
if ! speaks; then
    echo "start-audio: speech-dispatcher does not speak (log: $dir/speechd-log)" >&2
    stop_pid_file "$dir/speechd.pid"
    stop_pid_file "$dir/pulseaudio.pid"
    exit 1
fi
echo "start-audio: PulseAudio (orvalo_null, orvalo_mic) and speech-dispatcher run in $dir" >&2
printf "export PULSE_SERVER='%s' PULSE_CLIENTCONFIG='%s' SPEECHD_ADDRESS='%s'\n" \
    "$PULSE_SERVER" "$PULSE_CLIENTCONFIG" "$SPEECHD_ADDRESS"
