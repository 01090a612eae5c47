#!/usr/bin/env bash
# Builds cubenet and starts the puzzle, or with --explore the explorer and
# with --fold the fold mode (its arguments go to the program).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCUBENET_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target cubenet
exec build/release/cubenet "$@"
