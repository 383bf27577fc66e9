#!/usr/bin/env bash
# Installs what is missing, builds, registers the embedded SQLite data
# source "Corvalenta" when unixODBC knows no data source of the program's
# name, makes the settings file and the SQLite database of the program's
# data source readable by their owner only (on every run), and starts the
# program. Which data source and database are the program's, the program
# itself says (corvalenta --data-source). `run.sh --help` says how it is used.
# Whenever the database is empty, run.sh offers in a terminal to make it
# ready (corvalenta --first-day) before the window opens.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
    cat <<'EOF'
Usage: scripts/run.sh [--check | --virtual-screen]
Installs what is missing (as root), builds the program, registers the SQLite
data source "Corvalenta" when unixODBC knows no data source of the program's
name, and starts the program.

  --check           instead of the window, print what the program would find
                    at start; exit 0 when it would start normally and print
                    every paper, 2 when the database is empty, 3 when no
                    database answers, 4 when only a standby does, 5 when the
                    database's first day is not finished, 6 when no save can
                    be made (two servers take saves, or the one reached is an
                    old primary), 1 otherwise
  --virtual-screen  where there is no desktop display, start the window on a
                    virtual screen (Xvfb) that nobody sees, until it is
                    stopped (Ctrl-C, or kill with run.sh's process number)
  -h, --help        print this text and exit

The program's own commands (--first-day, --su-password, --master-password,
--guard-sql, --check, --data-source) are typed after its name: corvalenta --first-day.
EOF
}

check=0
virtual=0
while [ $# -gt 0 ]; do
    case "$1" in
    --check | --virtual-screen)
        # One way to start: the window on a virtual screen, or the check.
        if [ "$check" = 1 ] || [ "$virtual" = 1 ]; then
            echo "run.sh: one option only: $1 comes after another" >&2
            usage >&2
            exit 2
        fi
        if [ "$1" = --check ]; then check=1; else virtual=1; fi
        ;;
    -h | --help)
        usage
        exit 0
        ;;
    *)
        echo "run.sh: unknown option: $1" >&2
        usage >&2
        exit 2
        ;;
    esac
    shift
done
"$here/scripts/install-deps.sh"
# Only the program and what it needs: the tests and the benchmarks are
# built by scripts/test.sh.
if [ ! -x "$here/build/corvalenta" ]; then
    echo "Building the program for the first time: this takes some minutes (about 4 on 8 cores, longer on fewer or busy"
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
me="$(id -un)"
# The reason a system call gave, from a tool's message ("mkdir: cannot create
# directory '/x': Read-only file system" gives "Read-only file system").
reason_of() {
    local said="${1##*: }"
    echo "${said:-it could not}"
}
# What run.sh must make and cannot is said in words, with what to do, and
# nothing else is started.
cannot_make() {
    local what="$1" path="$2" said="$3" instead="$4" home_hint=""
    # Only a place under HOME may be a read-only HOME, and only a read-only
    # file system is one (a plain refusal is the place's owner or mode).
    case "$path:$said" in
        "$HOME"*:*"Read-only file system"*) home_hint=" (a read-only HOME: mount it writable)" ;;
    esac
    echo "run.sh cannot make $what $path: $(reason_of "$said")." >&2
    echo "It needs that place writable by $me. Make it so$home_hint, or $instead; then run this again." >&2
    exit 1
}
settings="${CORVALENTA_SETTINGS:-${XDG_CONFIG_HOME:-$HOME/.config}/corvalenta/corvalenta.ini}"
if [ ! -e "$settings" ]; then
    settings_elsewhere="name another settings file, in a folder of yours that can be written, with CORVALENTA_SETTINGS=FILE"
    said="$(mkdir -p -- "$(dirname "$settings")" 2>&1)" ||
        cannot_make "the folder of the settings file" "$(dirname "$settings")" "$said" "$settings_elsewhere"
    said="$( (: >"$settings") 2>&1)" || cannot_make "the settings file" "$settings" "$said" "$settings_elsewhere"
    chmod 600 "$settings"
    echo "Created the settings file $settings (readable by its owner only)."
