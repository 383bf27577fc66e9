#!/usr/bin/env bash
# Configures and builds into build/: everything (the program, the tools, the
# tests and the benchmarks), or only the targets named (run.sh builds just
# the program: build.sh corvalenta).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
    cmake --build build --target "$@"
else
    cmake --build build
fi
