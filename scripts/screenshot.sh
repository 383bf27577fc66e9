#!/usr/bin/env bash
# A picture of a screen of the program, on a virtual display:
#   scripts/screenshot.sh OUT.png [FORM] [GROUP]
#   scripts/screenshot.sh DIR all      (every screen, as DIR/FORM.png)
#   scripts/screenshot.sh --scale 1.5 DIR all   (the desktop at a scale)
# e.g. scripts/screenshot.sh /tmp/ward.png WardM 5
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--scale" ]; then
    export QT_SCALE_FACTOR="$2"
    shift 2
fi
out=$(realpath -m "$1"); shift
# What it needs, after run.sh as on a new machine: the packages (xvfb-run
# among them) and the tool itself, which run.sh does not build.
"$here/scripts/install-deps.sh" >&2
"$here/scripts/build.sh" corvalenta_screenshot >&2
cd "$here/build"
exec xvfb-run -a -s "-screen 0 1280x1024x24" ./corvalenta_screenshot "$out" "$@"
