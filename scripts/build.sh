#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/
# (executables and the app library in build/bin/).
#
#   scripts/build.sh                    set-up, configure and build
#   scripts/build.sh --configure-only   set-up and configure
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
source "$root/scripts/timing.sh"
configure_only=false
if [[ "${1:-}" == --configure-only && $# == 1 ]]; then
    configure_only=true
elif [[ $# -gt 0 ]]; then
    echo "usage: build.sh [--configure-only]" >&2
    exit 2
fi
"$root/scripts/setup.sh"
timed build "configuring build/" cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    --log-level=WARNING
$configure_only && exit 0
timed build "building with $(nproc) jobs" cmake --build "$root/build" --parallel "$(nproc)"
