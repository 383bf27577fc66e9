#!/usr/bin/env bash
# Installs what is missing, builds, registers the embedded SQLite data
# source "Corvalenta" when there is none, makes the settings file and the
# data source's database readable by their owner only (on every run), and
# starts the program.
#   run.sh --check   does the same, but instead of the window runs the
#                    start check: what the program would find, and whether
#                    it is ready to print (exit code 0 when it is).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"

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
created=0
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
    created=1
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
if [ "$created" = 1 ]; then
    # A new database is empty: offer to make it ready before the window opens.
    later="$here/build/corvalenta --first-day"
    if [ -t 0 ] && [ -t 1 ]; then
        read -r -p "Make the new database ready now (its tables, two passwords, the hospital's details and the papers)? [Y/n] " answer
        case "$answer" in
            [nN]*) echo "Later: $later (or \"Initialise Database\" in the program)." ;;
            *) ./corvalenta --first-day || echo "Not finished: run $later again." ;;
        esac
    else
        echo "The new database is empty: make it ready with $later (or \"Initialise Database\" in the program)."
    fi
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No desktop display here: starting the program on a virtual screen (xvfb-run)."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ./corvalenta "$@"
fi
exec ./corvalenta "$@"
