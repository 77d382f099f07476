#!/usr/bin/env bash
# Frames per second of the full run scene (interface included) and of the
# renderer's demo scene, side by side, offscreen at 1280x720 with the
# software renderer held to two threads on two cores, as a phone-class
# budget. Each figure is the time of the extra frames between a short and a
# long run of the same start, so loading and the home screen cancel out.
#   bench/render_fps.sh [BUILD_DIR] [CORES] [SIZE]
set -euo pipefail
build=${1:-build/release}
cores=${2:-2,3}
size=${3:-1280x720}
game="$build/zembrick"
[ -x "$game" ] || { echo "render_fps: $game is not built" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '5.5 tap\n' > "$tmp/tap.txt"

seconds() {  # frames, extra options...
  local frames=$1; shift
  local start end
  start=$(date +%s.%N)
  SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 taskset -c "$cores" "$game" --screenshot "$tmp/shot.png" \
    --frames "$frames" --size "$size" --data-dir "$tmp/data" "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

measure() {  # name, short frames, long frames, options...
  local name=$1 short=$2 long=$3; shift 3
  rm -rf "$tmp/data"
  local a b
  a=$(seconds "$short" "$@")
  rm -rf "$tmp/data"
  b=$(seconds "$long" "$@")
  awk -v n="$name" -v a="$a" -v b="$b" -v f=$((long - short)) -v s="$size" -v c="$cores" \
    'BEGIN { printf "%-10s %6.2f ms a frame, %6.1f frames per second (%s, cores %s)\n", n, (b - a) * 1000 / f, f / (b - a), s, c }'
}

# The run starts at 5.5 s (frame 330): the short run ends in play, the long
# one runs 1800 frames more of it.
measure "run scene" 400 2200 --inputs "$tmp/tap.txt"
measure "demo" 200 2000 --demo
