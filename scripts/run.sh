#!/usr/bin/env bash
# Installs what is missing, builds, registers the embedded SQLite data
# source "Corvalenta" when there is none, and starts the program.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
if ! odbcinst -q -s -n Corvalenta >/dev/null 2>&1; then
    data="${XDG_DATA_HOME:-$HOME/.local/share}/corvalenta"
    mkdir -p "$data"
    printf '[Corvalenta]\nDescription=Corvalenta hospital database\nDriver=SQLite3\nDatabase=%s/corvalenta.db\nTimeout=30000\n' "$data" \
        > /tmp/corvalenta-dsn.ini
    odbcinst -i -s -h -f /tmp/corvalenta-dsn.ini
    echo "Registered the data source Corvalenta: $data/corvalenta.db"
fi
cd "$here/build"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No desktop display here: starting the program on a virtual screen (xvfb-run)."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ./corvalenta "$@"
fi
exec ./corvalenta "$@"
