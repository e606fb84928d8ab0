#!/usr/bin/env bash
# Runs the orvalo-server load bench and the practice history listing bench on
# SQLite and on a throw-away PostgreSQL. Needs a built tree (build/ or $1);
# prints one table per bench and backend.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/error-trap.sh"
build="${1:-$root/build}"
seconds="${ORVALO_BENCH_SECONDS:-5}"
pg_dir="$build/postgres"
pg_export="$("$root/scripts/start-postgres.sh" "$pg_dir")"
eval "$pg_export"
trap '"$root/scripts/start-postgres.sh" --stop "$pg_dir"' EXIT
for backend in sqlite postgres; do
    "$build/bin/server_load_bench" "$backend" "$seconds" >/dev/null
    "$build/bin/server_practice_bench" "$backend" >/dev/null
done
