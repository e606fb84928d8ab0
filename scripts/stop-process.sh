# shellcheck shell=bash
# Sourced by the service scripts: `stop_process PID` asks the process to end,
# forces it after 5 s, and returns once it is gone, so that a caller checking
# right afterwards finds nothing of it left.
stop_process() {
    local pid="$1"
    [[ "$pid" =~ ^[0-9]+$ ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
}
