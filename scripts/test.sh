#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (window tests under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset default
cmake --build --preset default -j "$jobs"
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
# Window tests need a display; xvfb-run gives them one with Mesa's software GL.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset default -j "$jobs" "$@"
