#!/usr/bin/env bash
# Frames per second of the full run scene (interface included) and of the
# renderer's demo scene, side by side in one process, offscreen at 1280x720
# with the software renderer held to two threads on two cores, as a
# phone-class budget. The autopilot plays, so only frames of play count
# (the crash and the pages after it are left out); see run_render_bench.cpp.
#   bench/render_fps.sh [BUILD_DIR] [CORES] [SIZE] [PLAY_FRAMES]
set -euo pipefail
build=${1:-build/release}
cores=${2:-2,3}
size=${3:-1280x720}
frames=${4:-1500}
bench="$build/bench/run_render_bench"
[ -x "$bench" ] || { echo "render_fps: $bench is not built (cmake --build --preset release --target run_render_bench)" >&2; exit 1; }
SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 taskset -c "$cores" "$bench" "$size" "$frames" 2>/dev/null |
  grep -E '^(run_render_bench|run scene|demo)'
