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
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y "${missing[@]}"
fi
# The ODBC drivers register themselves when their packages install; make
# sure of it on machines where they were installed before odbcinst was.
if ! odbcinst -q -d -n SQLite3 >/dev/null 2>&1; then
    printf '[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\n' > /tmp/corvalenta-sqlite3.ini
    odbcinst -i -d -f /tmp/corvalenta-sqlite3.ini
fi
if ! odbcinst -q -d -n 'PostgreSQL Unicode' >/dev/null 2>&1; then
    printf '[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode version)\nDriver=psqlodbcw.so\nSetup=libodbcpsqlS.so\n' > /tmp/corvalenta-psql.ini
    odbcinst -i -d -f /tmp/corvalenta-psql.ini
fi
