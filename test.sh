#!/usr/bin/env bash
# Installs what the build needs, builds everything, and runs every test:
# the main build (unit, widget, gl, web and e2e tests under one Xvfb), then the headless
# unit tests (core, engines and the app's widget-free logic, without the windows) again in an
# AddressSanitizer + UndefinedBehaviorSanitizer build, then the tests of threaded code (label tsan)
# in a ThreadSanitizer build.
# Each stage prints its wall and CPU time, and each test stage the number of cases it ran.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
bash scripts/check-format.sh
python3 scripts/check-include-cycles.py
python3 scripts/check-area-includes.py

JOBS=$(nproc)
export QTWEBENGINE_DISABLE_SANDBOX=1
# These trees only run tests: optimised enough to run them briskly, without the debug information
# that costs most of the compile and link time (the sanitizer trees keep line tables for their
# reports).
TEST_FLAGS="-O1 -DNDEBUG"
ASAN_FLAGS="-O0 -g1"
TSAN_FLAGS="-O2 -g1 -DNDEBUG"
# ccache, where the machine has it, spares unchanged files a second compile; it is never needed.
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths inside the checkout are hashed relative to it, so another clone of the same sources
  # finds what this one compiled.
  export CCACHE_BASEDIR=$PWD
  # The sanitizer trees keep line tables (-g1), which would otherwise tie each cached object to the
  # folder it was compiled in. Their source paths are relative to the build tree, so a report reads
  # the same from any clone; only the compile folder they name may be another clone's.
  export CCACHE_NOHASHDIR=true
fi

TIMEFORMAT="stage %s: %R s wall, %U s user, %S s system"
# stage NAME COMMAND...: runs the command and prints its times.
stage() {
  local name=$1
  shift
  local format=$TIMEFORMAT
  TIMEFORMAT=${format/\%s/$name}
  time "$@"
  TIMEFORMAT=$format
}
# cases NAME LOG: the cases a test stage ran, from the log each test process appends to.
cases() {
  local passed failed skipped
  passed=$(grep -c '^passed ' "$2" || true)
  failed=$(grep -c '^failed ' "$2" || true)
  skipped=$(grep -c '^skipped ' "$2" || true)
  echo "$1 cases: $passed passed, $failed failed, $skipped skipped"
}

# The test stages leave the cores idle for much of their time (the tests wait on timers, sockets
# and the display), so the next tree compiles beside them at the lowest priority: the tests keep
# their share of the cores and the build takes what they leave.
# background NAME LOG COMMAND...: starts the command niced, its output in LOG.
# finish NAME LOG: waits for it and prints its times, or its whole output when it failed.
declare -A BACKGROUND
background() {
  local name=$1 log=$2
  shift 2
  (
    TIMEFORMAT="stage $name (beside the tests): %R s wall, %U s user, %S s system"
    time nice -n 19 "$@"
  ) >"$log" 2>&1 &
  BACKGROUND[$name]=$!
}
finish() {
  local status=0
  wait "${BACKGROUND[$1]}" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$2"
    exit "$status"
  fi
  grep '^stage ' "$2"
}
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
# check_logic_links LIST: the app's widget-free logic runs without a window system: none of the
# test executables in LIST (one a line) loads Qt Widgets, Qt OpenGL or a GL library.
check_logic_links() {
  local binary status=0
  [ -s "$1" ] || { echo "$1: no test listed" >&2; return 1; }
  while read -r binary; do
    if ldd "$binary" | grep -E 'libQt6(Widgets|OpenGL)|lib(GL|OpenGL|EGL|GLX)\.so'; then
      echo "$binary loads the libraries above" >&2
      status=1
    fi
  done <"$1"
  return "$status"
}

stage "configure main" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBY_BUILD_BENCH=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$TEST_FLAGS" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$TEST_FLAGS" "${LAUNCHER[@]}"
stage "build main" cmake --build build -j "$JOBS"

stage "configure asan" cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLBY_SANITIZE=ON \
  -DQUILLBY_HEADLESS_ONLY=ON "-DCMAKE_CXX_FLAGS_DEBUG=$ASAN_FLAGS" "-DCMAKE_C_FLAGS_DEBUG=$ASAN_FLAGS" \
  "${LAUNCHER[@]}"
background "build asan" build-asan/build.log cmake --build build-asan -j "$JOBS"

export QUILLBY_CASE_LOG=$PWD/build/cases.log
rm -f "$QUILLBY_CASE_LOG"
stage "test main" xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 300
cases "main" "$QUILLBY_CASE_LOG"
# Opening a page-image book to its fitted page, once, on a display of its own: it runs to its end.
tests/support/own-display.sh ./build/bin/bench_pdf_open 1
# The store must be ready well within 2 s once its catalogue exists: measured, not asserted.
./build/bin/bench_teststore 3

stage "wait for build asan" finish "build asan" build-asan/build.log
stage "check logic links" check_logic_links build-asan/app-logic-tests.txt

# Threaded code under ThreadSanitizer: a headless build of only the tests marked TSAN (label tsan)
# and what they link.
stage "configure tsan" cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBY_TSAN=ON \
  -DQUILLBY_HEADLESS_ONLY=ON -DQUILLBY_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$TSAN_FLAGS" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$TSAN_FLAGS" "${LAUNCHER[@]}"
background "build tsan" build-tsan/build.log cmake --build build-tsan -j "$JOBS" --target quillby_tsan_tests

export QUILLBY_CASE_LOG=$PWD/build-asan/cases.log
rm -f "$QUILLBY_CASE_LOG"
stage "test asan" ctest --test-dir build-asan -L unit --output-on-failure -j "$JOBS" --timeout 300
cases "asan" "$QUILLBY_CASE_LOG"

stage "wait for build tsan" finish "build tsan" build-tsan/build.log
export QUILLBY_CASE_LOG=$PWD/build-tsan/cases.log
rm -f "$QUILLBY_CASE_LOG"
stage "test tsan" ctest --test-dir build-tsan -L tsan --output-on-failure -j "$JOBS" --timeout 600
cases "tsan" "$QUILLBY_CASE_LOG"
