#!/usr/bin/env bash
# `velomir chart` on a chart of one megabyte (measures of taps, chords and holds) against a raw
# byte scan of the same file plus the executable's own start-up (`velomir --version`): the median
# wall milliseconds of RUNS runs of each, and their ratio.
#   bench/chart_command.sh [VELOMIR] [RUNS]     (default build/release/src/velomir, 11 runs)
set -euo pipefail
velomir=${1:-build/release/src/velomir}
runs=${2:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/big.sm" <<'PY'
import sys
text = ("#TITLE:Bench;\r\n#OFFSET:-0.050;\r\n#BPMS:0=128.000;\r\n#STOPS:;\r\n#NOTES:\r\n     dance-single:\r\n"
        "     :\r\n     Hard:\r\n     8:\r\n     0.000,0.000,0.000,0.000,0.000:\r\n")
measure = "1000\r\n0200\r\n0010\r\n0301\r\n,\r\n"
text += measure * ((1 << 20) // len(measure) + 1) + "0000\r\n;\r\n"
open(sys.argv[1], "w", newline="").write(text)
PY
python3 - "$velomir" "$work/big.sm" "$runs" <<'PY'
import statistics, subprocess, sys, time
velomir, chart, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
def median_ms(*commands):
    times = []
    for _ in range(runs + 1):  # the first run warms the caches and is not counted
        start = time.perf_counter()
        for command in commands:
            subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append((time.perf_counter() - start) * 1000.0)
    return statistics.median(times[1:])
chart_ms = median_ms([velomir, "chart", chart])
base_ms = median_ms([velomir, "--version"], ["wc", "-l", chart])
print(f"chart command {chart_ms:.1f} ms, start-up plus byte scan {base_ms:.1f} ms, ratio {chart_ms / base_ms:.2f}")
PY
