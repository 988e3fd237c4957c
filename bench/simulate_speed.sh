#!/usr/bin/env bash
# How many times faster than real time `velomir simulate` flies each level: game seconds (frames at
# 1/60 s) over the wall seconds of the whole process (start-up and the journal written at its end
# included), and over the wall seconds the command reports (the flight inside it); the median of
# RUNS runs per level. Pin it to a phone's two cores:
#   LP_NUM_THREADS=2 taskset -c 9,10 bench/simulate_speed.sh [VELOMIR] [RUNS]
#   (default build/release/src/velomir, 5 runs)
set -euo pipefail
velomir=${1:-build/release/src/velomir}
runs=${2:-5}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
median() { sort -g | awk '{a[NR]=$1} END {printf "%.0f", a[int((NR+1)/2)]}'; }
for level in 0 1 2 3 4 5 6 7 8 9; do
    whole=() inside=()
    for ((run = 0; run < runs; ++run)); do
        rm -rf "$data/prefs"
        started=$EPOCHREALTIME
        line=$("$velomir" simulate --level "$level" --autoplay --data-dir "$data/prefs" 2>/dev/null) || continue
        ended=$EPOCHREALTIME
        whole+=("$(python3 -c 'import json,sys; r=json.loads(sys.argv[1]); print(r["frames"]/60/(float(sys.argv[3])-float(sys.argv[2])))' "$line" "$started" "$ended")")
        inside+=("$(python3 -c 'import json,sys; r=json.loads(sys.argv[1]); print(r["frames"]/60/r["wallSeconds"])' "$line")")
    done
    [ ${#whole[@]} -eq 0 ] && { echo "level $level: cannot be started"; continue; }
    printf 'level %d: %sx real time, whole process (%sx inside; median of %d)\n' "$level" \
        "$(printf '%s\n' "${whole[@]}" | median)" "$(printf '%s\n' "${inside[@]}" | median)" "${#whole[@]}"
done
