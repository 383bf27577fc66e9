#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests: owned by the postgres user,
# listening only on a unix socket in its own temporary folder (no TCP).
#   pg-test-cluster.sh start                       prints the folder; the socket is in it
#   pg-test-cluster.sh stop DIR
#   pg-test-cluster.sh restart DIR [fast|immediate] restarts the server, as an administrator would
#   pg-test-cluster.sh halt DIR                     stops the server and keeps the cluster
#   pg-test-cluster.sh resume DIR                   starts a halted cluster again
set -euo pipefail
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

serve() {
    su postgres -s /bin/sh -c "'$bindir/pg_ctl' -D '$1/data' -l '$1/server.log' -w \
        -o \"-k $1 -c listen_addresses='' -c fsync=off -c max_connections=400\" start" >/dev/null
}

case "${1:-}" in
start)
    dir=$(mktemp -d /tmp/corvalenta-pg.XXXXXX)
    chown postgres: "$dir"
    chmod 700 "$dir"
    su postgres -s /bin/sh -c "'$bindir/initdb' -D '$dir/data' -A trust -U postgres -E UTF8 --no-locale" >"$dir/initdb.log" 2>&1
    serve "$dir"
    echo "$dir"
    ;;
stop)
    dir=${2:?folder of the cluster}
    su postgres -s /bin/sh -c "'$bindir/pg_ctl' -D '$dir/data' -m immediate -w stop" >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
restart)
    dir=${2:?folder of the cluster}
    mode=${3:-fast}
    case "$mode" in fast | immediate) ;; *) echo "restart mode: fast or immediate" >&2; exit 2 ;; esac
    su postgres -s /bin/sh -c "'$bindir/pg_ctl' -D '$dir/data' -l '$dir/server.log' -m $mode -w restart" >/dev/null
    ;;
halt)
    dir=${2:?folder of the cluster}
    su postgres -s /bin/sh -c "'$bindir/pg_ctl' -D '$dir/data' -m fast -w stop" >/dev/null
    ;;
resume)
    serve "${2:?folder of the cluster}"
    ;;
*)
    echo "usage: $0 start | stop DIR | restart DIR [fast|immediate] | halt DIR | resume DIR" >&2
    exit 2
    ;;
esac
