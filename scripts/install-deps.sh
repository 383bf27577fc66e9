#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# when any of them is missing. Run as root.
set -euo pipefail
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6sql6-odbc libgl-dev
    unixodbc unixodbc-dev odbcinst libsqliteodbc libsqlite3-dev odbc-postgresql
    libssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    postgresql
    xvfb xauth
    # xwininfo: the tests see which windows the program has open on a virtual screen.
    x11-utils
    poppler-utils
    cups-client
    # The fonts the screens were drawn for, by families of the same widths
    # (Arial/MS Sans Serif, Times New Roman, Courier New, Calibri, Cambria).
    fonts-liberation fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "These Debian packages are missing: ${missing[*]}. Only root installs them: run this again as root." >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y "${missing[@]}"
fi
# The ODBC drivers register themselves when their packages install; make
# sure of it on machines where they were installed before odbcinst was. Each
# entry goes through a file of a fresh name (mktemp): a fixed name in /tmp
# could be a link that another user placed there, which root would follow.
register_driver() {
    local name="$1" entry="$2" file
    odbcinst -q -d -n "$name" >/dev/null 2>&1 && return 0
    file="$(mktemp)"
    printf '%s' "$entry" >"$file"
    odbcinst -i -d -f "$file" || { rm -f "$file"; return 1; }
    rm -f "$file"
}
register_driver SQLite3 $'[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\n'
register_driver 'PostgreSQL Unicode' \
    $'[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode version)\nDriver=psqlodbcw.so\nSetup=libodbcpsqlS.so\n'
