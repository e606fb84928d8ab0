#!/usr/bin/env bash
# Starts a throw-away PostgreSQL cluster for the server tests and prints the
# line that exports its URL:   eval "$(scripts/start-postgres.sh DIR)"
# Stop it with:                scripts/start-postgres.sh --stop DIR
# The cluster lives in DIR (created), listens only on a Unix socket there and
# trusts local connections. Fails loudly when PostgreSQL is not installed.
set -euo pipefail

stop=false
if [[ "${1:-}" == "--stop" ]]; then
    stop=true
    shift
fi
dir="${1:?usage: start-postgres.sh [--stop] DIR}"
dir="$(mkdir -p "$dir" && cd "$dir" && pwd)"

bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [[ -z "$bin" || ! -x "$bin/initdb" ]]; then
    echo "start-postgres: PostgreSQL is not installed (apt-get install postgresql)" >&2
    exit 1
fi

# The server refuses to run as root; use the postgres account then.
as_owner() {
    if [[ "$(id -u)" == 0 ]]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

data="$dir/data"
if $stop; then
    if [[ -f "$data/postmaster.pid" ]]; then
        as_owner "$bin/pg_ctl" -D "$data" -m fast -w stop >&2
    fi
    exit 0
fi

if [[ "$(id -u)" == 0 ]]; then
    chown postgres "$dir"
fi
if [[ ! -f "$data/PG_VERSION" ]]; then
    as_owner "$bin/initdb" -D "$data" -U postgres --auth=trust --encoding=UTF8 --no-locale >/dev/null
fi
if ! as_owner "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    as_owner "$bin/pg_ctl" -D "$data" -w -l "$dir/server.log" \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c max_connections=200 -c fsync=off" \
        start >&2
fi
if ! as_owner "$bin/psql" -h "$dir" -U postgres -Atqc "SELECT 1 FROM pg_database WHERE datname = 'orvalo_test'" \
    postgres | grep -q 1; then
    as_owner "$bin/psql" -h "$dir" -U postgres -qc "CREATE DATABASE orvalo_test" postgres
fi
echo "export ORVALO_TEST_POSTGRES_URL='postgresql:///orvalo_test?host=$dir&user=postgres'"
