#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the main job: starts
# orvalo-server on its embedded SQLite database (accounts confirmed without
# e-mail), fetches the recognition model when it is not installed, then opens the
# Orvalo window configured for that server, where an account can be created.
# With arguments Orvalo runs its command-line lesson check by speech recognition
# for a language pair instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
usage() {
    cat <<'TEXT'
usage: scripts/run.sh                                        the window (needs a display)
       scripts/run.sh [--silent] KNOWN LEARNING TITLE|all    the lesson check, e.g. de en all
       scripts/run.sh --help
ORVALO_RUN_PORT: the server's port (default: a free one the server picks);
ORVALO_MODEL_DIR: a recognition model folder to use instead of installing the model.
Without the model (and no internet to fetch it) the window opens all the same, and
the check is skipped with a note.
TEXT
}
data_dir="$root/build/run/server-data"
log="$root/build/run/server.log"
arguments=("$@")

positional=0
for argument in "$@"; do
    case "$argument" in
        --help | -h) usage; exit 0 ;;
        --silent) ;;
        -*) echo "run: unknown option $argument" >&2; usage >&2; exit 2 ;;
        *) positional=$((positional + 1)) ;;
    esac
done
if ((${#arguments[@]} > 0 && positional != 3)); then
    echo "run: the lesson check needs KNOWN LEARNING TITLE|all" >&2
    usage >&2
    exit 2
fi
window=false
((${#arguments[@]} == 0)) && window=true
# Qt would abort without one; a platform chosen in QT_QPA_PLATFORM (offscreen, vnc) needs none.
if $window && [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]]; then
    echo "run: the Orvalo window needs a graphical desktop (a display): neither DISPLAY nor WAYLAND_DISPLAY" \
        "is set. Run it from a desktop session, or run the lesson check: scripts/run.sh KNOWN LEARNING all" >&2
    exit 1
fi

"$root/scripts/build.sh"
mapfile -t lessons < <(find "$root/build/bin/assets/lessons" -name '*.json' | sort)
"$root/build/bin/orvalo-lesson" check "${lessons[@]}" >/dev/null
echo "run: ${#lessons[@]} shipped lessons are valid"

# The server logs the address it bound once it listens: that line in its own log,
# while it still runs, proves that the port answering is its own and not another
# program's. Port 0 lets it pick a free one.
mkdir -p "$data_dir"
"$root/build/bin/orvalo-server" --data-dir "$data_dir" --listen "127.0.0.1:${ORVALO_RUN_PORT:-0}" --auto-confirm \
    >"$log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 100); do
    kill -0 "$server_pid" 2>/dev/null || break
    port="$(sed -n 's/.*event=listening address=127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")"
    [[ -n "$port" ]] && curl -fsS "http://127.0.0.1:$port/healthz" >/dev/null 2>&1 && break
    port=""
    sleep 0.1
done
if [[ -z "$port" ]] || ! kill -0 "$server_pid" 2>/dev/null; then
    cat "$log" >&2
    echo "run: orvalo-server did not start listening on 127.0.0.1:${ORVALO_RUN_PORT:-(a free port)} (log above)" >&2
    exit 1
fi
echo "run: orvalo-server listens on 127.0.0.1:$port (log: build/run/server.log)"

# Student mode, teacher mode's voice features and the lesson check need the
# recognition model; ORVALO_MODEL_DIR names a model folder to use instead of the
# installed model assets.
if [[ -z "${ORVALO_MODEL_DIR:-}" ]] && ! "$root/scripts/fetch-model.sh" "$root/build/bin"; then
    if ! $window; then
        echo "run: the lesson check by speech recognition needs the recognition model (see above); skipped"
        exit 0
    fi
    echo "run: the recognition model is not installed (see above); the window opens without it, and Orvalo" \
        "offers to download it when a screen needs it"
fi
cd "$root"
config="$root/build/run/local-server.json"
sed "s/127.0.0.1:8787/127.0.0.1:$port/g" "$root/config/local-server.json" >"$config"
ORVALO_CONFIG="$config" "$root/build/bin/orvalo_team" "${arguments[@]}"
