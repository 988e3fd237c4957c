#!/usr/bin/env bash
# How many times faster than real time `velomir simulate` flies each level: game seconds (frames at
# 1/60 s) over the wall seconds the command reports, the median of RUNS runs per level.
#   bench/simulate_speed.sh [VELOMIR] [RUNS]     (default build/release/src/velomir, 5 runs)
set -euo pipefail
velomir=${1:-build/release/src/velomir}
runs=${2:-5}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for level in 0 1 2 3 4 5 6 7 8 9; do
    ratios=()
    for ((run = 0; run < runs; ++run)); do
        rm -rf "$data/prefs"
        line=$("$velomir" simulate --level "$level" --autoplay --data-dir "$data/prefs" 2>/dev/null) || continue
        ratios+=("$(python3 -c 'import json,sys; r=json.loads(sys.argv[1]); print(r["frames"]/60/r["wallSeconds"])' "$line")")
    done
    [ ${#ratios[@]} -eq 0 ] && { echo "level $level: cannot be started"; continue; }
    printf 'level %d: %sx real time (median of %d)\n' "$level" \
        "$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.0f", a[int((NR+1)/2)]}')" "${#ratios[@]}"
done
