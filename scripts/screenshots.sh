#!/usr/bin/env bash
# Renders every screen of the window into docs/screenshots/ under a private
# Xvfb with Mesa (a faithful picture, unlike the offscreen platform), with a
# private HOME. Xvfb is stopped by its process id.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/docs/screenshots"
cmake --build "$root/build" --target orvalo-shell-screenshots orvalo_assets >/dev/null

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [[ -z "$xvfb_pid" ]] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# Xvfb picks a free display and writes its number into the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 display <"$work/display" || { echo "screenshots: Xvfb did not start" >&2; exit 1; }

mkdir -p "$out" "$work/home"
env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work" DISPLAY=":$display" \
    QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic LANG=C.UTF-8 \
    "$root/build/bin/orvalo-shell-screenshots" "$out" "$root/build/bin"
