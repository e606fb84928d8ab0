#!/usr/bin/env bash
# Cross-builds the Windows programs and runs their tests under Wine, on a
# private Xvfb display (a free display number, stopped by process id) and in
# a Wine prefix inside build/windows/ (never ~/.wine).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
build="$root/build/windows"

"$root/scripts/build-windows.sh"
if [[ ! -f "$build/wine-prefix/system.reg" ]]; then
    echo "test-windows: creating the Wine prefix (once)"
    # Off any display, and its server stopped afterwards: Wine's desktop would
    # otherwise keep the caller's display, whose size limits the test windows.
    env -u DISPLAY "$build/wine-run.sh" wineboot --init >/dev/null 2>&1
    WINEPREFIX="$build/wine-prefix" wineserver --kill 2>/dev/null || true
fi

display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
stop() {
    # Wine's server for this prefix only, then our display.
    WINEPREFIX="$build/wine-prefix" wineserver --kill 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    rm -f "$display_file"
}
trap stop EXIT
for _ in $(seq 100); do
    [[ -s "$display_file" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "test-windows: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[[ -s "$display_file" ]] || { echo "test-windows: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

ctest --test-dir "$build" --output-on-failure --timeout 600
