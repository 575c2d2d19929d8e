#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
# Only the game: the benchmarks and tools are not needed to play.
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target playground-peril
exec ./build/release/app/playground-peril "$@"
