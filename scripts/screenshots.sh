#!/usr/bin/env bash
# Renders every screen of the window into docs/screenshots/ under a private
# Xvfb with Mesa (a faithful picture, unlike the offscreen platform), with a
# private HOME. Xvfb is stopped by its process id.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
out="$root/docs/screenshots"
cmake --build "$root/build" --target orvalo-shell-screenshots orvalo-student-screenshots orvalo-teacher-screenshots orvalo-progress-screenshots orvalo_assets >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/orvalo-screenshots.XXXXXX")"
cleanup() {
    "$root/scripts/start-xvfb.sh" --stop "$work/xvfb" || true
    rm -rf "$work"
}
trap cleanup EXIT
eval "$("$root/scripts/start-xvfb.sh" "$work/xvfb")"

mkdir -p "$out" "$work/home"
render() {
    env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work" DISPLAY="$DISPLAY" \
        QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic QT_QUICK_CONTROLS_STYLE=Material LANG=C.UTF-8 "$@"
}
render "$root/build/bin/orvalo-shell-screenshots" "$out" "$root/build/bin"
render "$root/build/bin/orvalo-student-screenshots" "$out"
render "$root/build/bin/orvalo-teacher-screenshots" "$out"
# The plots in both themes: their colours are chosen for each.
render env QT_QUICK_CONTROLS_MATERIAL_THEME=Light "$root/build/bin/orvalo-progress-screenshots" "$out" progress
render env QT_QUICK_CONTROLS_MATERIAL_THEME=Dark "$root/build/bin/orvalo-progress-screenshots" "$out" progress-dark
