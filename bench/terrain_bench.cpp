// The terrain stream headless at top speed for 10 simulated minutes over the
// game's own level data: frames per second and heap allocations per frame
// after loading (the goal is 0: nothing is created or destroyed in a run),
// without and with the physics system.
// Also the cost of building the pool, per segment.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/EngineTypes.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/screens/LoadController.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/TerrainController.h"
#include "game/world/WorldTypes.h"
#include "support/AllocCounter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct LoadedWorld {
  engine::World world;
  CreatePoolTerrains* pool = nullptr;
  TerrainController* terrain = nullptr;

  LoadedWorld() {
    engine::RegisterEngineTypes();
    RegisterWorldTypes();
    Modules::ResetToDefaults();
    engine::Random::Seed(1);
    LoadTerrainData(world, ZEM_SOURCE_CONTENT_DIR);
    engine::GameObject* poolObject = world.Find("PoolTerrains");
    pool = poolObject->GetComponent<CreatePoolTerrains>();
    Modules::poolTerrains = poolObject;
  }

  void MakeStream() {
    engine::GameObject* label = world.CreateObject("TextScorePlay");
    label->AddComponent<engine::Text>();
    Modules::textScorePlay = label;
    engine::GameObject* camera = world.Instantiate(world.FindTemplate("TerrainStream"));
    terrain = camera->GetComponent<TerrainController>();
  }
};

// Arg 1: with the physics system stepping the segments' colliders as they move.
void BM_TerrainStreamTenMinutes(benchmark::State& state) {
  LoadedWorld w;
  std::unique_ptr<engine::PhysicsWorld> physics;
  if (state.range(0)) physics = std::make_unique<engine::PhysicsWorld>(w.world);
  // Through the loading screen as the game does it, until it asks for the main scene.
  engine::GameObject* loading = w.world.CreateObject("LoadingScene");
  loading->SetActive(false);
  loading->AddComponent<LoadController>()->poolTerrains = w.world.Find("PoolTerrains");
  loading->SetActive(true);
  bool mainScene = false;
  GameHooks::loadScene = [&](const std::string&) { mainScene = true; };
  int loadingFrames = 0;
  while (!mainScene && loadingFrames < 60 * 60) {
    w.world.Step(kFrame);
    ++loadingFrames;
  }
  GameHooks::loadScene = nullptr;
  w.world.ClearScene();
  w.world.FlushDestroys();
  w.MakeStream();
  Modules::gameGuide = "NO";
  Modules::statusGame = StatusGame::play;
  Modules::speedGame = Modules::maxSpeedGame;
  w.terrain->ResetTerrain();
  constexpr int kFrames = 10 * 60 * 60;
  double allocsPerFrame = 0.0, fps = 0.0, units = 0.0;
  for (auto _ : state) {
    const float startScore = Modules::scorePlayer;
    const uint64_t allocsBefore = bench::AllocationCount();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) w.world.Step(kFrame);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    allocsPerFrame = static_cast<double>(bench::AllocationCount() - allocsBefore) / kFrames;
    fps = kFrames / seconds;
    units = Modules::scorePlayer - startScore;
  }
  state.counters["fps"] = fps;
  state.counters["allocs_per_frame"] = allocsPerFrame;
  state.counters["units_run"] = units;
  state.counters["speed"] = Modules::speedGame;
  state.counters["loading_frames"] = loadingFrames;
  state.counters["segments"] = w.pool->totalObject;
}
BENCHMARK(BM_TerrainStreamTenMinutes)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// One physics step builds one segment while the loading screen draws.
void BM_BuildPoolSegment(benchmark::State& state) {
  int64_t built = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<LoadedWorld>();
    w->pool->CallStart();
    state.ResumeTiming();
    while (!w->pool->Done()) {
      w->pool->OnFixedUpdate();
      ++built;
    }
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["segments_per_s"] = benchmark::Counter(static_cast<double>(built), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildPoolSegment)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
