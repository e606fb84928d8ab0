#!/usr/bin/env bash
# scripts/run.sh around the real orvalo-server, from a copy of the scripts in a
# temporary tree where the build, the model download and the window are stand-ins
# writing down their calls: the usage and wrong arguments before anything is
# built, no display, a server on a port of its own, the model fetched before the
# window or the check, and a port already answered by another program.
#   run_script_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source "$1/tests/scripts/prelude.sh" "$1"
build_dir="$2"
source "$source_dir/scripts/stop-process.sh"
other_pid=""
trap 'stop_process "$other_pid"; rm -rf "$work"' EXIT

tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/config" "$tree/build/bin/assets/lessons"
cp "$source_dir"/scripts/{run.sh,error-trap.sh} "$tree/scripts/"
cp "$source_dir/config/local-server.json" "$tree/config/"
ln -s "$build_dir/bin/orvalo-server" "$tree/build/bin/orvalo-server"
stand_in() {  # PATH BODY: a script that writes its name and arguments in $work/calls, then runs BODY
    printf '#!/usr/bin/env bash\necho "${0##*/}${*:+ $*}" >>"%s/calls"\n%s\n' "$work" "$2" >"$1"
    chmod +x "$1"
}
stand_in "$tree/scripts/build.sh" ""
stand_in "$tree/build/bin/orvalo-lesson" ""
stand_in "$tree/scripts/fetch-model.sh" 'echo "fetch-model: the download failed (no internet access?)." >&2; exit 1'
# The window: reaches the server its configuration names.
stand_in "$tree/build/bin/orvalo_team" '
url="$(sed -n "s|.*\"url\": \"\(http://[^/]*\)/ov-main\".*|\1|p" "$ORVALO_CONFIG")"
curl -fsS "$url/healthz" >/dev/null && echo "reached $url" >>"'"$work"'/calls"'

run() {  # ARGS...: status, out, err and calls of a run without a display
    : >"$work/calls"
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ORVALO_MODEL_DIR "${environment[@]}" \
        "$tree/scripts/run.sh" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    out="$(cat "$work/out")"
    err="$(cat "$work/err")"
    calls="$(cat "$work/calls")"
}

# Refused or answered before anything is built: ARGS|STATUS|STANDARD ERROR HOLDS
environment=()
for case in "--help|0|" "--bogus|2|run: unknown option --bogus" "de en|2|needs KNOWN LEARNING TITLE|all" \
    "|1|the Orvalo window needs a graphical desktop (a display)"; do
    IFS='|' read -r arguments expected_status expected_err <<<"$case"
    read -r -a words <<<"$arguments"
    run "${words[@]}"
    expect_eq "$status" "$expected_status" "run.sh $arguments: exit status ($err)"
    expect_eq "$calls" "" "run.sh $arguments: calls"
    expect_contains "$err" "$expected_err" "run.sh $arguments"
    ((expected_status == 1)) || expect_contains "$out$err" "scripts/run.sh [--silent] KNOWN LEARNING TITLE|all" \
        "run.sh $arguments: usage"
done

# The window on a platform that needs no display: the server's own port, the model
# asked for first, the window opened without it.
environment=(QT_QPA_PLATFORM=offscreen)
run
expect_eq "$status" 0 "window: $err"
port="$(sed -n 's/^run: orvalo-server listens on 127.0.0.1:\([0-9]*\) .*/\1/p' <<<"$out")"
[[ "$port" =~ ^[0-9]+$ && "$port" != 0 ]] || fail "window: no port in: $out"
expect_contains "$(cat "$tree/build/run/server.log")" "event=listening address=127.0.0.1:$port" "window: server log"
expect_eq "$calls" "build.sh
orvalo-lesson check
fetch-model.sh $tree/build/bin
orvalo_team
reached http://127.0.0.1:$port" "window: calls"
expect_contains "$out" "the window opens without it" "window"

# The check without the model is skipped, after the same attempt to fetch it.
run de en all
expect_eq "$status" 0 "check: $err"
expect_contains "$out" "the lesson check by speech recognition needs the recognition model" "check"
expect_eq "$(tail -n 1 <<<"$calls")" "fetch-model.sh $tree/build/bin" "check: calls"

# ORVALO_RUN_PORT taken by another program that answers /healthz: the server's
# failure is reported, and nothing runs against the other program.
python3 -c '
import http.server, sys
class Healthy(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.end_headers()
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Healthy)
print(server.server_address[1], flush=True)
server.serve_forever()' >"$work/other-port" &
other_pid=$!
for _ in $(seq 50); do [[ -s "$work/other-port" ]] && break; sleep 0.1; done
other_port="$(cat "$work/other-port")"
curl -fsS "http://127.0.0.1:$other_port/healthz" >/dev/null || fail "the other program does not answer"
environment=(QT_QPA_PLATFORM=offscreen ORVALO_RUN_PORT="$other_port")
run
expect_eq "$status" 1 "port taken: exit status ($out)"
expect_contains "$err" "run: orvalo-server did not start listening on 127.0.0.1:$other_port" "port taken"
expect_contains "$err" "Cannot listen on 127.0.0.1:$other_port" "port taken: the server's reason"
[[ "$calls" != *orvalo_team* ]] || fail "port taken: the window opened against the other program"
echo "run.sh: all cases passed"
