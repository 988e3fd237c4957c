#!/usr/bin/env bash
# Each level drawn headless at 1280x720 on the machine's renderer, as a player would see it: the
# longest frame from the level's start to its first judged note, and the frame-time percentiles and
# the triangles per frame over SECONDS of play; the median of RUNS runs per level.
#   bench/level_frames.sh [VELOMIR] [RUNS] [SECONDS]   (default build/release/src/velomir, 3 runs, 40 s)
# Pin it to a few cores for a figure that a loaded machine does not blur:
#   LP_NUM_THREADS=4 taskset -c 0-3 bench/level_frames.sh
set -euo pipefail
velomir=${1:-build/release/src/velomir}
runs=${2:-3}
seconds=${3:-40}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
median() { sort -g | awk '{a[NR]=$1} END {if (NR) printf "%.1f", a[int((NR+1)/2)]; else printf "-"}'; }
for level in 0 1 2 3 4 5 6 7 8 9; do
    start=() p50=() p90=() p99=() triangles=()
    for ((run = 0; run < runs; ++run)); do
        rm -rf "$data/prefs"
        log=$("$velomir" --headless --level "$level" --autoplay --seconds "$seconds" --stats \
            --data-dir "$data/prefs" 2>&1) || continue
        start+=("$(sed -n 's/.*Level start: longest frame \([0-9.]*\) ms.*/\1/p' <<<"$log")")
        p50+=("$(sed -n 's/.*Frame time over .* p50 \([0-9.]*\) ms.*/\1/p' <<<"$log")")
        p90+=("$(sed -n 's/.*Frame time over .* p90 \([0-9.]*\) ms.*/\1/p' <<<"$log")")
        p99+=("$(sed -n 's/.*Frame time over .* p99 \([0-9.]*\) ms.*/\1/p' <<<"$log")")
        triangles+=("$(sed -n 's/.*Per frame: .* draws, \([0-9]*\) triangles.*/\1/p' <<<"$log")")
    done
    printf 'level %d: start %s ms, p50 %s, p90 %s, p99 %s ms, %s triangles (median of %d)\n' "$level" \
        "$(printf '%s\n' "${start[@]}" | grep . | median)" "$(printf '%s\n' "${p50[@]}" | median)" \
        "$(printf '%s\n' "${p90[@]}" | median)" "$(printf '%s\n' "${p99[@]}" | median)" \
        "$(printf '%s\n' "${triangles[@]}" | median)" "${#p90[@]}"
done
