#!/usr/bin/env bash
# Builds the puzzle for the browser into build/web/site/, a folder of static
# files for any web server, and serves it on http://127.0.0.1:8000/.
#   bash tools/web.sh [--no-serve] [--port N]
# --no-serve only builds. Uses Debian's emscripten; the icons are drawn by the
# icon tool of tools/, which the build makes with the machine's own compiler,
# or takes from the folder CUBENET_HOST_TOOLS_DIR names (tools/test.sh gives
# it those of its native build).
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
port=8000
while [ $# -gt 0 ]; do
  case $1 in
    --no-serve) serve=0 ;;
    --port) port=$2; shift ;;
    *) echo "usage: bash tools/web.sh [--no-serve] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
. tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

out=build/web
# Debian's emscripten finds its JavaScript tools (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
rm -rf "$out/site"
emcmake cmake -S . -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DCUBENET_WERROR=ON \
  -DCUBENET_SITE_DIR="$PWD/$out/site" -DCUBENET_HOST_TOOLS_DIR="${CUBENET_HOST_TOOLS_DIR:-}" >/dev/null
cmake --build "$out/wasm" -j "$jobs"
echo "Site: $out/site/"
if [ "$serve" -eq 1 ]; then
  exec node tests/web/serve.mjs "$out/site" "$port"
fi
