#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests: owned by the postgres user,
# listening only on a unix socket in its own temporary folder (no TCP).
#   pg-test-cluster.sh start                       prints the folder; the socket is in it
#   pg-test-cluster.sh start-tcp                   prints the folder and the port at which the server
#                                                  also listens on 127.0.0.1 (a free one from 25439 up;
#                                                  the port stays the cluster's, halted or not, until `stop`)
#   pg-test-cluster.sh stop DIR
#   pg-test-cluster.sh restart DIR [fast|immediate] restarts the server, as an administrator would
#   pg-test-cluster.sh halt DIR [fast|immediate]    stops the server and keeps the cluster
#   pg-test-cluster.sh resume DIR                   starts a halted cluster again
# A primary with a synchronous streaming standby, each a cluster as above:
#   pg-test-cluster.sh pair                        prints the primary's folder and the standby's, one line each
#   pg-test-cluster.sh promote DIR                 makes the standby in DIR a primary
# `stop`, `halt`, `resume` and `restart` work on either folder of a pair.
set -euo pipefail
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

as_postgres() {
    su postgres -s /bin/sh -c "$1"
}

# Starts the server of a cluster folder; a primary of a pair has its
# replication settings in the file `options` beside its data.
serve() {
    local extra=""
    [ -f "$1/options" ] && extra=$(cat "$1/options")
    as_postgres "'$bindir/pg_ctl' -D '$1/data' -l '$1/server.log' -w \
        -o \"-k $1 -c listen_addresses='' -c fsync=off -c max_connections=400 $extra\" start" >/dev/null
}

new_folder() {
    local dir
    dir=$(mktemp -d /tmp/corvalenta-pg.XXXXXX)
    chown postgres: "$dir"
    chmod 700 "$dir"
    echo "$dir"
}

case "${1:-}" in
start)
    dir=$(new_folder)
    as_postgres "'$bindir/initdb' -D '$dir/data' -A trust -U postgres -E UTF8 --no-locale" >"$dir/initdb.log" 2>&1
    serve "$dir"
    echo "$dir"
    ;;
start-tcp)
    dir=$(new_folder)
    as_postgres "'$bindir/initdb' -D '$dir/data' -A trust -U postgres -E UTF8 --no-locale" >"$dir/initdb.log" 2>&1
    # Five-digit ports, so that two of them make a list longer than the
    # PostgreSQL ODBC driver keeps; below the kernel's range of ports for
    # outgoing connections and listeners on port 0, so that none of those
    # lands on a halted server's port. A cluster keeps its port in the file
    # `port` until it is stopped: a test that halted its server to see it
    # refuse must not find another test's server answering there.
    for port in $(seq 25439 25638); do
        grep -qsx "$port" /tmp/corvalenta-pg.*/port && continue
        echo "$port" >"$dir/port"
        echo "-p $port -c listen_addresses=127.0.0.1" >"$dir/options"
        chown postgres: "$dir/options"
        if serve "$dir" 2>/dev/null; then
            echo "$dir"
            echo "$port"
            exit 0
        fi
        rm -f "$dir/port"
    done
    echo "no free port for the server" >&2
    rm -rf "$dir"
    exit 1
    ;;
pair)
    primary=$(new_folder)
    standby=$(new_folder)
    as_postgres "'$bindir/initdb' -D '$primary/data' -A trust -U postgres -E UTF8 --no-locale" >"$primary/initdb.log" 2>&1
    # A commit returns only once the standby has applied it: a save that was
    # reported saved survives the primary's loss, and a report read on the
    # standby sees it. The standby's own copy of the settings has no
    # synchronous standby to wait for, so that once promoted it commits alone.
    echo "-c synchronous_standby_names=standby1 -c synchronous_commit=remote_apply" >"$primary/options"
    chown postgres: "$primary/options"
    serve "$primary"
    # -R writes the standby's primary_conninfo with the name the primary
    # waits for.
    as_postgres "'$bindir/pg_basebackup' -d 'host=$primary port=5432 user=postgres application_name=standby1' \
        -D '$standby/data' -R -X stream" >"$standby/basebackup.log" 2>&1
    serve "$standby"
    # Until the standby streams as the synchronous one, a commit on the
    # primary would wait for it.
    for _ in $(seq 1 300); do
        state=$(as_postgres "'$bindir/psql' -h '$primary' -U postgres -At -c \
            \"select sync_state from pg_stat_replication where application_name = 'standby1'\"" 2>/dev/null || true)
        [ "$state" = sync ] && break
        sleep 0.1
    done
    [ "$state" = sync ] || { echo "the standby did not become synchronous" >&2; exit 1; }
    echo "$primary"
    echo "$standby"
    ;;
promote)
    dir=${2:?folder of the standby}
    as_postgres "'$bindir/pg_ctl' -D '$dir/data' -w promote" >/dev/null
    ;;
stop)
    dir=${2:?folder of the cluster}
    as_postgres "'$bindir/pg_ctl' -D '$dir/data' -m immediate -w stop" >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
restart)
    dir=${2:?folder of the cluster}
    mode=${3:-fast}
    case "$mode" in fast | immediate) ;; *) echo "restart mode: fast or immediate" >&2; exit 2 ;; esac
    as_postgres "'$bindir/pg_ctl' -D '$dir/data' -l '$dir/server.log' -m $mode -w restart" >/dev/null
    ;;
halt)
    dir=${2:?folder of the cluster}
    mode=${3:-fast}
    case "$mode" in fast | immediate) ;; *) echo "halt mode: fast or immediate" >&2; exit 2 ;; esac
    as_postgres "'$bindir/pg_ctl' -D '$dir/data' -m $mode -w stop" >/dev/null
    ;;
resume)
    serve "${2:?folder of the cluster}"
    ;;
*)
    echo "usage: $0 start | start-tcp | pair | promote DIR | stop DIR | restart DIR [fast|immediate] | halt DIR [fast|immediate] | resume DIR" >&2
    exit 2
    ;;
esac
