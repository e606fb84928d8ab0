#!/usr/bin/env bash
# scripts/error-trap.sh: a script stopped by a failing command names the command,
# the script and the line; what the script tolerates (if, ||, a step run by
# `timed`, a command substitution whose status is handled) prints nothing and
# does not stop it.
#   error_trap_test.sh SOURCE_DIR
set -euo pipefail
source "$1/tests/scripts/prelude.sh" "$1"

# run_script BODY: runs BODY as a script that sources the trap and timing.sh.
run_script() {
    printf '#!/usr/bin/env bash\nset -euo pipefail\nsource "%s/scripts/error-trap.sh"\nsource "%s/scripts/timing.sh"\n%s\n' \
        "$source_dir" "$source_dir" "$1" >"$work/script.sh"
    status=0
    bash "$work/script.sh" >"$work/out" 2>"$work/err" </dev/null || status=$?
    out="$(cat "$work/out")"
    err="$(cat "$work/err")"
}

# check BODY EXIT_STATUS STANDARD_ERROR OUTPUT
# Lines 1-4 of the script are its header, so the body starts on line 5.
check() {
    run_script "$1"
    expect_eq "$status" "$2" "exit status of: $1"
    expect_eq "$err" "$3" "the report of: $1"
    expect_eq "$out" "$4" "the output of: $1"
}
check 'echo start; ls /nonexistent-orvalo-file 2>/dev/null; echo after' 2 \
    "$work/script.sh: line 5: exit status 2 from: ls /nonexistent-orvalo-file 2> /dev/null" start
# Once, where it failed, not again in each caller.
check $'inner() { echo start; false; echo after; }\nouter() { inner; }\nouter' 1 \
    "$work/script.sh: line 5 (in inner): exit status 1 from: false" start
check $'step() { return 3; }\necho start\nstep' 3 \
    "$work/script.sh: line 7: exit status 3 from a function that ended with: return 3" start
check $'listing="$(false; echo inside)"\necho "$listing"\nvalue="$(exit 4)"' 4 \
    "$work/script.sh: line 7: exit status 4 from: value=\"\$(exit 4)\"" inside
check $'if false; then :; fi\nfalse || echo tolerated\ngrep -q x /dev/null && echo never\necho end' 0 "" \
    $'tolerated\nend'
check $'step() { false; return 5; }\ntimed check "a step" step || echo "went on after $?"' 0 \
    "check: a step failed after 0 s" $'check: a step...\nwent on after 5'
check $'step() { return 6; }\ntimed check "a step" step\necho never' 6 \
    $'check: a step failed after 0 s\n'"$work/script.sh: line 6: exit status 6 from a function that ended with: return \"\$status\"" \
    "check: a step..."
echo "error trap: all cases passed"
