#!/usr/bin/env bash
# Soak: the autopilot plays SEEDS seeds for MINUTES simulated minutes each
# (default 50 x 30) in the asan build (AddressSanitizer and UBSan), starting
# a new run whenever one ends. Reports every fault with the seed that shows
# it: a sanitizer report (with its first frames), a crash or other failed
# exit, a run that ended by leaving the world, or a game that stopped
# starting new runs. Even seeds play at full skill; odd seeds at SKILL
# (default 0.93: runs end every minute or two), so save-me, game over and
# banking are reached over and over. Not part of the default test run.
#
#   tools/soak.sh [SEEDS] [MINUTES]      env: JOBS (default: all cores), BUILD_DIR, SKILL
set -uo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-50}
minutes=${2:-30}
jobs=${JOBS:-$(nproc)}
build=${BUILD_DIR:-build/soak-asan}
skill=${SKILL:-0.93}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_SANITIZE=ON -DZEM_BUILD_BENCH=OFF >/dev/null \
  || { echo "soak: configure failed"; exit 1; }
cmake --build "$build" -j "$jobs" --target zembrick >/dev/null || { echo "soak: build failed"; exit 1; }

out=$(mktemp -d "${TMPDIR:-/tmp}/zembrick-soak-XXXXXX")
trap 'rm -rf "$out"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

one() {
  local seed=$1 skilled=()
  [ $((seed % 2)) = 1 ] && skilled=(--autopilot-skill "$skill")
  mkdir -p "$out/data-$seed"
  "$build/zembrick" --headless --autopilot --no-guide --keep-playing --save-me always "${skilled[@]}" \
    --seed "$seed" --seconds $((minutes * 60)) --data-dir "$out/data-$seed" \
    >"$out/$seed.json" 2>"$out/$seed.err"
  echo $? >"$out/$seed.rc"
}
export -f one
export out build minutes skill
seq 1 "$seeds" | xargs -P "$jobs" -I{} bash -c 'one {}'

# A field of the run line: number or string.
field() { sed -n "s/.*\"$2\": \"\\{0,1\\}\\([^\",}]*\\).*/\\1/p" <<<"$1"; }

faults=0
for seed in $(seq 1 "$seeds"); do
  rc=$(cat "$out/$seed.rc" 2>/dev/null || echo "?")
  line=$(tail -n 1 "$out/$seed.json" 2>/dev/null)
  fault=""
  sanitizer='ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:'
  if grep -q -E "$sanitizer" "$out/$seed.err"; then
    fault="sanitizer: $(grep -m1 -E "$sanitizer" "$out/$seed.err")"
    fault+=$'\n'"$(grep -m6 -E '^ *#[0-9]+ ' "$out/$seed.err" | sed 's/^/    /')"
  elif [ "$rc" != 0 ]; then
    fault="exit $rc: $(tail -n 3 "$out/$seed.err" | tr '\n' ' ')"
  elif [[ "$line" == *leftWorld* ]]; then
    fault="the hero left the world"
  elif [ "$(field "$line" cause)" != time ] &&
    awk -v s="$(field "$line" totalSeconds)" -v m="$minutes" 'BEGIN { exit !(s < m * 60 - 60) }'; then
    fault="no new run after the last one ended"
  fi
  if [ -n "$fault" ]; then
    faults=$((faults + 1))
    echo "seed $seed: FAULT $fault"
    [ -n "$line" ] && echo "  $line"
  else
    skilled=""
    [ $((seed % 2)) = 1 ] && skilled=" (skill $skill)"
    echo "seed $seed: ok$skilled, $(field "$line" runs) runs, longest $(field "$line" longestRun) s; ends: $(field "$line" ends)"
  fi
done
echo "soak: $seeds seeds x $minutes simulated minutes, $faults with faults"
[ "$faults" = 0 ]
