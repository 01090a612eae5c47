#!/usr/bin/env bash
# Builds cubenet with warnings as errors and runs every test; then builds it
# again under AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# tests once more.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" googletest libgtest-dev python3 xvfb xauth xdotool \
  x11-apps x11-utils xfonts-shinonome pcf2bdf "${DEB_PACKAGES[@]}" desktop-file-utils appstream \
  lintian libbenchmark-dev
jobs=$(nproc)

run_suite() {  # build dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCUBENET_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== tests"
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCUBENET_SANITIZE=ON
echo "All tests passed."