fi
# Kept private on every run: a file copied in, or loosened since, is made
# private again before the program reads it. A file already private is
# left untouched (a read-only file system refuses even a chmod that
# changes nothing).
private() {
    local mode said
    [ -e "$1" ] || return 0
    mode="$(stat -L -c %a -- "$1")"
    [ "$mode" = 600 ] && return 0
    said="$(chmod 600 -- "$1" 2>&1)" && return 0
    if [ "$(id -u)" != 0 ] && [ "$(stat -L -c %u -- "$1")" != "$(id -u)" ]; then
        echo "Could not make $1 readable by its owner only: it belongs to $(stat -L -c %U -- "$1"), not to $me." \
            "Its owner (or root) makes it private with chmod 600 $1, or copy it to a file of your own." >&2
    else
        echo "Could not make $1 readable by its owner only: $(reason_of "$said"). It stays readable as mode $mode" \
            "shows; make it private with chmod 600 $1 where it can be changed (a read-only file system: mount it" \
            "writable)." >&2
    fi
}
private "$settings"

# What the program finds of its data source (corvalenta --data-source): the
# data source that unixODBC must know (DataSource, empty when the settings'
# connection string names its driver), whether it knows it (Registered), and
# the SQLite database file that the driver opens for the program run in
# build/ (SQLiteDatabase, empty when the data source is not on SQLite). The
# program just built is asked, run from where it is started below: run.sh
# reads neither the settings nor unixODBC's files itself, so that it acts
# on the very data source that the program opens. When the program does not
# answer whole, nothing is known: nothing is registered and no database is
# made private, rather than guessed at.
facts=""
learn_data_source() {
    local said="" code=0
    said="$(cd "$here/build" && ./corvalenta --data-source)" || code=$?
    facts=""
    if [ "$code" = 0 ] && grep -qx 'Registered=\(yes\|no\)' <<<"$said" && grep -q '^SQLiteDatabase=' <<<"$said"; then
        facts="$said"
        return 0
    fi
    echo "run.sh could not learn the program's data source from $here/build/corvalenta --data-source (exit code" \
        "$code${said:+, saying: $said}), so it registers no data source and makes no database readable by its owner" \
        "only." >&2
    return 1
}
# The value of a key of the program's answer.
fact() {
    awk -v k="$1" 'index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }' <<<"$facts"
}

if learn_data_source && [ "$(fact Registered)" = no ]; then
    # The files of this user's and of the system's data sources, where
    # unixODBC and odbcinst read and write them: $ODBCINI, else .odbc.ini in
    # the account's home of the password file (not $HOME); odbc.ini in
    # $ODBCSYSINI, else in /etc.
    odbcfiles="$(odbcinst -j 2>/dev/null || true)"
    userfile="$(sed -n 's/^USER DATA SOURCES\.*:[[:space:]]*//p' <<<"$odbcfiles")"
    [ -n "$userfile" ] || userfile="the file of this user's data sources that odbcinst -j names"
    systemfile="$(sed -n 's/^SYSTEM DATA SOURCES\.*:[[:space:]]*//p' <<<"$odbcfiles")"
    systemfile="${systemfile:-/etc/odbc.ini}"
    source="$(fact DataSource)"
    if [ "${source,,}" = corvalenta ]; then
        data="${XDG_DATA_HOME:-$HOME/.local/share}/corvalenta"
        data_elsewhere="name a writable folder of yours for the database with XDG_DATA_HOME=FOLDER"
        said="$(mkdir -p -- "$data" 2>&1)" || cannot_make "the database's folder" "$data" "$said" "$data_elsewhere"
        # An empty file is a new database to SQLite; made here, it is private
        # from the start, and SQLite gives its journals the same mode.
        if [ ! -e "$data/corvalenta.db" ]; then
            said="$( (: >"$data/corvalenta.db") 2>&1)" ||
                cannot_make "the database file" "$data/corvalenta.db" "$said" "$data_elsewhere"
            chmod 600 "$data/corvalenta.db"
        fi
        # The data source's entry goes through a temporary file: a full
        # temporary folder is said as such, not as printf's write error.
        no_tmp="name another folder for temporary files with TMPDIR=FOLDER, or free some space in ${TMPDIR:-/tmp}"
        said="$(mktemp 2>&1)" || cannot_make "the data source's temporary file" "${TMPDIR:-/tmp}" "$said" "$no_tmp"
        dsn="$said"
        trap 'rm -f "$dsn"' EXIT
        if ! said="$( { printf '[Corvalenta]\nDescription=Corvalenta hospital database\nDriver=SQLite3\nDatabase=%s/corvalenta.db\nTimeout=30000\n' "$data" \
            > "$dsn"; } 2>&1)"; then
            rm -f "$dsn"
            cannot_make "the data source's temporary file" "$dsn" "$said" "$no_tmp"
        fi
        # -h: into the file of this user's data sources, beside those already there.
        if ! said="$(odbcinst -i -s -h -f "$dsn" 2>&1)"; then
            rm -f "$dsn"
            echo "run.sh cannot register the data source Corvalenta in $userfile: odbcinst said: ${said:-nothing}" >&2
            ro=""
            case "$said" in *"Read-only file system"*) ro=" (a read-only HOME: mount it writable)" ;; esac
            echo "unixODBC keeps this user's data sources in that file, which must be writable by $me$ro, or name" \
                "another with ODBCINI=FILE; then run this again." >&2
            exit 1
        fi
        rm -f "$dsn"
        trap - EXIT
        echo "Registered the data source Corvalenta in $userfile (unixODBC's file of this user's data sources, as" \
            "odbcinst -j names it), on the SQLite database $data/corvalenta.db (under \$XDG_DATA_HOME, else" \
            "\$HOME/.local/share)."
        # Its database as the program now finds it.
        learn_data_source || true
    else
        echo "The program's data source $source is not registered: unixODBC looks for it in $userfile and in" \
            "$systemfile (odbcinst -q -s lists the data sources it knows)." >&2
    fi
