# shellcheck shell=bash
# Sourced by the script tests: small checks that stop the test with a reason.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
expect_eq() {  # expect_eq ACTUAL EXPECTED WHAT
    [[ "$1" == "$2" ]] || fail "$3: got '$1', expected '$2'"
}
expect_contains() {  # expect_contains TEXT PART WHAT
    [[ "$1" == *"$2"* ]] || fail "$3: '$2' not in: $1"
}
