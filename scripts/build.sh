#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/
# (executables and the app library in build/bin/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
source "$root/scripts/timing.sh"
"$root/scripts/setup.sh"
timed build "configuring build/" cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    --log-level=WARNING
timed build "building with $(nproc) jobs" cmake --build "$root/build" --parallel "$(nproc)"
