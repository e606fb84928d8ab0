# shellcheck shell=bash
# Sourced by the scripts: `timed PREFIX WHAT COMMAND...` prints what a long step
# does, runs it, and prints how long it took ("PREFIX: WHAT took 42 s").
timed() {
    local prefix="$1" what="$2" started=$SECONDS status=0
    shift 2
    echo "$prefix: $what..."
    "$@" || status=$?
    if ((status == 0)); then
        echo "$prefix: $what took $((SECONDS - started)) s"
    else
        echo "$prefix: $what failed after $((SECONDS - started)) s" >&2
    fi
    return "$status"
}
