#!/usr/bin/env bash
# Turns the "file+offset" lines a benchmark prints with ZEM_ALLOC_TRACE=1
# into function names and source lines.
#   ZEM_ALLOC_TRACE=1 build/release/bench/run_bench 2>&1 | tools/alloc-sites.sh
set -euo pipefail
while IFS= read -r line; do
  if [[ "$line" =~ ^\ \ (.+)\+0x([0-9a-f]+)$ ]]; then
    file=${BASH_REMATCH[1]} off=${BASH_REMATCH[2]}
    where=$(addr2line -f -C -i -e "$file" "0x$off" 2>/dev/null | paste -sd' ' | cut -c1-200)
    echo "  ${where:-$line}"
  else
    echo "$line"
  fi
done
