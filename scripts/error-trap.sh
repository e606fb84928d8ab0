# shellcheck shell=bash
# Sourced right after `set -euo pipefail` by every script: when a failing command
# stops the script, says which command, in which script and on which line, so no
# script ends with a bare exit status. Failures the script tolerates (an `if`
# test, `||`, the steps `timed` runs) stay silent, and so do those inside a
# command substitution, which does not stop by itself: the assignment that
# receives its status is the one reported.
set -o errtrace
trap 'report_failed_command "$?" "$BASH_COMMAND" "$LINENO"' ERR

report_failed_command() {  # STATUS COMMAND LINE
    [[ $- == *e* ]] || return 0
    local in_function="" from="from"
    [[ "${FUNCNAME[1]:-main}" != main ]] && in_function=" (in ${FUNCNAME[1]})"
    # A function's failing return is reported where the function was called.
    [[ "$2" == return* ]] && from="from a function that ended with"
    echo "${BASH_SOURCE[1]}: line $3$in_function: exit status $1 $from: $2" >&2
}
