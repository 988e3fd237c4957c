#!/usr/bin/env bash
# simulate headless in the page (wasm, in headless chromium) against the native executable: levels
# 0, 4 and 8 with the autoplay pilot and one seed, each level's wall seconds as simulate reports
# them (the flight only, not the page's loading) and the web/native ratio. The results themselves
# must agree field for field but wallSeconds: a difference is printed and fails the run.
#   bench/web_vs_native.sh [SEED]     (default 3; needs ./run web --no-serve and npm ci in tests/web)
set -euo pipefail
cd "$(dirname "$0")/.."
seed=${1:-3}
levels=(0 4 8)
velomir=build/release/src/velomir
[ -x "$velomir" ] && [ -f build/web/site/velomir.wasm ] || {
  echo "velomir: build both first (./run web --no-serve)" >&2
  exit 2
}
# Debian's chromium (no browser is downloaded), found on PATH unless VELOMIR_CHROMIUM names one.
VELOMIR_CHROMIUM=${VELOMIR_CHROMIUM:-$(command -v chromium || true)}
[ -x "$VELOMIR_CHROMIUM" ] || { echo "velomir: no chromium (apt-get install chromium)" >&2; exit 2; }
export VELOMIR_CHROMIUM
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

for level in "${levels[@]}"; do
  "$velomir" simulate --level "$level" --autoplay --seed "$seed" --data-dir "$work/native-$level" >>"$work/native"
done

node tools/web/serve.mjs --root build/web/site --port 0 >"$work/serve.log" 2>&1 &
server=$!
url=
for _ in $(seq 100); do
  url=$(sed -n 's/^velomir: serving the game at \(http[^ ]*\)$/\1/p' "$work/serve.log")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { cat "$work/serve.log" >&2; exit 1; }
node bench/web_page.mjs "$url" "$seed" "${levels[@]}" >"$work/web"

python3 - "$work/native" "$work/web" "${levels[@]}" <<'PY'
import json, sys
native = [json.loads(l) for l in open(sys.argv[1])]
web = [json.loads(l) for l in open(sys.argv[2])]
levels = sys.argv[3:]
same = True
print(f"{'level':>5} {'native s':>9} {'web s':>9} {'web/native':>10}")
for level, n, w in zip(levels, native, web):
    print(f"{level:>5} {n['wallSeconds']:9.3f} {w['wallSeconds']:9.3f} {w['wallSeconds'] / n['wallSeconds']:10.2f}")
    for key in sorted(set(n) | set(w)):
        if key != "wallSeconds" and n.get(key) != w.get(key):
            same = False
            print(f"      level {level}: {key} differs: native {json.dumps(n.get(key))}, web {json.dumps(w.get(key))}")
total_n = sum(n["wallSeconds"] for n in native)
total_w = sum(w["wallSeconds"] for w in web)
print(f"{'all':>5} {total_n:9.3f} {total_w:9.3f} {total_w / total_n:10.2f}")
sys.exit(0 if same else 1)
PY
