#!/usr/bin/env bash
# Fails when the source folders include each other in a circle, or when the engine layer includes
# a game folder. Each folder is its own library and links only what lies below it, so a cycle
# would first show as an include; catching it here keeps the layering visible before any link
# order hides it. Usage: tools/check-include-cycles.sh [SOURCE_ROOT] (default: src).
set -euo pipefail
root=${1:-"$(dirname "$0")/../src"}
root=${root%/}
[ -d "$root" ] || { echo "check-include-cycles: no folder $root" >&2; exit 2; }

# One line per include between two folders: "from to file".
edges=$(
  cd "$root"
  find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inl' \) -print |
    sed 's|^\./||' | sort |
    while IFS= read -r file; do
      from=$(dirname "$file")
      sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file" |
        while IFS= read -r inc; do
          to=$(dirname "$inc")
          # Only includes of our own folders count (a quoted system header is not a folder here).
          [ -d "$to" ] && [ "$to" != "$from" ] && printf '%s %s %s\n' "$from" "$to" "$file"
        done
    done
)

printf '%s\n' "$edges" | awk '
  NF == 3 {
    key = $1 SUBSEP $2
    if (!(key in via)) {
      via[key] = $3
      out[$1] = out[$1] " " $2
      if (!($1 in nodes)) { nodes[$1] = 1; order[++count] = $1 }
      if (!($2 in nodes)) { nodes[$2] = 1; order[++count] = $2 }
    }
    if ($1 ~ /^platform(\/|$)/ && $2 !~ /^platform(\/|$)/) {
      printf "include layering: the engine layer reaches a game folder: %s includes from %s/\n", $3, $2
      bad = 1
    }
  }
  function visit(n,    i, k, list, m, j) {
    state[n] = 1; stack[++depth] = n
    k = split(out[n], list, " ")
    for (i = 1; i <= k; i++) {
      m = list[i]
      if (state[m] == 1) {
        for (j = depth; j >= 1 && stack[j] != m; j--) {}
        printf "include cycle:"
        for (; j <= depth; j++) printf " %s ->", stack[j]
        printf " %s\n", m
        for (j = depth; j >= 1 && stack[j] != m; j--) {}
        for (; j <= depth; j++) {
          nxt = (j < depth) ? stack[j + 1] : m
          printf "  %s/ -> %s/ (first seen in %s)\n", stack[j], nxt, via[stack[j] SUBSEP nxt]
        }
        bad = 1
      } else if (state[m] == 0) {
        visit(m)
      }
    }
    depth--; state[n] = 2
  }
  END {
    for (n in nodes) state[n] = 0
    # In the order the folders first appear, so that a report reads the same on every machine.
    for (i = 1; i <= count; i++) if (state[order[i]] == 0) visit(order[i])
    exit bad ? 1 : 0
  }
'
