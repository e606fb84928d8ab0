#!/usr/bin/env bash
# Starts the audio services the speech tests use, private to one test run:
# a PulseAudio server with a null sink ("orvalo_null") whose monitor feeds a
# virtual microphone ("orvalo_mic"), both the defaults, and speech-dispatcher
# (espeak-ng) speaking into it. The PulseAudio server is PulseAudio itself, or,
# where only PipeWire is installed (a PipeWire desktop), a private PipeWire with
# WirePlumber and pipewire-pulse that opens no sound card. Everything lives in
# DIR (own sockets, runtime and state folders), so a sound server or
# speech-dispatcher of the desktop is neither seen nor touched.
# ORVALO_TEST_SOUND_SERVER=pipewire (or pulseaudio) chooses when both are installed.
#   eval "$(scripts/start-audio.sh DIR)"    start; prints the lines that export the addresses
#   scripts/start-audio.sh --stop DIR       stop what was started in DIR, by process id
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/error-trap.sh"

stop=false
if [[ "${1:-}" == "--stop" ]]; then
    stop=true
    shift
fi
dir="${1:?usage: start-audio.sh [--stop] DIR}"
dir="$(mkdir -p "$dir" && cd "$dir" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/stop-process.sh"

stop_pid_file() {
    local pid_file="$1" pid
    [[ -f "$pid_file" ]] || return 0
    pid="$(cat "$pid_file")"
    stop_process "$pid"
    rm -f "$pid_file"
}

stop_all() {
    local service
    for service in speechd pipewire-pulse wireplumber pipewire dbus pulseaudio; do
        stop_pid_file "$dir/$service.pid"
    done
}

if $stop; then
    stop_all
    exit 0
fi

# Everything the services and their clients write stays in DIR.
mkdir -p "$dir/home" "$dir/runtime" "$dir/pulse" "$dir/speechd-log"
chmod 700 "$dir/runtime" "$dir/pulse"
printf 'autospawn = no\n' >"$dir/client.conf"
export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/home/.config" \
    XDG_CACHE_HOME="$dir/home/.cache" PULSE_RUNTIME_PATH="$dir/pulse" PULSE_STATE_PATH="$dir/pulse" \
    PULSE_CLIENTCONFIG="$dir/client.conf" PULSE_SERVER="unix:$dir/pulse/native" \
    SPEECHD_ADDRESS="unix_socket:$dir/speechd.sock" DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/runtime/bus"
# A locale every Debian system has: speech-dispatcher ends at start when the caller's
# names one that is not installed.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE

# A run stopped before its --stop leaves its services behind: replace them.
stop_all
# Whatever fails or interrupts from here on stops what was started.
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start() {  # NAME COMMAND...: in the background, its process id in DIR/NAME.pid
    local name="$1"
    shift
    "$@" >"$dir/$name.log" 2>&1 </dev/null &
    echo $! >"$dir/$name.pid"
}

sound_server="${ORVALO_TEST_SOUND_SERVER:-}"
if [[ -z "$sound_server" ]]; then
    sound_server=pulseaudio
    command -v pulseaudio >/dev/null || sound_server=pipewire
fi
if [[ "$sound_server" == pulseaudio ]]; then
    # As root PulseAudio warns that it is meant for users; a private daemon is what the tests need.
    start pulseaudio pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --use-pid-file=no \
        --load="module-native-protocol-unix socket=$dir/pulse/native auth-anonymous=1" \
        --load="module-null-sink sink_name=orvalo_null" \
        --load="module-remap-source source_name=orvalo_mic master=orvalo_null.monitor"
else
    # WirePlumber's device monitors stay off (after the configs that switch them on,
    # before they start): the desktop's own PipeWire owns the sound cards.
    mkdir -p "$XDG_CONFIG_HOME/wireplumber/main.lua.d" "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
    printf 'alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n' \
        >"$XDG_CONFIG_HOME/wireplumber/main.lua.d/51-orvalo-no-devices.lua"
    printf 'bluez_monitor.enabled = false\n' >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/51-orvalo-no-devices.lua"
    # WirePlumber needs a session bus: a private one that starts no services.
    cat >"$dir/dbus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$DBUS_SESSION_BUS_ADDRESS</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
    start dbus dbus-daemon --config-file="$dir/dbus.conf" --nofork --nopidfile
    for _ in $(seq 50); do [[ -S "$XDG_RUNTIME_DIR/bus" ]] && break; sleep 0.1; done
    start pipewire pipewire
    for _ in $(seq 50); do [[ -S "$XDG_RUNTIME_DIR/pipewire-0" ]] && break; sleep 0.1; done
    start wireplumber wireplumber
    start pipewire-pulse pipewire-pulse
fi
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! pactl info >/dev/null 2>&1; then
    echo "start-audio: the $sound_server sound server did not start (logs: $dir/*.log)" >&2
    exit 1
fi
if [[ "$sound_server" != pulseaudio ]]; then
    pactl load-module module-null-sink sink_name=orvalo_null >/dev/null
    pactl load-module module-remap-source source_name=orvalo_mic master=orvalo_null.monitor >/dev/null
fi
# PipeWire keeps the defaults in its session manager's metadata, there once WirePlumber is ready.
for _ in $(seq 50); do
    pactl set-default-sink orvalo_null 2>/dev/null && pactl set-default-source orvalo_mic 2>/dev/null && break
    sleep 0.1
done
pactl set-default-sink orvalo_null
pactl set-default-source orvalo_mic

speech-dispatcher -d -t 0 -c unix_socket -S "$dir/speechd.sock" -P "$dir/speechd.pid" \
    -L "$dir/speechd-log" >/dev/null 2>&1 </dev/null || true
speaks() { timeout 5 spd-say -w " " >/dev/null 2>&1; }
for _ in $(seq 50); do speaks && break; sleep 0.2; done
if ! speaks; then
    echo "start-audio: speech-dispatcher does not speak (log: $dir/speechd-log)" >&2
    exit 1
fi
trap - EXIT INT TERM
echo "start-audio: $sound_server (orvalo_null, orvalo_mic) and speech-dispatcher run in $dir" >&2
printf "export PULSE_SERVER='%s' PULSE_CLIENTCONFIG='%s' SPEECHD_ADDRESS='%s'\n" \
    "$PULSE_SERVER" "$PULSE_CLIENTCONFIG" "$SPEECHD_ADDRESS"
