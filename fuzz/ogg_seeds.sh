#!/usr/bin/env bash
# Writes the Ogg decoder target's first inputs into OUT: small Vorbis streams made by sox and oggenc,
# mono and stereo, short and long, and two streams chained, so that mutations start from real pages.
# Usage: fuzz/ogg_seeds.sh OUT
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"
wav=$(mktemp --suffix=.wav)
trap 'rm -f "$wav"' EXIT
for stream in "8000 1 0.05" "22050 2 0.1" "44100 1 0.3"; do
    read -r rate channels seconds <<< "$stream"
    sox -n -r "$rate" -c "$channels" -b 16 "$wav" synth "$seconds" sine 440
    oggenc -Q -q 0 --serial 1 -o "$out/seed_${rate}_$channels.ogg" "$wav"
done
cat "$out/seed_8000_1.ogg" "$out/seed_8000_1.ogg" > "$out/chained.ogg"
