#!/usr/bin/env bash
# Cross-builds cubenet.exe for 64-bit Windows with mingw-w64, packs the zip
# that Windows users download and builds the Windows Installer package that
# schools deploy (the .msi, with wixl); prints their paths.
#   tools/windows.sh [BUILD_DIR]   (default build/windows-release)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
ensure_packages "${WINDOWS_PACKAGES[@]}"
dir=${1:-build/windows-release}
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCUBENET_TESTS=OFF >/dev/null
rm -f "$dir"/cubenet-*-windows-x64.zip "$dir"/cubenet-*-windows-x64.msi
cmake --build "$dir" -j "$(nproc)"
(cd "$dir" && cpack -G ZIP >/dev/null)
zip=$(ls "$dir"/cubenet-*-windows-x64.zip)
msi=$(ls "$dir"/cubenet-*-windows-x64.msi)
echo "The Windows zip: $zip ($(stat -c %s "$zip") bytes)"
echo "The Windows Installer package: $msi ($(stat -c %s "$msi") bytes)"
