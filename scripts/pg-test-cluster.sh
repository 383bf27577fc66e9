#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests: owned by the postgres user,
# listening only on a unix socket in its own temporary folder (no TCP).
#   pg-test-cluster.sh start   prints the folder; the socket is in it
#   pg-test-cluster.sh stop DIR
set -euo pipefail
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
case "${1:-}" in
start)
    dir=$(mktemp -d /tmp/corvalenta-pg.XXXXXX)
    chown postgres: "$dir"
    chmod 700 "$dir"
    su postgres -s /bin/sh -c "'$bindir/initdb' -D '$dir/data' -A trust -U postgres -E UTF8 --no-locale" >"$dir/initdb.log" 2>&1
    su postgres -s /bin/sh -c "'$bindir/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w \
        -o \"-k $dir -c listen_addresses='' -c fsync=off -c max_connections=400\" start" >/dev/null
    echo "$dir"
    ;;
stop)
    dir=${2:?folder of the cluster}
    su postgres -s /bin/sh -c "'$bindir/pg_ctl' -D '$dir/data' -m immediate -w stop" >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start | stop DIR" >&2
    exit 2
    ;;
esac
