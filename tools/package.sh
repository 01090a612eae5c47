#!/usr/bin/env bash
# Builds the Debian package of cubenet, compiled with Debian's hardening
# flags, with CPack: tools/package.sh [BUILD_DIR [CMAKE_ARGUMENTS...]]
# (default build/package). Prints the path of the .deb on its last line.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$src/build/package}
[ $# -gt 0 ] && shift
. "$src/tools/packages.sh"
# The tests run it with what they found installed; they install nothing.
[ -n "${CUBENET_NO_INSTALL:-}" ] || ensure_packages "${BUILD_PACKAGES[@]}" "${DEB_PACKAGES[@]}"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCUBENET_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
rm -f "$dir"/cubenet_*.deb
(cd "$dir" && cpack -G DEB >"$dir/cpack.log" 2>&1) || { cat "$dir/cpack.log" >&2; exit 1; }
ls "$dir"/cubenet_*.deb