fi

# Only a regular file that SQLite would take for a database (an empty one, or
# one that begins with its header), and never the program: whatever else
# bears the name stays as it is.
is_database_file() {
    [ -f "$1" ] && ! [ "$1" -ef "$here/build/corvalenta" ] || return 1
    [ -s "$1" ] || return 0
    [ "$(head -c 16 -- "$1" 2>/dev/null | tr '\0' '@')" = "SQLite format 3@" ]
}
database="$(fact SQLiteDatabase)"
if [ -n "$database" ] && is_database_file "$database"; then
    private "$database"
    # SQLite's journals beside it.
    for f in "$database-journal" "$database-wal" "$database-shm"; do
        if [ -f "$f" ] && ! [ "$f" -ef "$here/build/corvalenta" ]; then
            private "$f"
        fi
    done
fi

cd "$here/build"
if [ "$check" = 1 ]; then
    exec ./corvalenta --check
fi

# Every program that run.sh waits for from here on (the start check, the
# first day, the window) runs as its child, not its replacement: a signal to
# run.sh (Ctrl-C, kill) is passed on to it, run.sh waits for it to end, takes
# away what it made (a runtime folder of its own, the virtual screen), leaves
# the terminal as it found it (its echo on, should a program have been ended
# at a secret prompt), and exits 128 + the signal's number; otherwise with
# the program's own code.
screen_dir=""
xvfb_pid=""
xvfb_display=""
runtime_dir=""
check_lines=""
signal_note=""
asking=0
child_pid=""
child_code=0
caught=""
terminal=""
if [ -t 0 ]; then
    terminal="$(stty -g 2>/dev/null || true)"
