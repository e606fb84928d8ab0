#!/usr/bin/env bash
# Starts a throw-away PostgreSQL cluster for the server tests and prints the
# line that exports its URL:   eval "$(scripts/start-postgres.sh DIR)"
# Stop it with:                scripts/start-postgres.sh --stop DIR
# The cluster lives in DIR (created), listens only on a Unix socket there and
# trusts local connections. As root it runs as the postgres account; when that
# account cannot reach DIR (a checkout under /root), the cluster lives in a
# folder of its own in /tmp, named in DIR/location and removed by --stop.
# Fails loudly when PostgreSQL is not installed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/error-trap.sh"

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

if $stop; then
    cluster="$dir"
    [[ -f "$dir/location" ]] && cluster="$(cat "$dir/location")"
    if [[ -f "$cluster/data/postmaster.pid" ]]; then
        postmaster="$(head -n 1 "$cluster/data/postmaster.pid")"
        as_owner "$bin/pg_ctl" -D "$cluster/data" -m fast -w stop >&2
        # pg_ctl returns once the pid file is gone; the postmaster may still be exiting.
        for _ in $(seq 50); do kill -0 "$postmaster" 2>/dev/null || break; sleep 0.1; done
    fi
    if [[ -f "$dir/location" ]]; then
        rm -rf "$cluster"
        rm -f "$dir/location"
    fi
    exit 0
fi

cluster="$dir"
if [[ "$(id -u)" == 0 ]]; then
    if [[ -f "$dir/location" ]]; then
        cluster="$(cat "$dir/location")"
    else
        chown postgres "$dir"
        if ! runuser -u postgres -- test -w "$dir"; then
            cluster="$(mktemp -d /tmp/orvalo-postgres.XXXXXX)"
            chown postgres "$cluster"
            echo "$cluster" >"$dir/location"
        fi
    fi
fi
data="$cluster/data"
if [[ ! -f "$data/PG_VERSION" ]]; then
    as_owner "$bin/initdb" -D "$data" -U postgres --auth=trust --encoding=UTF8 --no-locale >/dev/null
fi
if ! as_owner "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    as_owner "$bin/pg_ctl" -D "$data" -w -l "$cluster/server.log" \
        -o "-c listen_addresses='' -c unix_socket_directories='$cluster' -c max_connections=200 -c fsync=off" \
        start >&2
fi
if ! as_owner "$bin/psql" -h "$cluster" -U postgres -Atqc "SELECT 1 FROM pg_database WHERE datname = 'orvalo_test'" \
    postgres | grep -q 1; then
    as_owner "$bin/psql" -h "$cluster" -U postgres -qc "CREATE DATABASE orvalo_test" postgres
fi
echo "export ORVALO_TEST_POSTGRES_URL='postgresql:///orvalo_test?host=$cluster&user=postgres'"
