#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL cluster
# on a unix socket, runs every test through CTest and stops the cluster,
# also when tests fail.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
pgdir=$("$here/scripts/pg-test-cluster.sh" start)
trap '"$here/scripts/pg-test-cluster.sh" stop "$pgdir"' EXIT
export CORVALENTA_TEST_PG="Driver=PostgreSQL Unicode;Servername=$pgdir;Port=5432;Username=postgres;Database=postgres;"
cd "$here/build"
# CORVALENTA_JOBS=N runs N tests at a time, as it builds; by default one a core.
ctest --output-on-failure -j "${CORVALENTA_JOBS:-$(nproc)}" --timeout 600
