#!/usr/bin/env bash
# Runs every fuzz target of build/asan (built by scripts/sanitize.sh) for a bounded
# time, all at once, each from its committed seed corpus in fuzz/corpus/<target>/.
# A crash, a hang (no input may take 10 s), a sanitizer report or a failed check
# fails the run; the input that did it is kept in build/asan/fuzz-findings/. A fixed
# seed makes each run walk the same inputs, so that a run fails for a change in the
# code, not for luck.
#   QUENDAL_FUZZ_SECONDS  seconds per target (default 40)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${QUENDAL_FUZZ_SECONDS:-40}
build=build/asan
findings=$build/fuzz-findings
mkdir -p "$findings"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:suppressions=$PWD/scripts/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

targets=()
for source in fuzz/*Fuzzer.cpp; do
    targets+=("$(basename "$source" .cpp)")
done

pids=()
for target in "${targets[@]}"; do
    # New inputs go to a working corpus in the build folder; the seeds stay as committed.
    work=$build/fuzz-corpus/$target
    mkdir -p "$work"
    dict=()
    case $target in
        HostStateFuzzer|PresetFuzzer) dict=(-dict=fuzz/state.dict) ;;
        SettingsFuzzer) dict=(-dict=fuzz/settings.dict) ;;
        NotificationFeedFuzzer) dict=(-dict=fuzz/feed.dict) ;;
        ParameterTextFuzzer) dict=(-dict=fuzz/parameters.dict) ;;
    esac

    "$build/fuzz/$target" "$work" "fuzz/corpus/$target" "${dict[@]}" \
        -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        > "$findings/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${targets[$i]}: $(grep -m1 'stat::number_of_executed_units' "$findings/${targets[$i]}.log" | awk '{print $2}') inputs in ${seconds} s, nothing found"
    else
        failed=1
        echo "fuzz ${targets[$i]}: FAILED, see $findings/${targets[$i]}.log"
        tail -n 60 "$findings/${targets[$i]}.log"
    fi
done

exit $failed
