#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)"
exec ./build/release/app/playground-peril "$@"
