#!/usr/bin/env bash
# Installs what the build needs, builds the reader, and runs it.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBY_BUILD_TESTS=OFF -DQUILLBY_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)"

exec ./build/program/nuv
