#!/usr/bin/env bash
# Installs what the build needs, builds everything, and runs every test:
# the main build (unit, widget, gl, web and e2e tests under one Xvfb), then the headless
# unit tests again in an AddressSanitizer + UndefinedBehaviorSanitizer build, then the tests of
# threaded code (label tsan) in a ThreadSanitizer build.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
bash scripts/check-format.sh

JOBS=$(nproc)
export QTWEBENGINE_DISABLE_SANDBOX=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBY_BUILD_BENCH=ON
cmake --build build -j "$JOBS"
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 300
# The store must be ready well within 2 s once its catalogue exists: measured, not asserted.
./build/bin/bench_teststore 3

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLBY_SANITIZE=ON -DQUILLBY_HEADLESS_ONLY=ON
cmake --build build-asan -j "$JOBS"
ctest --test-dir build-asan -L unit --output-on-failure -j "$JOBS" --timeout 300

# Threaded code under ThreadSanitizer: a headless build of only the tests marked TSAN (label tsan)
# and what they link.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBY_TSAN=ON -DQUILLBY_HEADLESS_ONLY=ON \
  -DQUILLBY_BUILD_BENCH=OFF
cmake --build build-tsan -j "$JOBS" --target quillby_tsan_tests
ctest --test-dir build-tsan -L tsan --output-on-failure -j "$JOBS" --timeout 600
