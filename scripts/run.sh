#!/usr/bin/env bash
# Installs what is missing, builds, registers the embedded SQLite data
# source "Corvalenta" when there is none, makes the settings file and the
# data source's database readable by their owner only (on every run), and
# starts the program.
#   run.sh --check   does the same, but instead of the window runs the
#                    start check: what the program would find, and whether
#                    it is ready to print (exit code 0 when it is, 2 when
#                    the database is empty).
#   run.sh --virtual-screen
#                    where there is no desktop display, starts the window on
#                    a virtual screen (xvfb-run) that nobody sees; without it,
#                    run.sh there says how to start the program on a desktop.
# Whenever the database is empty, run.sh offers in a terminal to make it
# ready (corvalenta --first-day) before the window opens.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
check=0
virtual=0
case "${1:-}" in
--check) check=1; shift ;;
--virtual-screen) virtual=1; shift ;;
esac
"$here/scripts/install-deps.sh"
# Only the program and what it needs: the tests and the benchmarks are
# built by scripts/test.sh.
if [ ! -x "$here/build/corvalenta" ]; then
    echo "Building the program for the first time: this takes some minutes (about 3 on 8 cores, longer on fewer or busy"
    echo "ones); the build shows its progress as [done/all] steps."
fi
"$here/scripts/build.sh" corvalenta

# The program by its name: a link on the PATH, where root may make one and
# nothing else of that name is there. Only to a program that nobody else
# can replace: the program, and every folder from it up to /, belong to
# root (or to the user running this) and no other user may write them (a
# folder with the sticky bit, as /tmp, keeps others from replacing what
# they do not own). Root would otherwise run whatever another user put there.
unsafe_because() {
    local p me owner
    me="$(id -u)"
    p="$(readlink -f "$1")" || { echo "$1 cannot be found"; return; }
    while :; do
        owner="$(stat -c %u "$p")"
        if [ "$owner" != 0 ] && [ "$owner" != "$me" ]; then
            echo "$p belongs to $(stat -c %U "$p"), another user"
            return
        fi
        if [ -n "$(find "$p" -maxdepth 0 -perm /022)" ] && { [ ! -d "$p" ] || [ ! -k "$p" ]; }; then
            echo "$p may be changed by other users than its owner"
            return
        fi
        [ "$p" = / ] && return
        p="$(dirname "$p")"
    done
}
bindir="${CORVALENTA_BIN_DIR:-/usr/local/bin}"
if [ "$(id -u)" = 0 ] && [ -d "$bindir" ]; then
    # The link names the program by the path that was checked, every link
    # on the way resolved: a link in the path that another user owns (this
    # folder reached through it) could later be pointed elsewhere.
    program="$(readlink -f "$here/build/corvalenta" || true)"
    unsafe="$(unsafe_because "${program:-$here/build/corvalenta}")"
    if [ -z "$unsafe" ]; then
        if [ ! -e "$bindir/corvalenta" ] || [ -L "$bindir/corvalenta" ]; then
            ln -sfn "$program" "$bindir/corvalenta"
        fi
    else
        # A link made before to this program goes too.
        if [ -L "$bindir/corvalenta" ] && { [ "$(readlink "$bindir/corvalenta")" = "$here/build/corvalenta" ] ||
            [ "$(readlink "$bindir/corvalenta")" = "$program" ]; }; then
            rm -f "$bindir/corvalenta"
        fi
        echo "The program is not linked onto the PATH as $bindir/corvalenta: $unsafe, so root could be made to run" \
            "another program. Start it as $here/build/corvalenta."
    fi
fi
prog="$here/build/corvalenta"
if [ "$(readlink -f "$(command -v corvalenta 2>/dev/null || true)" 2>/dev/null || true)" = "$(readlink -f "$prog")" ]; then
    prog=corvalenta
fi

# The settings file, the data-source file and the database hold secrets or
# patients' data: everything made from here on is readable by its owner only.
umask 077
settings="${CORVALENTA_SETTINGS:-${XDG_CONFIG_HOME:-$HOME/.config}/corvalenta/corvalenta.ini}"
if [ ! -e "$settings" ]; then
    mkdir -p "$(dirname "$settings")"
    : > "$settings"
    chmod 600 "$settings"
    echo "Created the settings file $settings (readable by its owner only)."