fi
pass_signal() {
    if [ -n "$child_pid" ]; then
        # SIGTERM for any of them: a child started in the background of a
        # script ignores SIGINT (and so takes Ctrl-C once, from here). The
        # signal that came is noted for it (CORVALENTA_SIGNAL_NOTE), so that
        # it names the one the user sent.
        [ -z "$signal_note" ] || echo "$caught" >"$signal_note" 2>/dev/null || true
        kill -TERM "$child_pid" 2>/dev/null || true
    fi
}
signal_code() {
    echo $((128 + $(kill -l "$caught")))
}
end_run() {
    if [ -n "$child_pid" ]; then
        kill -TERM "$child_pid" 2>/dev/null || true
        wait "$child_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        # A second signal ends the wait early: the screen is given up to 10
        # seconds to close (it takes its socket away as it does), then ended.
        for _ in $(seq 100); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$xvfb_pid" 2>/dev/null; then
            kill -KILL "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
            # Ended so, it leaves its socket and lock behind.
            if [ -n "$xvfb_display" ]; then
                rm -f "/tmp/.X11-unix/X$xvfb_display" "/tmp/.X$xvfb_display-lock"
            fi
        fi
    fi
    [ -z "$screen_dir" ] || rm -rf "$screen_dir"
    [ -z "$runtime_dir" ] || rm -rf "$runtime_dir"
    [ -z "$check_lines" ] || rm -f "$check_lines"
    [ -z "$signal_note" ] || rm -f "$signal_note"
    # Only where it changed: setting a terminal from the background would
    # stop run.sh.
    if [ -n "$terminal" ] && [ "$(stty -g 2>/dev/null || true)" != "$terminal" ]; then
        stty "$terminal" 2>/dev/null || true
    fi
}
trap end_run EXIT
# At a question of run.sh's own, a signal ends run.sh at once: bash would
# otherwise take up the question again after a trapped Ctrl-C.
on_signal() {
    caught="$1"
    pass_signal
    if [ "$asking" = 1 ]; then
        # A terminal that hung up (SIGHUP) takes no line end.
        echo || true
        exit "$(signal_code)"
    fi
}
for sig in HUP INT TERM; do
    # shellcheck disable=SC2064
    trap "on_signal $sig" "$sig"
done
if signal_note="$(mktemp 2>/dev/null)"; then
    export CORVALENTA_SIGNAL_NOTE="$signal_note"
else
    signal_note=""
fi
stop_if_signalled() {
    [ -z "$caught" ] || exit "$(signal_code)"
}
# Runs "$@" as run.sh's child until it ends (a signal ends each wait early),
# on run.sh's own terminal where it has one (a child started so would
# otherwise read nothing); its exit code is left in child_code.
child() {
    stop_if_signalled
    if [ -t 0 ]; then
        "$@" <&0 &
    else
        "$@" &
    fi
    child_pid=$!
    while :; do
        child_code=0
        wait "$child_pid" || child_code=$?
        kill -0 "$child_pid" 2>/dev/null || break
    done
    child_pid=""
    stop_if_signalled
}

# What the program's own start check finds (its exit code in state, its
# lines in found), said on every road before any window: the check's own
# words of what it waits for (a server that does not answer) reach the
# terminal as it waits.
state=0
found=""
read_state() {
    state=0
    # As a child, so that a signal ends a check that waits for a frozen
    # server at once; its lines go through a file of its own. Where the
    # temporary folder takes no file, the check runs as before and a signal
    # ends run.sh once the check gives up (within its 15 seconds).
    if check_lines="$(mktemp 2>/dev/null)"; then
        child ./corvalenta --check >"$check_lines"
        state=$child_code
        found="$(cat "$check_lines")"
        rm -f "$check_lines"
        check_lines=""
    else
        check_lines=""
        found="$(./corvalenta --check)" || state=$?
    fi
    stop_if_signalled
}
# The check's lines, indented under what run.sh says of them: all of them,
# or its findings: the server it reached, its warnings (two servers that
# take saves, a standby that does not answer: each names the servers and
# what to do) and its verdict (the last).
say_check() {
    if [ "$1" = all ]; then
        sed 's/^/  /' <<<"$found"
    else
        { grep -e '^The program reached the database server ' -e '^Warning: ' <<<"$(sed '$d' <<<"$found")" || true
          tail -n 1 <<<"$found"; } | sed 's/^/  /'
    fi
}
say_found() {
    case "$state" in
        0) echo "The database is ready: the program starts normally and prints every paper." ;;
        1) echo "The database answers, but is not ready to print every paper ($prog --check says all it finds):"
           say_check verdict ;;
        2) echo "The database is empty: make it ready with $prog --first-day (or \"Initialise Database\" in the program)." ;;
        3) echo "No database answered, so the program would read and write nothing. $prog --check says why:"
           say_check all ;;
        4) echo "Only a standby answered, which only reads: nothing can be saved until it is promoted or the primary" \
               "is back ($prog --check says all it finds):"
           say_check verdict ;;
        5) echo "The database's first day is not finished: $prog --first-day finishes it, asking only for what is missing."
           say_check verdict ;;
        6) echo "Nothing can be saved: the database answers, but the program refuses every save there ($prog --check" \
               "says all it finds):"
           say_check verdict ;;
        *) echo "The start check ended with exit code $state, which this script does not know; $prog --check said:"
           say_check all ;;
    esac
}

