#!/usr/bin/env bash
# Builds every fuzz target (fuzz/*_fuzz.cpp) with clang's libFuzzer and the address and undefined-
# behaviour sanitizers in build-fuzz/, runs each for SECONDS (default 60; as many at once as there are
# cores) on its seeds, the corpus it kept from earlier runs and its regression files, and prints
# executions and crashes per target.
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
# One target: its run, then a line of executions and crashes in build-fuzz/<target>.summary, followed
# by the crash files' paths.
run_target() {
    local program=$1 target corpus crashes log supp inputs execs found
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
    if [ -f "$supp" ]; then export LSAN_OPTIONS=suppressions=$supp; else unset LSAN_OPTIONS; fi
    "$program" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$crashes/" \
        "${inputs[@]}" >"$log" 2>&1 || true
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    [ -n "$execs" ] || execs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
    found=$(find "$crashes" -type f | wc -l)
    {
        printf '%-12s %12s executions  %d crashes  (%s s, log %s)\n' "$target" "${execs:-0}" "$found" "$seconds" "$log"
        find "$crashes" -type f -printf '             %p\n'
    } >"build-fuzz/$target.summary"
}

# As many targets at a time as there are cores; the summaries follow in the targets' order.
for program in build-fuzz/fuzz/*_fuzz; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 0.2; done
    run_target "$program" &
done
wait
status=0
for program in build-fuzz/fuzz/*_fuzz; do
    summary=build-fuzz/$(basename "$program" _fuzz).summary
    cat "$summary"
    grep -q ' 0 crashes ' "$summary" || status=1
done
exit $status
