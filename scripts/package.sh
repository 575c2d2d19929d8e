#!/usr/bin/env bash
# Installs what is missing, builds the release and makes the game's Debian package in
# build/package/, then checks what the package holds (scripts/check-install.sh).
#   --check      also install the package, start the game from the PATH as a player would
#                (headless, and in a window under Xvfb), remove it, and fail on anything left
#                outside the player's data folder (needs root, or sudo)
#   --build DIR  package that configured build instead of the release (CI packages the build it
#                has already made)
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --build)
      build=${2:?--build needs a build folder}
      shift
      ;;
    *)
      echo "usage: package.sh [--check] [--build DIR]" >&2
      exit 2
      ;;
  esac
  shift
done

bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
if [ -z "$build" ]; then
  cmake --preset release
  build=build/release
fi
cmake --build "$build" -j "$jobs" --target playground-peril

out="$PWD/build/package"
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || {
  cat "$out/cpack.log"
  exit 1
}
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/playground-peril_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

# What the package holds, checked as an installed tree.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
bash scripts/check-install.sh "$unpacked/usr"
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libsdl2 libopenal libsqlite3 libbullet fonts-dejavu-core; do
  if ! grep -q "$lib" <<<"$depends"; then
    echo "FAIL: Depends names no $lib: $depends"
    exit 1
  fi
done

if [ "$check" -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
if dpkg-query -W -f='${Status}' playground-peril 2>/dev/null | grep -q "install ok installed"; then
  echo "playground-peril is installed already: remove it before --check" >&2
  exit 1
fi

# Everything the system holds outside the per-user folders, before and after.
system_files() {
  $sudo find /usr /etc /opt /var/lib/dpkg/info -xdev 2>/dev/null | LC_ALL=C sort
}
system_files >"$unpacked/before"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$out/install.log"

# A player's session: a fresh home, the PATH a login gives, nothing else.
home="$unpacked/home"
mkdir -p "$home"
player() {
  env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
    ALSOFT_DRIVERS=null "$@"
}
failures=0
found=$(player sh -c 'command -v playground-peril') || true
if [ "$found" != /usr/games/playground-peril ]; then
  echo "FAIL: playground-peril on the PATH is \"$found\""
  failures=$((failures + 1))
fi
for run in headless window; do
  args=(--seconds 4)
  launcher=()
  if [ "$run" = headless ]; then
    args+=(--headless)
  else
    launcher=(xvfb-run -a -s "-screen 0 1280x1024x24")
  fi
  status=0
  player "${launcher[@]}" playground-peril "${args[@]}" >"$unpacked/$run.out" 2>"$unpacked/$run.err" || status=$?
  if [ "$status" -ne 0 ] || [ -s "$unpacked/$run.err" ]; then
    echo "FAIL: the $run run exited with $status, stderr: $(cat "$unpacked/$run.err")"
    failures=$((failures + 1))
  fi
done
data="$home/.local/share/PlaygroundPeril/playground-peril"
if [ ! -d "$data" ]; then
  echo "FAIL: the game kept nothing in the player's data folder"
  failures=$((failures + 1))
fi
left=$(cd "$home" && find . -mindepth 1 | grep -v -e '^\./\.local$' -e '^\./\.local/share$' \
  -e '^\./\.local/share/PlaygroundPeril\(/\|$\)' || true)
if [ -n "$left" ]; then
  echo "FAIL: the game wrote outside its data folder: $left"
  failures=$((failures + 1))
fi

$sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q playground-peril >>"$out/install.log"
system_files >"$unpacked/after"
if ! diff "$unpacked/before" "$unpacked/after" >"$unpacked/diff"; then
  echo "FAIL: installing and removing the package changed the system:"
  head -20 "$unpacked/diff"
  failures=$((failures + 1))
fi
if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "installed, played from the PATH (headless and in a window) and removed without a trace"