# An empty database, or one whose first day was stopped part-way, is offered
# its first day whenever the program starts, not only the first time the
# data source is made.
read_state
declined=0
if { [ "$state" = 2 ] || [ "$state" = 5 ]; } && [ -t 0 ] && [ -t 1 ]; then
    if [ "$state" = 2 ]; then
        question="The database is empty. Make it ready now (its tables, two passwords, the hospital's details and the papers)? [Y/n] "
    else
        say_found
        question="Finish its first day now? [Y/n] "
    fi
    # Ctrl-D (no answer) is taken as "not now". A signal that comes between
    # the prompt and bash's wait for the line would have its trap run only
    # after Enter: the line is waited for a second at a time, and the trap
    # runs (and ends run.sh) at the latest when the second is up.
    # What was typed when a second is up (the line ended by Ctrl-D, or every
    # key on a terminal that passes keys on one at a time) is kept, and the
    # rest added to it.
    asking=1
    printf '%s' "$question" >&2
    answer=""
    while :; do
        waited=0
        part=""
        IFS= read -r -t 1 part || waited=$?
        answer+="$part"
        [ "$waited" -gt 128 ] || break
    done
    answer="${answer#"${answer%%[![:space:]]*}"}"
    [ "$waited" = 0 ] || { stop_if_signalled; answer=n; echo; }
    asking=0
    case "$answer" in
        [nN]*)
            echo "Later: $prog --first-day (or \"Initialise Database\" in the program)."
            declined=1 ;;
        *)
            # What is still missing then, whatever stopped it, the check says below.
            child ./corvalenta --first-day ;;
    esac
    read_state
fi
if [ "$declined" = 0 ] || { [ "$state" != 2 ] && [ "$state" != 5 ]; }; then
    say_found
fi

# The window's runtime folder (XDG_RUNTIME_DIR): the session's, where it
# set one that is this user's own and private; else logind's folder of this
# user; else, as under su or on a machine without logind, a private folder
# of this run's own, which goes when the program ends. Qt wants one at
# every window start and says so on the terminal where there is none; the
# program keeps its output file (t.prn) in it.
private_folder_of_mine() {
    [ -n "$1" ] && [ -d "$1" ] && [ ! -L "$1" ] && [ "$(stat -c %u -- "$1")" = "$(id -u)" ] &&
        [ "$(stat -c %a -- "$1")" = 700 ]
}
give_runtime_folder() {
    private_folder_of_mine "${XDG_RUNTIME_DIR:-}" && return 0
    if private_folder_of_mine "/run/user/$(id -u)"; then
        export XDG_RUNTIME_DIR="/run/user/$(id -u)"
        return 0
    fi
    runtime_dir="$(mktemp -d "${TMPDIR:-/tmp}/corvalenta-runtime.XXXXXXXXXX")"
    export XDG_RUNTIME_DIR="$runtime_dir"
    echo "No private runtime folder from a desktop session (XDG_RUNTIME_DIR): this run's is $runtime_dir," \
        "removed when the program ends, with the output file (t.prn) in its folder corvalenta."
}

# The window as run.sh's child, where run.sh has something to take away when
# it ends (a runtime folder of its own, the virtual screen); run.sh then
# exits with the program's own code.
run_program() {
    child "$@"
    exit "$child_code"
}

