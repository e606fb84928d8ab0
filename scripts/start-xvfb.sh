#!/usr/bin/env bash
# Starts a virtual display for tests that need one, private to one test run, on
# a free display number far above a desktop's own, which is never used or taken.
#   eval "$(scripts/start-xvfb.sh DIR)"    start; prints the line that exports DISPLAY
#   scripts/start-xvfb.sh --stop DIR       stop what was started in DIR, by process id
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/error-trap.sh"

stop=false
if [[ "${1:-}" == "--stop" ]]; then
    stop=true
    shift
fi
dir="${1:?usage: start-xvfb.sh [--stop] DIR}"
dir="$(mkdir -p "$dir" && cd "$dir" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/stop-process.sh"

stop_xvfb() {
    local pid
    [[ -f "$dir/xvfb.pid" ]] || return 0
    pid="$(cat "$dir/xvfb.pid")"
    stop_process "$pid"
    rm -f "$dir/xvfb.pid" "$dir/display"
}

stop_xvfb
if $stop; then
    exit 0
fi

command -v Xvfb xdpyinfo >/dev/null || { echo "start-xvfb: Xvfb or xdpyinfo is missing (apt-get install xvfb x11-utils)" >&2; exit 1; }

# Starts Xvfb on display $1 and waits until it accepts clients; -displayfd
# makes it write the number then. Prints the number.
start_on() {
    rm -f "$dir/display"
    Xvfb ":$1" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 </dev/null &
    echo $! >"$dir/xvfb.pid"
    for _ in $(seq 100); do
        [[ -s "$dir/display" ]] && break
        kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null || break
        sleep 0.1
    done
    tr -d '\n' <"$dir/display"
}

# A server in another container on this machine may hold a number's abstract
# socket, which clients try first, though no lock file here says so: Xvfb then
# says "server already running" (or ends), or a client reaches the other server
# and is refused. Such servers start at the low numbers and may come after our
# check, so a run starts at a random high number and tries the next ones until
# a client gets through to ours.
usable() {
    [[ "$display" =~ ^[0-9]+$ ]] && ! grep -q "server already running" "$dir/xvfb.log" &&
        xdpyinfo -display ":$display" >/dev/null 2>&1
}
first=$(( 100 + RANDOM % 800 ))
display="$(start_on "$first")"
for candidate in $(seq "$(( first + 1 ))" "$(( first + 20 ))"); do
    usable && break
    stop_xvfb
    display="$(start_on "$candidate")"
done
if ! usable; then
    echo "start-xvfb: Xvfb did not start (log: $dir/xvfb.log)" >&2
    stop_xvfb
    exit 1
fi
echo "start-xvfb: Xvfb runs on display :$display" >&2
echo "export DISPLAY=':$display'"
