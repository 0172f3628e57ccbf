#!/usr/bin/env bash
# Builds everything, tests included, and runs every test: the normal build, then the
# sanitizer builds (scripts/sanitize.sh) and the fuzzers (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh

build=build/test
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDAL_BUILD_TESTS=ON -DQUENDAL_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel "$jobs"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600

bash scripts/sanitize.sh
bash scripts/fuzz.sh
