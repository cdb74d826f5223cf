#!/usr/bin/env bash
# Start-up benchmark of the desktop shell: time from exec to the first painted
# frame of the start page, and the process tree's memory once idle, for
# talvora-pos against a bare WebKitGTK window (bench_startup_bare). Runs each
# RUNS times (default 5) under the current X display, or under xvfb-run when
# DISPLAY is not set, and prints medians; the last line holds the ratios.
#
# Usage: bench/startup/run.sh [BUILD_DIR]   (default: build)
# TALVORA_POS and BENCH_STARTUP_BARE override the executables' paths.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
shell=${TALVORA_POS:-$build/shell/app/talvora-pos}
bare=${BENCH_STARTUP_BARE:-$build/bench/startup/bench_startup_bare}
for exe in "$shell" "$bare"; do
  [[ -x $exe ]] || { echo "run.sh: $exe not built (cmake --build $build --target talvora-pos bench_startup_bare)" >&2; exit 1; }
done
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1920x1200x24" python3 "$here/measure.py" "$shell" "$bare" "${RUNS:-5}"
fi
exec python3 "$here/measure.py" "$shell" "$bare" "${RUNS:-5}"
