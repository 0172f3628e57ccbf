#!/usr/bin/env bash
# The test suite under the sanitizers, each in a clang build folder of its own:
#   build/asan  every test, with AddressSanitizer and UndefinedBehaviorSanitizer;
#               it also builds the fuzzers that scripts/fuzz.sh runs
#   build/tsan  the tests labelled "concurrency", with ThreadSanitizer
# Any sanitizer report ends its program with an error, so it fails the test and the run.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${QUENDAL_JOBS:-$(nproc)}
export CCACHE_BASEDIR=$PWD

# Optimised enough to keep the tests quick, with line tables for readable reports.
flags="-O1 -gline-tables-only -DNDEBUG"

configure() {
    local build=$1
    shift
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" \
        -DQUENDAL_BUILD_TESTS=ON -DQUENDAL_BUILD_BENCHMARKS=OFF "$@"
}

suppressions=$PWD/scripts/sanitizers
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:suppressions=$suppressions/asan.supp"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp"

step() { echo "== $1 ($(date +%T))"; }

step "AddressSanitizer + UndefinedBehaviorSanitizer: build"
configure build/asan -DQUENDAL_SANITIZER=address -DQUENDAL_BUILD_FUZZERS=ON
cmake --build build/asan --parallel "$jobs"

step "AddressSanitizer + UndefinedBehaviorSanitizer: every test"
ctest --test-dir build/asan --output-on-failure --parallel "$jobs" --timeout 900 -LE display
# The on-screen tests (label "display"), the editors in real host windows among them,
# one at a time on a virtual screen.
bash scripts/with-display.sh ctest --test-dir build/asan --output-on-failure --timeout 900 -L display

step "ThreadSanitizer: build"
configure build/tsan -DQUENDAL_SANITIZER=thread -DQUENDAL_BUILD_FORMAT_TESTS=OFF
cmake --build build/tsan --parallel "$jobs" --target quendal_tests

step "ThreadSanitizer: the concurrency tests"
ctest --test-dir build/tsan --output-on-failure --parallel "$jobs" --timeout 900 -L concurrency

step "sanitizers done"
