#!/usr/bin/env bash
# Configures and builds into build/: everything (the program, the tools, the
# tests and the benchmarks), or only the targets named (run.sh builds just
# the program: build.sh corvalenta).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# CORVALENTA_JOBS=N builds with N compilers at a time (each takes up to
# about 1 GiB); by default, one a core.
jobs="${CORVALENTA_JOBS:-$(nproc)}"
case "$jobs" in
    '' | *[!0-9]* | 0)
        echo "CORVALENTA_JOBS must be a whole number of compilers at a time, 1 or more (it is \"$jobs\")." >&2
        exit 2 ;;
esac
if [ $# -gt 0 ]; then
    cmake --build build -j "$jobs" --target "$@"
else
    cmake --build build -j "$jobs"
fi
