#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build/windows/bin/:
# orvalo_team.exe with its resources, the stand-in UI engine it is tested with
# and the Windows tests. Installs what is missing first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
build="$root/build/windows"
"$root/scripts/setup.sh" --test
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64.cmake"
cmake --build "$build" --parallel "$(nproc)"
