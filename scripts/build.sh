#!/usr/bin/env bash
# Configures and builds into build/: everything (the program, the tools, the
# tests and the benchmarks), or only the targets named (run.sh builds just
# the program: build.sh corvalenta).
set -euo pipefail
cd "$(dirname "$0")/.."
# CORVALENTA_JOBS=N builds with N compilers at a time (each takes up to
# about 1 GiB); by default, one a core.
jobs="${CORVALENTA_JOBS:-$(nproc)}"
case "$jobs" in
    '' | *[!0-9]*) jobs_ok=0 ;;
    *) [ "$((10#$jobs))" -ge 1 ] && jobs_ok=1 || jobs_ok=0 ;;
esac
if [ "$jobs_ok" = 0 ]; then
    echo "CORVALENTA_JOBS must be a whole number of compilers at a time, 1 or more (it is \"$jobs\")." >&2
    exit 2
fi
jobs="$((10#$jobs))"
# The build folder is written by whoever builds: in a clone that another
# user made or built (root's, say), this one cannot, and CMake would only
# say so in a wall of errors.
me="$(id -un)"
for place in build/build.ninja build/CMakeCache.txt build .; do
    if [ -e "$place" ]; then
        if [ ! -w "$place" ]; then
            owner="$(stat -c %U -- "$place")"
            echo "$me cannot build here: $(pwd)/$place belongs to $owner and is not writable for $me. Run this as" \
                "$owner, or clone the program into a folder of your own and run it there." >&2
            exit 1
        fi
        [ "$place" != build ] || break
    fi
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
    cmake --build build -j "$jobs" --target "$@"
else
    cmake --build build -j "$jobs"
fi
