#!/usr/bin/env bash
# Builds everything, tests included, and runs every test: the normal Linux build
# (its on-screen tests under Xvfb with a window manager), the sanitizer builds (scripts/sanitize.sh), the fuzzers (scripts/fuzz.sh), then
# the cross-built Windows plug-ins and tests under Wine (scripts/windows.sh).
# QUENDAL_JOBS sets the build's parallelism (default: every core);
# QUENDAL_WINDOWS=0 leaves the Windows step out of a local run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/packages.sh

build=build/test
jobs=${QUENDAL_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDAL_BUILD_TESTS=ON -DQUENDAL_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel "$jobs"
# Everything but the tests of real top-level windows runs without a screen; those
# run next, on a virtual one with a window manager.
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600 -LE display
bash scripts/with-display.sh ctest --test-dir "$build" --output-on-failure --timeout 600 -L display

bash scripts/sanitize.sh
bash scripts/fuzz.sh

if [ "${QUENDAL_WINDOWS:-1}" != 0 ]; then
    QUENDAL_JOBS=$jobs bash scripts/windows.sh
fi