# The window on a virtual screen of its own: Xvfb on a display it picks,
# which only holders of a fresh cookie in a private folder may reach.
on_virtual_screen() {
    local display=""
    screen_dir="$(mktemp -d "${TMPDIR:-/tmp}/corvalenta-screen.XXXXXXXXXX")" || {
        echo "The virtual screen is not started: no private folder could be made for it in ${TMPDIR:-/tmp} (is it full?)." >&2
        exit 1
    }
    # A cookie for any display number (family "wild"), since Xvfb picks it.
    : >"$screen_dir/auth"
    printf 'ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 %s\n' \
        "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" | xauth -q -f "$screen_dir/auth" nmerge -
    # xauth says nothing and exits 0 where it cannot write (a full folder):
    # a screen started without its cookie would take any local user's
    # connection, who could then watch the program and type into it.
    if ! xauth -q -f "$screen_dir/auth" list 2>/dev/null | grep -q 'MIT-MAGIC-COOKIE-1'; then
        echo "The virtual screen is not started: its key (an X authority cookie) could not be written to" \
            "$screen_dir/auth (is ${TMPDIR:-/tmp} full?), and without it every user of this machine could see" \
            "the program and type into it. Free some space there, or set TMPDIR to another folder, and run this again." >&2
        exit 1
    fi
    # Xvfb writes its display number into the pipe once it takes connections.
    # In a session of its own: Ctrl-C on the terminal reaches run.sh and the
    # program, and the screen stays until the program has closed its windows.
    mkfifo "$screen_dir/ready"
    setsid Xvfb -displayfd 3 -auth "$screen_dir/auth" -nolisten tcp -screen 0 1280x1024x24 \
        3>"$screen_dir/ready" 2>"$screen_dir/log" &
    xvfb_pid=$!
    read -r display <"$screen_dir/ready" || true
    xvfb_display="$display"
    stop_if_signalled
    if [ -z "$display" ]; then
        echo "The virtual screen did not start; Xvfb said:" >&2
        cat "$screen_dir/log" >&2
        exit 1
    fi
    echo "On the virtual screen :$display; stop the program with Ctrl-C, or kill $$."
    give_runtime_folder
    run_program env DISPLAY=":$display" XAUTHORITY="$screen_dir/auth" ./corvalenta
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if [ "$state" = 2 ]; then
        # A window on a virtual screen would offer "Initialise Database" to nobody.
        echo "No desktop display here, and the database is empty: the program does not start on a screen nobody sees."
        echo "Make the database ready in a terminal with $prog --first-day, then run this again."
        exit 1
    fi
    if [ "$state" = 3 ] && [ "$virtual" = 1 ]; then
        # ... nor a window that would only say that no database answers.
        echo "No desktop display here, and no database answered: the program does not start on a screen nobody sees."
        echo "Put right what $prog --check says above, then run this again."
        exit 1
    fi
    if [ "$virtual" = 1 ]; then
        echo "No desktop display here: starting the program on a virtual screen (Xvfb), as asked; nobody sees it," \
            "and it runs until it is stopped."
        on_virtual_screen
    fi
    case "$state" in
        0 | 1 | 5) ;;
        # Its own exit code says that nothing can be saved, as the check's does.
        6) exit 6 ;;
        *) exit 1 ;;
    esac
    echo "No desktop display here, so the window is not started. Start it on a desktop of this machine ($prog), or" \
        "from another machine over SSH with X forwarding (ssh -X $me@$(hostname 2>/dev/null || echo this-machine), then $prog)."
    echo "To start it here on a virtual screen that nobody sees: $here/scripts/run.sh --virtual-screen"
    exit 0
fi
if [ "$virtual" = 1 ]; then
    echo "A desktop display is set here (${DISPLAY:-$WAYLAND_DISPLAY}): the window opens on it, not on a virtual screen."
fi
case "$state" in
    3) echo "The window opens to say why too." ;;
    4) echo "The window opens, but nothing can be saved there until a writable server answers." ;;
    6) echo "The window opens, but nothing can be saved there until the fault the check names is put right." ;;
esac
give_runtime_folder
[ -z "$runtime_dir" ] || run_program ./corvalenta
# The program takes the signals itself from here: nothing passes one on, and
# the EXIT trap does not run to take the note away.
[ -z "$signal_note" ] || rm -f "$signal_note"
unset CORVALENTA_SIGNAL_NOTE
exec ./corvalenta
