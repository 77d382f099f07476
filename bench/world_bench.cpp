// 2,000 objects with 3 components each, stepped headless at 60 frames per
// second: frames per second and heap allocations per frame after warm-up.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/World.h"
#include "support/AllocCounter.h"

namespace {

// Small but real work per callback, the kind game components do.
class Spinner : public engine::Component {
  ZEM_COMPONENT(Spinner)
  float speed = 90.0f;
  void OnUpdate() override { transform().Rotate({0.0f, speed * engine::Time::deltaTime(), 0.0f}); }
};

class Mover : public engine::Component {
  ZEM_COMPONENT(Mover)
  static void Declare(engine::TypeBuilder<Mover>& t) { t.Routine("Flip", &Mover::Flip); }
  float dir = 1.0f;
  // Moves 10 units a second along local z, toward lower z while dir is 1. Since Flip reverses dir
  // every second, an object swings back and forth over about 10 units instead of drifting off,
  // however many frames are run.
  void OnFixedUpdate() override {
    engine::Vec3 p = transform().localPosition();
    p.z -= dir * 10.0f * engine::Time::deltaTime();
    transform().SetLocalPosition(p);
  }
  // The routine is found by the string that Declare registers, so the two names must change
  // together.
  void OnStart() override { InvokeRepeating("Flip", 1.0f, 1.0f); }
  void Flip() { dir = -dir; }
};

class Watcher : public engine::Component {
  ZEM_COMPONENT(Watcher)
  float far = 0.0f;
  void OnLateUpdate() override { far = std::max(far, transform().position().z); }
};

void BuildScene(engine::World& world, int objects) {
  for (int i = 0; i < objects; ++i) {
    engine::GameObject* o = world.CreateObject("Obj");
    // Three columns at x = -5, 0 and 5, each object one unit deeper: i = 4 gives x = 0, z = 4.
    o->transform().SetLocalPosition({static_cast<float>(i % 3) * 5.0f - 5.0f, 0.0f, static_cast<float>(i)});
    o->AddComponent<Spinner>();
    o->AddComponent<Mover>();
    o->AddComponent<Watcher>();
  }
}

void BM_WorldStep(benchmark::State& state) {
  engine::World world;
  BuildScene(world, static_cast<int>(state.range(0)));
  // 120 steps of 1/60 s make 2 simulated seconds, which takes in the first Flip at 1 s. The
  // allocation count is read after this loop so that start-up allocations stay out of the average.
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 60.0f);  // warm-up: starts, first delayed calls
  const uint64_t allocsBefore = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    world.Step(1.0f / 60.0f);
    ++frames;
  }
  const double allocsPerFrame =
      frames ? static_cast<double>(bench::AllocationCount() - allocsBefore) / static_cast<double>(frames) : 0.0;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = allocsPerFrame;
}
BENCHMARK(BM_WorldStep)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
