#!/usr/bin/env bash
# Installs what is missing, builds the browser build and serves it on this machine.
#   bash scripts/web.sh            serves on http://127.0.0.1:8080/ (this machine only)
#   bash scripts/web.sh --lan      serves on every network interface, for a phone on the same
#                                  network: open http://<this machine's LAN address>:8080/
#   PORT=9000 bash scripts/web.sh  another port
# The libraries are built from the source archives in PP_WEB_DEPS (default ../shared/web-deps
# beside the project) into ~/.cache/playground-peril/web-deps, once.
set -euo pipefail
cd "$(dirname "$0")/.."
bind=127.0.0.1
for option in "$@"; do
  case "$option" in
    --lan) bind=0.0.0.0 ;;
    *) echo "web.sh: unknown option $option (--lan)" >&2; exit 2 ;;
  esac
done
port="${PORT:-8080}"
bash scripts/install-deps.sh --web
cmake --preset web
cmake --build --preset web -j "$(nproc 2>/dev/null || echo 2)"
site=build/web/site
if [ "$bind" = 0.0.0.0 ]; then
  echo "Playground Peril: http://127.0.0.1:$port/ here; on a phone on the same network, http://<this machine's address>:$port/"
  if command -v hostname >/dev/null && addresses="$(hostname -I 2>/dev/null)" && [ -n "$addresses" ]; then
    for a in $addresses; do
      case "$a" in *:*) ;; *) echo "  for instance http://$a:$port/" ;; esac
    done
  fi
else
  echo "Playground Peril: http://127.0.0.1:$port/"
fi
echo "(Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind "$bind" --directory "$site"
