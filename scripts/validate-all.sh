#!/usr/bin/env bash
# Measures how many shipped answers survive speech: for each of the 20 language
# pairs, orvalo_team speaks every answer with espeak-ng, recognises it with the
# real Whisper model and writes its report; then one table sums them up.
# Needs the real model (scripts/fetch-model.sh, or ORVALO_MODEL_DIR naming a
# folder that holds it); the tiny test model recognises nothing.
#
#   scripts/validate-all.sh [REPORT_FOLDER]   (default: build/validation)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/error-trap.sh"
reports="$(mkdir -p "${1:-$root/build/validation}" && cd "${1:-$root/build/validation}" && pwd)"
languages=(en es de pt pl)

"$root/scripts/build.sh"
[[ -n "${ORVALO_MODEL_DIR:-}" ]] || "$root/scripts/fetch-model.sh" "$root/build/bin"

# "Correct: 12" -> 12
strip() { local field="${1//\"/}"; echo "${field#*: }"; }

rows=()
for learning in "${languages[@]}"; do
    for known in "${languages[@]}"; do
        [[ "$known" != "$learning" ]] || continue
        echo "validate-all: $known -> $learning" >&2
        (cd "$reports" && "$root/build/bin/orvalo_team" "$known" "$learning" all >"$known-$learning.log")
        # Line 1 of a report: "Total: N";"Failed: N";"Correct: N";"Correct: P%"
        IFS=';' read -r total failed correct percent <"$reports/Validation_report_${learning}_all.csv"
        mv "$reports/Validation_report_${learning}_all.csv" "$reports/Validation_report_${known}_${learning}_all.csv"
        rows+=("$(printf '%-5s %-8s %6s %7s %6s %8s' "$known" "$learning" "$(strip "$total")" \
            "$(strip "$correct")" "$(strip "$failed")" "$(strip "$percent")")")
    done
done

printf '%-5s %-8s %6s %7s %6s %8s\n' known learning checks correct failed correct
printf '%s\n' "${rows[@]}"
echo "validate-all: reports and logs in $reports" >&2
