#!/usr/bin/env bash
# Installs what is missing, builds, registers the embedded SQLite data
# source "Corvalenta" when there is none, and starts the program.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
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
cd "$here/build"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No desktop display here: starting the program on a virtual screen (xvfb-run)."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ./corvalenta "$@"
fi
exec ./corvalenta "$@"
