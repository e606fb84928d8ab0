#!/usr/bin/env bash
# Proves that the packages stand on their own: makes a clean Debian 12 root with
# mmdebstrap from this machine's apt sources, installs build/orvalo*_amd64.deb
# there with apt and only the dependencies they declare (no recommended ones),
# checks the installed programs, starts the installed app as an ordinary user on
# a private Xvfb and saves a screenshot of its first frame, signs up in its
# window against the server it starts for itself (the window test's helper,
# over AT-SPI) and saves a second one, and verifies the systemd unit. The root
# lives in a private folder under the temporary folder and is removed at the
# end, also on Ctrl-C; mmdebstrap mounts and unmounts its /proc, /sys and /dev.
#
#   sudo scripts/try-packages.sh [SCREENSHOT]   (default build/try-packages.png;
#                                               the second one is *-signed-up.png)
#
# Run scripts/package.sh first. Needs root (for chroot), mmdebstrap and Xvfb;
# takes a few minutes, most of them downloading.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
source "$root/scripts/stop-process.sh"

# Stops every process whose root is the clean root (the app, the server it
# started, the session bus), by process id, so mmdebstrap can unmount.
stop_processes_in() {  # ROOT
    local proc
    for proc in /proc/[0-9]*; do
        [[ "$(readlink "$proc/root" 2>/dev/null)" == "$1" ]] && stop_process "${proc#/proc/}"
    done
    return 0
}

# Runs a command in the root as the learner, with a session of their own
# (and its bus once sign_up has started one).
as_learner() {  # ROOT DISPLAY COMMAND...
    local clean="$1" display="$2"
    shift 2
    chroot --userspec=learner:learner "$clean" env -i HOME=/home/learner LANG=C.UTF-8 PATH=/usr/bin:/bin \
        XDG_RUNTIME_DIR=/run/user/learner DISPLAY="$display" ${bus:+DBUS_SESSION_BUS_ADDRESS="$bus"} "$@"
}

# Saves the whole display as a PNG once the window called Orvalo shows. The
# tools come after the app has started, so they cannot supply a library it lacks.
screenshot() {  # ROOT DISPLAY FILE
    chroot "$1" apt-get install --yes --quiet --no-install-recommends x11-utils x11-apps netpbm >/dev/null
    chroot "$1" xwininfo -display "$2" -root -tree | grep '"Orvalo"'
    chroot "$1" sh -c "xwd -display '$2' -root -silent | xwdtopnm 2>/dev/null | pnmtopng" >"$3"
    echo "try-packages: screenshot $3"
}

# Signs up in the installed app's window as a screen reader would drive it,
# with the window test's helper; the app is left running.
sign_up() {  # ROOT DISPLAY
    chroot "$1" apt-get install --yes --quiet --no-install-recommends python3-pyatspi at-spi2-core dbus-daemon \
        >/dev/null
    chroot "$1" install -d -o learner -g learner /tmp/e2e
    cp "$root/tests/desktop/window_e2e.py" "$root/tests/desktop/desktop_session.py" "$1/tmp/e2e/"
    bus="$(as_learner "$1" "$2" dbus-daemon --session --fork --print-address=1)"
    as_learner "$1" "$2" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 python3 - <<'EOF'
import subprocess
import sys

sys.path.insert(0, "/tmp/e2e")
import pyatspi
from window_e2e import Window

version = subprocess.run(["orvalo", "--version"], capture_output=True, text=True, check=True).stdout.split()[-1]
# The installed command, named on the accessibility bus as the helper expects
# (Qt names the application after argv[0]).
with open("/tmp/e2e/app.log", "w") as log:
    app = subprocess.Popen(["orvalo_team"], executable="/usr/bin/orvalo", stdout=log, stderr=subprocess.STDOUT)
window = Window(pyatspi, app, "/tmp/e2e/app.log")
window.press("Sign in")
window.press("Create account")
window.type_into("E-mail", "learner@example.com")
window.type_into("Password", "First#Pass1")
window.press("Create account")
window.find(f"Version {version}")
print("try-packages: signed up as learner@example.com; the mode selection shows")
EOF
}

