#!/usr/bin/env bash
# Runs the Ogg decoder's fuzz target from a seed corpus of small streams made by oggenc.
# Usage: fuzz/ogg_run.sh FUZZER WORK_DIR [libFuzzer options...]   e.g. -runs=1000000 or -max_total_time=20
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
fuzzer=$(realpath "${1:?fuzzer}")
work=${2:?work folder}
shift 2
mkdir -p "$work/corpus"
# Seeds: mono and stereo, short and chained, so that mutations start from real pages.
if [ -z "$(ls -A "$work/corpus")" ]; then
    for stream in "8000 1 0.05" "22050 2 0.1" "44100 1 0.3"; do
        read -r rate channels seconds <<< "$stream"
        sox -n -r "$rate" -c "$channels" -b 16 "$work/seed.wav" synth "$seconds" sine 440 2>/dev/null
        oggenc -Q -q 0 --serial 1 -o "$work/corpus/seed_${rate}_$channels.ogg" "$work/seed.wav"
    done
    cat "$work/corpus/seed_8000_1.ogg" "$work/corpus/seed_8000_1.ogg" > "$work/corpus/chained.ogg"
fi
cd "$work"
export LSAN_OPTIONS=suppressions=$src/fuzz/ogg_lsan.supp:print_suppressions=0
exec "$fuzzer" -max_len=16384 -rss_limit_mb=1024 "$@" corpus