fi
# Kept private on every run: a file copied in, or loosened since, is made
# private again before the program reads it.
private() {
    [ -e "$1" ] || return 0
    chmod 600 "$1" 2>/dev/null || echo "Could not make $1 readable by its owner only: it is not yours." >&2
}
private "$settings"
if ! odbcinst -q -s -n Corvalenta >/dev/null 2>&1; then
    data="${XDG_DATA_HOME:-$HOME/.local/share}/corvalenta"
    mkdir -p "$data"
    # An empty file is a new database to SQLite; made here, it is private
    # from the start, and SQLite gives its journals the same mode.
    if [ ! -e "$data/corvalenta.db" ]; then
        : > "$data/corvalenta.db"
        chmod 600 "$data/corvalenta.db"
    fi
    dsn="$(mktemp)"
    trap 'rm -f "$dsn"' EXIT
    printf '[Corvalenta]\nDescription=Corvalenta hospital database\nDriver=SQLite3\nDatabase=%s/corvalenta.db\nTimeout=30000\n' "$data" \
        > "$dsn"
    odbcinst -i -s -h -f "$dsn"
    rm -f "$dsn"
    trap - EXIT
    echo "Registered the data source Corvalenta: $data/corvalenta.db"
fi
# The database file of the data source, and SQLite's journals beside it.
database="$(odbcinst -q -s -n Corvalenta 2>/dev/null | sed -n 's/^[[:space:]]*Database[[:space:]]*=[[:space:]]*//p' | head -n 1 || true)"
if [ -n "$database" ] && [ -f "$database" ]; then
    for f in "$database" "$database-journal" "$database-wal" "$database-shm"; do
        private "$f"
    done
fi
cd "$here/build"
if [ "$check" = 1 ]; then
    exec ./corvalenta --check
fi
# The start check says whether the database is empty (exit code 2); an
# empty one is offered its first day whenever the program starts, not only
# the first time the data source is made.
state=0
./corvalenta --check >/dev/null 2>&1 || state=$?
if [ "$state" = 2 ]; then
    if [ -t 0 ] && [ -t 1 ]; then
        # Ctrl-D (no answer) is taken as "not now".
        read -r -p "The database is empty. Make it ready now (its tables, two passwords, the hospital's details and the papers)? [Y/n] " answer || { answer=n; echo; }
        case "$answer" in
            [nN]*) echo "Later: $prog --first-day (or \"Initialise Database\" in the program)." ;;
            *) ./corvalenta --first-day || echo "Not finished: run $prog --first-day again." ;;
        esac
        state=0
        ./corvalenta --check >/dev/null 2>&1 || state=$?
    else
        echo "The database is empty: make it ready with $prog --first-day (or \"Initialise Database\" in the program)."
    fi
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if [ "$state" = 2 ]; then
        # A window on a virtual screen would offer "Initialise Database" to nobody.
        echo "No desktop display here, and the database is empty: the program does not start on a screen nobody sees."
        echo "Make the database ready in a terminal with $prog --first-day, then run this again."
        exit 1
    fi
    if [ "$virtual" = 1 ]; then
        echo "No desktop display here: starting the program on a virtual screen (xvfb-run), as asked; nobody sees it," \
            "and it runs until it is stopped (Ctrl-C)."
        exec xvfb-run -a -s "-screen 0 1280x1024x24" ./corvalenta "$@"
    fi
    if [ "$state" = 0 ]; then
        echo "The database is ready: the program starts normally and prints every paper."
    else
        echo "The database answers, but is not ready to print every paper: $prog --check says what it lacks."
    fi
    echo "No desktop display here, so the window is not started. Start it on a desktop of this machine ($prog), or" \
        "from another machine over SSH with X forwarding (ssh -X root@$(hostname 2>/dev/null || echo this-machine), then $prog)."
    echo "To start it here on a virtual screen that nobody sees: $here/scripts/run.sh --virtual-screen"
    exit 0
fi
exec ./corvalenta "$@"
