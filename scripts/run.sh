#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the main job: starts
# orvalo-server on its embedded SQLite database (accounts confirmed without
# e-mail), then opens the Orvalo window configured for that server, where an
# account can be created. With arguments Orvalo runs its command-line lesson
# check by speech recognition for a language pair instead:
#
#   scripts/run.sh                                  the window
#   scripts/run.sh KNOWN LEARNING TITLE|all         the lesson check, e.g. de en all
#
# ORVALO_RUN_PORT chooses the server's port (default 8787); ORVALO_MODEL_DIR, a
# recognition model folder to use instead of installing the model. Without the
# model (and no internet to fetch it) the check is skipped with a note.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
port="${ORVALO_RUN_PORT:-8787}"
data_dir="$root/build/run/server-data"
arguments=("$@")

"$root/scripts/build.sh"
mapfile -t lessons < <(find "$root/build/bin/assets/lessons" -name '*.json' | sort)
"$root/build/bin/orvalo-lesson" check "${lessons[@]}" >/dev/null
echo "run: ${#lessons[@]} shipped lessons are valid"

mkdir -p "$data_dir"
"$root/build/bin/orvalo-server" --data-dir "$data_dir" --listen "127.0.0.1:$port" --auto-confirm \
    >"$root/build/run/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    curl -fsS "http://127.0.0.1:$port/healthz" >/dev/null 2>&1 && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$root/build/run/server.log" >&2; exit 1; }
    sleep 0.2
done
echo "run: orvalo-server listens on 127.0.0.1:$port (log: build/run/server.log)"

# The lesson check needs the recognition model; ORVALO_MODEL_DIR names a model
# folder to use instead of the installed model assets. The window starts without it.
if ((${#arguments[@]} > 0)) && [[ -z "${ORVALO_MODEL_DIR:-}" ]] &&
    ! "$root/scripts/fetch-model.sh" "$root/build/bin"; then
    echo "run: the lesson check by speech recognition needs the recognition model (see above); skipped"
    exit 0
fi
cd "$root"
config="$root/config/local-server.json"
if [[ "$port" != 8787 ]]; then
    config="$root/build/run/local-server.json"
    sed "s/127.0.0.1:8787/127.0.0.1:$port/g" "$root/config/local-server.json" >"$config"
fi
ORVALO_CONFIG="$config" "$root/build/bin/orvalo_team" "${arguments[@]}"
