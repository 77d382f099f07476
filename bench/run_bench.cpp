// Whole runs: the game headless with the autopilot playing 10 simulated
// minutes on one core (when a run ends, a fresh game with the next seed
// plays on).
// Figures: simulated seconds per wall second in play (goal >= 1000), heap
// allocations per frame after loading (goal 0), also counted only after each
// run's first minute, and the peak resident memory. ZEM_ALLOC_TRACE=1 shows
// where the allocations come from (see support/AllocCounter.h);
// ZEM_BENCH_SEED=N starts from another seed than 9.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/autopilot/HeadlessRun.h"
#include "game/base/Modules.h"
#include "support/AllocCounter.h"

namespace {

constexpr uint64_t kFirstSeed = 9;

uint64_t FirstSeed() {
  const char* v = std::getenv("ZEM_BENCH_SEED");
  return v && *v ? std::strtoull(v, nullptr, 10) : kFirstSeed;
}

void BM_AutopilotTenMinutes(benchmark::State& state) {
  // One core, as a phone's main thread has: the one it started on, so
  // `taskset -c N` picks a quiet core on a busy machine.
  cpu_set_t one;
  CPU_ZERO(&one);
  const int cpu = sched_getcpu();
  CPU_SET(cpu >= 0 ? cpu : 0, &one);
  sched_setaffinity(0, sizeof one, &one);

  for (auto _ : state) {
    double wall = 0.0, playFrames = 0.0, allocs = 0.0, play = 0.0;
    // After a run's first minute every list has grown to its size.
    double steadyAllocs = 0.0, steadyFrames = 0.0;
    int balloons = 0, bonusRoads = 0;
    // A run that ends is followed by the next seed's, until ten minutes were played. The first
    // seed's ten minutes take balloons and bonus roads and pass through all four scenes.
    const uint64_t firstSeed = FirstSeed();
    for (uint64_t seed = firstSeed; play < 600.0 && seed < firstSeed + 50; ++seed) {
      std::string dir = (std::filesystem::temp_directory_path() / "zembrick-bench-XXXXXX").string();
      if (!mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
      }
      RunOptions o;
      o.contentDir = ZEM_SOURCE_CONTENT_DIR;
      o.dataDir = dir;
      o.seed = seed;
      o.autopilot = true;
      o.onMainScene = [] { Modules::gameGuide = "NO"; };
      const RunReport* live = nullptr;
      o.report = [&](RunReport& r) { live = &r; };
      std::chrono::steady_clock::time_point start, end;
      // Counted up to the last frame played, not the teardown.
      uint64_t allocsAtStart = 0, allocsAtEnd = 0, allocsAtMinute = 0;
      int64_t framesAtStart = -1, frames = 0, framesAtMinute = -1;
      const double wanted = 600.0 - play;
      o.afterFrame = [&](int64_t frame) {
        if (framesAtStart < 0 && live->playSeconds > 0.0) {
          framesAtStart = frame;
          allocsAtStart = bench::AllocationCount();
          start = std::chrono::steady_clock::now();
          bench::TraceAllocations(true);
        }
        if (framesAtMinute < 0 && live->playSeconds >= 60.0) {
          framesAtMinute = frame;
          allocsAtMinute = bench::AllocationCount();
        }
        frames = frame;
        allocsAtEnd = bench::AllocationCount();
        end = std::chrono::steady_clock::now();
        bench::TraceFrame(frame);
        const bool more = live->playSeconds < wanted;
        // The teardown after the last frame is not play.
        if (!more) bench::TraceAllocations(false);
        return more;
      };
      const RunReport r = PlayHeadless(o);
      bench::TraceAllocations(false);
      if (framesAtStart >= 0) {
        wall += std::chrono::duration<double>(end - start).count();
        allocs += static_cast<double>(allocsAtEnd - allocsAtStart);
        playFrames += static_cast<double>(frames - framesAtStart);
      }
      if (framesAtMinute >= 0) {
        steadyAllocs += static_cast<double>(allocsAtEnd - allocsAtMinute);
        steadyFrames += static_cast<double>(frames - framesAtMinute);
      }
      play += r.playSeconds;
      balloons += r.balloons;
      bonusRoads += r.bonusRoads;
      std::printf("seed %llu: %s\n", static_cast<unsigned long long>(seed), r.Json().c_str());
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["sim_s_per_wall_s"] = playFrames / 60.0 / wall;
    state.counters["allocs_per_frame"] = allocs / playFrames;
    state.counters["allocs_per_frame_after_1min"] = steadyFrames > 0 ? steadyAllocs / steadyFrames : 0.0;
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["play_s"] = play;
    state.counters["balloons"] = balloons;
    state.counters["bonus_roads"] = bonusRoads;
    // The counters above print with SI prefixes (m = 1/1000); the plain figures:
    std::printf(
        "%.0f simulated s per wall s; %.0f allocations in %.0f play frames (%.5f per frame), %.0f after each "
        "run's first minute; peak memory %.1f MiB; %d balloons, %d bonus roads\n",
        playFrames / 60.0 / wall, allocs, playFrames, allocs / playFrames, steadyAllocs,
        static_cast<double>(usage.ru_maxrss) / 1024.0, balloons, bonusRoads);
  }
}
BENCHMARK(BM_AutopilotTenMinutes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
