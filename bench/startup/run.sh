#!/usr/bin/env bash
# Start-up of the window: from process start to "First frame drawn" on standard
# output, for orvalo_team (its main view) and for a bare Qt Quick window, taken
# in turns in the same run under a private Xvfb with Mesa (scripts/start-xvfb.sh). Prints the medians
# and their ratio (target: at most 1.5).
#   bench/startup/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/error-trap.sh"
build="${1:-$root/build}"
runs="${2:-15}"
cmake --build "$build" --target orvalo_team bare_window_bench orvalo_assets >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/orvalo-startup-bench.XXXXXX")"
trap '"$root/scripts/start-xvfb.sh" --stop "$work/xvfb"; rm -rf "$work"' EXIT
eval "$("$root/scripts/start-xvfb.sh" "$work/xvfb")"
/usr/bin/python3 "$root/bench/startup/startup_bench.py" "$build/bin/orvalo_team" "$build/bin/bare_window_bench" \
    "$root/config/local-server.json" "$runs"
