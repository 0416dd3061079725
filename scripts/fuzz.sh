#!/usr/bin/env bash
# Builds every fuzz target (fuzz/*_fuzz.cpp) with clang's libFuzzer and the address and undefined-
# behaviour sanitizers in build-fuzz/, runs each for SECONDS (default 60) on its seeds, the corpus
# it kept from earlier runs and its regression files, and prints executions and crashes per target.
# An input that breaks a target is left in build-fuzz/crashes/<target>/; once the fault is mended,
# keep it in fuzz/regressions/<target>/ so that every test run replays it. Exit status 1 on a crash.
# Usage: scripts/fuzz.sh [SECONDS]      (for a long run: nice -n 19 scripts/fuzz.sh 3600)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
scripts/setup.sh --packages
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKRESTAL_FUZZ=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets >/dev/null

# The targets write the files they read: in memory they run many times faster than on a disk.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
status=0
for program in build-fuzz/fuzz/*_fuzz; do
    target=$(basename "$program" _fuzz)
    # Absolute paths: the targets work in a scratch folder of their own.
    corpus=$root/build-fuzz/corpus/$target
    crashes=$root/build-fuzz/crashes/$target
    log=build-fuzz/$target.log
    rm -rf "$crashes"
    mkdir -p "$corpus" "$crashes"
    inputs=("$corpus")
    for d in "$root/build-fuzz/fuzz/seeds/$target" "$root/fuzz/regressions/$target"; do
        [ -d "$d" ] && inputs+=("$d")
    done
    # Leaks of the libraries a target calls, listed beside it, are not the target's.
    supp=$root/fuzz/${target}_lsan.supp
    [ -f "$supp" ] && export LSAN_OPTIONS=suppressions=$supp || unset LSAN_OPTIONS
    "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$crashes/" \
        "${inputs[@]}" >"$log" 2>&1 || true
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    [ -n "$execs" ] || execs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
    found=$(find "$crashes" -type f | wc -l)
    printf '%-12s %12s executions  %d crashes  (%s s, log %s)\n' "$target" "${execs:-0}" "$found" "$seconds" "$log"
    if [ "$found" -gt 0 ]; then
        find "$crashes" -type f -printf '             %p\n'
        status=1
    fi
done
exit $status
