#!/usr/bin/env bash
# Installs the Debian packages the game, its package and its tests need (with --fuzz, the fuzz
# targets too; with --web, the browser build and its browser tests), only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libglm-dev libbullet-dev librecast-dev
  libopenal-dev libsqlite3-dev libpng-dev nlohmann-json3-dev libtweeny-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang-format
  xvfb xauth xdotool libgl1-mesa-dri libglx-mesa0 libegl-mesa0 fonts-dejavu-core
  imagemagick sox
  dpkg-dev desktop-file-utils appstream librsvg2-bin
)
# The libFuzzer targets (the fuzz preset) build with clang.
for option in "$@"; do
  case "$option" in
    --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    # The browser build: Emscripten (with Node for its tools), the header-only libraries and the
    # font the page ships, Python to serve the page, Chromium and its DevTools client to test it.
    --web) packages+=(emscripten nodejs node-acorn libglm-dev nlohmann-json3-dev libtweeny-dev
                      fonts-dejavu-core python3 chromium python3-websocket) ;;
    *) echo "install-deps.sh: unknown option $option (--fuzz, --web)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
