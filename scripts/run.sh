#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the main job:
# every shipped lesson is checked with orvalo-lesson.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
mapfile -t lessons < <(find "$root/build/bin/assets/lessons" -name '*.json' | sort)
"$root/build/bin/orvalo-lesson" check "${lessons[@]}"
