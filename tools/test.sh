#!/usr/bin/env bash
# Builds cubenet with warnings as errors and runs every test; then builds it
# again under AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# tests once more; builds the browser version and plays it in Chromium,
# Firefox and WebKit; then fuzzes pointer input and the host core for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
# Debian's npm, unless the node in use brings its own.
npm_package=()
command -v npm >/dev/null || npm_package=(npm)
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" googletest libgtest-dev python3 xvfb \
  xauth xdotool openbox weston x11-apps x11-utils xfonts-shinonome pcf2bdf "${DEB_PACKAGES[@]}" \
  desktop-file-utils appstream lintian devscripts libbenchmark-dev clang libclang-rt-14-dev \
  "${WINDOWS_PACKAGES[@]}" "${WINE_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}" \
  "${npm_package[@]}"
jobs=$(nproc)
# Every runner's closing counts, summed into one line at the end.
mkdir -p build
counts=build/test-counts.log
: >"$counts"

# The cases of the real window wait for it most of the time (its pauses, the
# X server, wine): three tests a core keep the cores busy. Under the
# sanitizers the program itself keeps them busy: one a core there.
run_suite() {  # tests at once, build dir, extra cmake arguments...
  local tests_at_once=$1 dir=$2
  shift 2
  cmake -S . -B "$dir" -DCUBENET_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$tests_at_once" | tee -a "$counts"
}

echo "== tests"
run_suite $((3 * jobs)) build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The build machine's tools that the native build made (the icon tools and
# the reference renderer), for the Windows and browser builds, which would
# otherwise each build them again.
host_tools=$PWD/build/host-tools
mkdir -p "$host_tools"
for tool in build/test/tools/cubenet_render_icon build/test/tools/cubenet_render_ico \
  build/test/tools/cubenet_render_line build/test/tests/e2e/cubenet_e2e_render; do
  ln -sf "$PWD/$tool" "$host_tools/"
done
echo "== Windows build: the unit tests and the .exe under wine"
# Cross-built with mingw-w64; the unit tests run under wine.
run_suite $((3 * jobs)) build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCUBENET_HOST_TOOLS_DIR="$host_tools"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# The benchmarks, which have no tests, compiled in the first build already.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$jobs" build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCUBENET_SANITIZE=ON \
  -DCUBENET_BENCH=OFF
echo "== the browser build in Chromium, Firefox and WebKit"
# The site folder as tools/web.sh builds it, played against the reference
# renderer of the first build, in the three engines at once; node's runner
# counts the cases of all three in its closing "# pass" line.
CUBENET_HOST_TOOLS_DIR=$host_tools bash tools/web.sh --no-serve
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
# WebKit's X servers are recorded, and the check after the run fails where
# one of them, or any process of the run, is left behind (as the ctest runs'
# last test, x_servers_left_nothing, does for theirs).
x_record=$PWD/build/web/x-servers.txt
python3 tests/e2e/left_behind.py "$x_record" --clear
CUBENET_X_RECORD=$x_record CUBENET_WEB_SITE=build/web/site \
  CUBENET_E2E_RENDER=build/test/tests/e2e/cubenet_e2e_render \
  node --test tests/web/cubenet.test.mjs | tee -a "$counts"
python3 tests/e2e/left_behind.py "$x_record"
echo "== fuzzing pointer input and the host core (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)"
# The seed corpus as a test, then new inputs for CUBENET_FUZZ_SECONDS (60 by
# default) in up to eight processes; what they find stays in build/fuzz.
# Inputs of any length up to 2048 bytes from the start (-len_control=0): a
# whole game takes a few hundred, and each process of -fork would otherwise
# begin again from short ones.
fuzz_seconds=${CUBENET_FUZZ_SECONDS:-60}
cmake -S . -B build/fuzz -DCUBENET_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCUBENET_FUZZ=ON -DCUBENET_TESTS=OFF -DCUBENET_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target cubenet_pointer_fuzz cubenet_host_fuzz
ctest --test-dir build/fuzz --output-on-failure | tee -a "$counts"
# The pointer on the scripted screen, and the host core on a fake platform:
# half of the time each.
for target in pointer:tests/fuzz/corpus host:tests/fuzz/host_corpus; do
  name=${target%%:*}
  seeds=${target#*:}
  mkdir -p "build/fuzz/corpus-$name" build/fuzz/findings
  fuzz_log=build/fuzz/fuzz-$name.log
  if ! "build/fuzz/tests/fuzz/cubenet_${name}_fuzz" -fork=$((jobs < 8 ? jobs : 8)) \
    -len_control=0 -max_len=2048 -max_total_time=$((fuzz_seconds / 2)) \
    -artifact_prefix=build/fuzz/findings/ \
    "build/fuzz/corpus-$name" "$seeds" >"$fuzz_log" 2>&1; then
    cat "$fuzz_log"
    echo "The $name fuzzer found a failing input: see build/fuzz/findings/" >&2
    exit 1
  fi
  grep -E '^#[0-9]+' "$fuzz_log" | tail -1
done
passed=$(awk '/ tests passed, 0 tests failed out of / { n += $NF } /^# pass / { n += $3 }
  END { print n + 0 }' "$counts")
echo "All tests passed."
echo "$passed passed, 0 failed"
