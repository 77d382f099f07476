#!/usr/bin/env bash
# City report: the autopilot plays SEEDS seeds (1..SEEDS) for MINUTES
# simulated minutes each (default 20 x 10), starting a new run whenever one
# ends, in the release build. Prints a line per seed and a table: how many
# seeds' play passed through each scene and how often the scene changed,
# balloons, bonus roads and how they ended, bonus boxes, and survival (runs,
# whole sessions without a run end, the longest run, how runs ended).
#
#   tools/city-report.sh [SEEDS] [MINUTES]      env: JOBS (default 4), BUILD_DIR, SKILL (default 1)
set -uo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-20}
minutes=${2:-10}
jobs=${JOBS:-4}
build=${BUILD_DIR:-build/release}
skill=${SKILL:-1}

cmake --preset release >/dev/null 2>&1 || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null \
  || { echo "city-report: configure failed"; exit 1; }
cmake --build "$build" -j "$jobs" --target zembrick >/dev/null || { echo "city-report: build failed"; exit 1; }

out=$(mktemp -d "${TMPDIR:-/tmp}/zembrick-city-XXXXXX")
trap 'rm -rf "$out"' EXIT

one() {
  local seed=$1
  mkdir -p "$out/data-$seed"
  "$build/zembrick" --headless --autopilot --autopilot-skill "$skill" --no-guide --keep-playing \
    --seed "$seed" --seconds $((minutes * 60)) --data-dir "$out/data-$seed" \
    >"$out/$seed.json" 2>"$out/$seed.err"
  echo $? >"$out/$seed.rc"
}
export -f one
export out build minutes skill
seq 1 "$seeds" | xargs -P "$jobs" -I{} bash -c 'one {}'

python3 - "$out" "$seeds" "$minutes" <<'EOF'
import json, os, sys
from collections import Counter

out, seeds, minutes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
names = {0: "downtown", 1: "harbour", 2: "old town", 3: "bonus road"}
visited, changes = Counter(), Counter()
balloons = roads = boxes = runs = whole = 0
road_ends, run_ends = Counter(), Counter()
longest, played, faults = [], 0.0, 0
for seed in range(1, seeds + 1):
    rc = open(os.path.join(out, f"{seed}.rc")).read().strip()
    lines = [l for l in open(os.path.join(out, f"{seed}.json")) if l.startswith("{")]
    if rc != "0" or not lines:
        faults += 1
        print(f"seed {seed}: FAULT exit {rc}")
        continue
    r = json.loads(lines[-1])
    codes = [int(c) for c in r["scenes"].split()]
    for c in set(codes):
        visited[c] += 1
    for a, b in zip(codes, codes[1:]):
        changes[b] += 1
    balloons += r["balloons"]
    roads += r["bonusRoads"]
    boxes += r["bonusBoxes"]
    road_ends.update(r["bonusEnds"].split())
    runs += r["runs"]
    ends = [e for e in r["ends"].split("; ") if e]
    run_ends.update(e.split("@")[0] for e in ends)
    whole += 1 if not ends else 0
    longest.append(r["longestRun"])
    played += r["totalSeconds"]
    print(f"seed {seed}: scenes {r['scenes']}; {r['balloons']} balloons, {r['bonusRoads']} bonus roads "
          f"({r['bonusEnds'] or '-'}), {r['runs']} runs, longest {r['longestRun']:.0f} s"
          + (f"; ends: {r['ends']}" if ends else ""))

n = seeds - faults
print(f"\ncity report: {n} seeds x {minutes} simulated minutes, skill {os.environ.get('skill', '1')}; "
      f"{played / 60:.0f} minutes running (the rest in balloon flights, bonus-road effects and run ends)")
print("| scene | seeds that ran it | times entered after another |")
print("|---|---|---|")
for c in sorted(names):
    print(f"| {c} {names[c]} | {visited[c]} of {n} | {changes[c]} |")
print(f"\nballoons {balloons} ({balloons / max(n, 1):.1f} a seed), bonus roads {roads} ({roads / max(n, 1):.1f} a seed), "
      f"bonus boxes {boxes}; bonus-road ends: " + (", ".join(f"{k} {v}" for k, v in road_ends.most_common()) or "none"))
longest.sort()
print(f"survival: {runs} runs in all, {whole} of {n} seeds played all {minutes} minutes in one run; longest run "
      f"(running) median {longest[len(longest) // 2] if longest else 0:.0f} s, shortest {longest[0] if longest else 0:.0f} s; "
      "run ends: " + (", ".join(f"{k} {v}" for k, v in run_ends.most_common()) or "none"))
sys.exit(1 if faults else 0)
EOF
