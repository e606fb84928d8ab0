# shellcheck shell=bash
# Sourced first by the script tests, with the source folder: the error trap, the
# checks of assert.sh, and a work folder ($work) removed when the test ends (a
# test that sets its own EXIT trap removes it there).
#   source "$1/tests/scripts/prelude.sh" "$1"
source_dir="$1"
source "$source_dir/scripts/error-trap.sh"
source "$source_dir/tests/scripts/assert.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
