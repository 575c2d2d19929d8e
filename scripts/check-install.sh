#!/usr/bin/env bash
# Checks an installed tree of the game (ROOT is the prefix, /usr for the package): the game, its
# menu entry, icons, metadata and copyright are where a desktop looks for them, the entry and the
# metadata validate, and the game starts from there and says nothing on stderr.
#   check-install.sh ROOT            check a tree installed there
#   check-install.sh --build DIR     install the configured build DIR into a scratch prefix first
# Exit 77 when a validator is missing (the suite counts that as skipped).
set -euo pipefail

id=org.playgroundperil.PlaygroundPeril
sizes=(16 22 24 32 48 64 128 256 512)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ "${1:-}" = "--build" ]; then
  cmake --install "$2" --prefix "$scratch/prefix" >/dev/null
  root="$scratch/prefix"
else
  root=${1:?usage: check-install.sh ROOT | --build DIR}
fi

for tool in desktop-file-validate appstreamcli identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

game="$root/games/playground-peril"
[ -x "$game" ] || fail "no game at games/playground-peril"

desktop="$root/share/applications/$id.desktop"
if [ -f "$desktop" ]; then
  if ! out=$(desktop-file-validate "$desktop" 2>&1); then
    fail "the menu entry does not validate: $out"
  elif [ -n "$out" ]; then
    fail "the menu entry has remarks: $out"
  fi
  grep -qx "Exec=playground-peril" "$desktop" || fail "the menu entry does not start playground-peril"
  grep -qx "Icon=$id" "$desktop" || fail "the menu entry does not name the icon $id"
else
  fail "no menu entry at share/applications/$id.desktop"
fi

metainfo="$root/share/metainfo/$id.metainfo.xml"
if [ -f "$metainfo" ]; then
  out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "the metadata does not validate: $out"
  grep -q "<screenshot" "$metainfo" || fail "the metadata has no screenshot"
  grep -q "<description>" "$metainfo" || fail "the metadata has no description"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not name the menu entry"
else
  fail "no metadata at share/metainfo/$id.metainfo.xml"
fi

for size in "${sizes[@]}"; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ -f "$png" ]; then
    got=$(identify -format '%m %wx%h' "$png" 2>&1) || got="unreadable"
    [ "$got" = "PNG ${size}x${size}" ] || fail "icon ${size}x${size} is $got"
  else
    fail "no ${size}x${size} icon"
  fi
done
[ -f "$root/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
[ -s "$root/share/doc/playground-peril/copyright" ] || fail "no copyright file"
[ -s "$root/share/doc/playground-peril/examples/deployment.example.json" ] || fail "no example deployment"

# Nothing else: a file no check names is a file nobody meant to install.
expected=$(
  {
    echo "games/playground-peril"
    echo "share/applications/$id.desktop"
    echo "share/metainfo/$id.metainfo.xml"
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    for size in "${sizes[@]}"; do echo "share/icons/hicolor/${size}x${size}/apps/$id.png"; done
    echo "share/doc/playground-peril/copyright"
    echo "share/doc/playground-peril/examples/deployment.example.json"
  } | sort
)
installed=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fail "unexpected files: $(comm -3 <(echo "$expected") <(echo "$installed") | tr '\n' ' ')"

if [ -x "$game" ]; then
  status=0
  ALSOFT_DRIVERS=null "$game" --headless --seconds 2 --data "$scratch/data" >"$scratch/out" 2>"$scratch/err" || status=$?
  [ "$status" -eq 0 ] || fail "the installed game exited with $status"
  [ ! -s "$scratch/err" ] || fail "the installed game wrote to stderr: $(cat "$scratch/err")"
fi

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "the installed tree at $root is complete"
