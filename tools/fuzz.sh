#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build (build/fuzz/fuzz/*_fuzz) for
# SECONDS each over its seed corpus, then prints its figures. Seeds: the
# shipped data for data_fuzz, fuzz/corpus/<target>/ and, for the server's
# targets, server/fuzz/corpus/. New inputs go to build/fuzz/corpus/<target>/;
# a crash writes its input to build/fuzz/artifacts/ and fails the script.
#
#   tools/fuzz.sh [SECONDS]      (default 5; build first: cmake --preset fuzz && cmake --build --preset fuzz)
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
bin=build/fuzz/fuzz
[ -d "$bin" ] || { echo "fuzz: no fuzz build in $bin (cmake --preset fuzz && cmake --build --preset fuzz)"; exit 1; }
mkdir -p build/fuzz/artifacts
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

seeds() {
  local name=$1
  [ "$name" = data_fuzz ] && echo data
  for d in "fuzz/corpus/$name" "server/fuzz/corpus/$name"; do [ -d "$d" ] && echo "$d"; done
  [ -f "server/fuzz/$name.cpp" ] && [ -d server/fuzz/corpus ] && echo server/fuzz/corpus
  return 0
}

failed=0
for target in "$bin"/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work="build/fuzz/corpus/$name"
  mkdir -p "$work"
  # shellcheck disable=SC2046
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$name-" "$work" $(seeds "$name") >"build/fuzz/$name.log" 2>&1
  rc=$?
  last=$(grep -E '^#[0-9]+' "build/fuzz/$name.log" | tail -n 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build/fuzz/$name.log")
  if [ $rc -ne 0 ]; then
    failed=$((failed + 1))
    echo "fuzz: $name FAILED (exit $rc); see build/fuzz/$name.log"
    grep -m 3 -E 'ERROR|==[0-9]+==|runtime error|deadly signal' "build/fuzz/$name.log" | sed 's/^/    /'
  else
    echo "fuzz: $name ok: ${runs:-?} runs in ${seconds} s; ${last}"
  fi
done
[ $failed = 0 ]