# Runs inside mmdebstrap's customize hook, with the root's file systems mounted.
inside_root() {  # ROOT DISPLAY SCREENSHOT PACKAGES_FOLDER
    local clean="$1" display="$2" shot="$3" packages="$4" app file inside=()
    # shellcheck disable=SC2064  # the root's path, known now
    trap "stop_processes_in '$clean'" EXIT
    mkdir "$clean/tmp/packages"
    for file in "$packages"/*.deb; do
        cp "$file" "$clean/tmp/packages/"
        inside+=("/tmp/packages/${file##*/}")
    done
    echo "try-packages: installing ${inside[*]}"
    chroot "$clean" apt-get install --yes --quiet --no-install-recommends "${inside[@]}"
    chroot "$clean" orvalo-server --version
    chroot "$clean" orvalo-lesson --version
    chroot "$clean" orvalo --version

    chroot "$clean" useradd --create-home learner
    chroot "$clean" install -d -o learner -g learner -m 700 /run/user/learner
    as_learner "$clean" "$display" orvalo >"$packages/app.log" 2>&1 &
    app=$!
    sleep 20  # the window is shown at its first frame
    kill -0 "$app" || { echo "try-packages: the installed app ended:" >&2; cat "$packages/app.log" >&2; return 1; }
    screenshot "$clean" "$display" "$shot"
    echo "try-packages: the app's log:"
    cat "$packages/app.log"
    stop_processes_in "$clean"

    sign_up "$clean" "$display"
    screenshot "$clean" "$display" "${shot%.png}-signed-up.png"
    echo "try-packages: the app's log:"
    cat "$clean/tmp/e2e/app.log"
    stop_processes_in "$clean"

    # The unit as systemd on a Debian 12 machine sees it (lintian checks its manual page).
    chroot "$clean" apt-get install --yes --quiet --no-install-recommends systemd >/dev/null
    chroot "$clean" systemd-analyze verify --man=no /usr/lib/systemd/system/orvalo-server.service
    echo "try-packages: the unit verifies and runs" \
        "$(grep -o '^ExecStart=[^ ]*' "$clean/usr/lib/systemd/system/orvalo-server.service")"
}

if [[ "${1:-}" == --inside-root ]]; then
    shift
    inside_root "$@"
    exit
fi

screenshot="$(realpath -m "${1:-$root/build/try-packages.png}")"
shopt -s nullglob
packages=("$root"/build/orvalo_*_amd64.deb "$root"/build/orvalo-server_*_amd64.deb "$root"/build/orvalo-lesson_*_amd64.deb)
((${#packages[@]} == 3)) || { echo "try-packages: run scripts/package.sh first (build/orvalo*_amd64.deb)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/orvalo-try-packages.XXXXXX")"
chmod 755 "$work"  # apt downloads as its own user
# --one-file-system: should a mount be left behind, nothing of the host below it goes.
cleanup() {
    [[ -f "$work/keep-display.pid" ]] && stop_process "$(cat "$work/keep-display.pid")"
    "$root/scripts/start-xvfb.sh" --stop "$work/xvfb" || true
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir "$work/packages"
cp "${packages[@]}" "$work/packages/"
eval "$("$root/scripts/start-xvfb.sh" "$work/xvfb")"
# A client that stays keeps Xvfb from resetting each time the last one leaves:
# during a reset, a client connecting from the root (which reaches Xvfb only by
# its abstract socket, not the socket file in the host's /tmp) is refused.
xprop -display "$DISPLAY" -root -spy >/dev/null &
echo $! >"$work/keep-display.pid"

started=$SECONDS
TMPDIR="$work" mmdebstrap --mode=root --variant=apt --format=null --include=passwd \
    --customize-hook="\"$root/scripts/try-packages.sh\" --inside-root \"\$1\" '$DISPLAY' '$screenshot' '$work/packages'" \
    bookworm /dev/null /etc/apt/sources.list.d/debian.sources
echo "try-packages: the clean root took $((SECONDS - started)) s"
