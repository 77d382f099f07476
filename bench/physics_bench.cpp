// The runner's physics load: one dynamic hero box resting on the road among
// 300 static and 40 kinematic boxes, all carried towards it by their segment
// roots each step (as the terrain stream does) and recycled to the front.
// Reports microseconds per physics step and heap allocations per step.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/AllocCounter.h"

namespace {

using engine::Vec3;

constexpr int kSegments = 10;
constexpr float kSegmentLength = 30.0f;
constexpr float kSpeed = 15.0f;  // units per second towards the hero

struct Scene {
  engine::World world;
  engine::PhysicsWorld physics{world};
  std::vector<engine::GameObject*> segments;
  std::vector<engine::GameObject*> cars;
  engine::GameObject* hero = nullptr;
  int statics = 0, kinematics = 0;

  engine::GameObject* Box(engine::GameObject* parent, Vec3 pos, Vec3 size) {
    engine::GameObject* g = world.CreateObject("Box", parent);
    g->transform().SetLocalPosition(pos);
    g->AddComponent<engine::BoxCollider>()->size = size;
    return g;
  }

  Scene() {
    for (int s = 0; s < kSegments; ++s) {
      engine::GameObject* seg = world.CreateObject("Segment");
      seg->transform().SetPosition({0, 0, s * kSegmentLength - kSegmentLength});
      segments.push_back(seg);
      // 30 static boxes per segment: the three lane roads, side buildings and
      // barriers in the outer lanes (the hero keeps to the middle one).
      for (int lane = -1; lane <= 1; ++lane) Box(seg, {lane * 5.0f, -0.5f, 0}, {5, 1, kSegmentLength});
      for (int i = 0; i < 9; ++i) {
        const float z = -kSegmentLength * 0.5f + 1.5f + i * 3.0f;
        Box(seg, {-12.0f, 4.0f, z}, {6, 8, 2.5f});
        Box(seg, {12.0f, 4.0f, z}, {6, 8, 2.5f});
        Box(seg, {(i % 2 ? 5.0f : -5.0f), 1.0f, z}, {2.5f, 2, 1});
      }
      statics += 30;
      // 4 moving cars per segment in the outer lanes.
      for (int c = 0; c < 4; ++c) {
        engine::GameObject* car = Box(seg, {(c % 2 ? 5.0f : -5.0f), 1.0f, -10.0f + c * 6.0f}, {2, 2, 4});
        car->AddComponent<engine::Rigidbody>()->isKinematic = true;
        cars.push_back(car);
        ++kinematics;
      }
    }
    hero = world.CreateObject("Hero");
    hero->transform().SetPosition({0, 1.0f, 0});
    hero->AddComponent<engine::BoxCollider>()->size = {1, 2, 1};
    hero->AddComponent<engine::Rigidbody>();
  }

  void Move(float dt) {
    for (engine::GameObject* seg : segments) {
      Vec3 p = seg->transform().position();
      p.z -= kSpeed * dt;
      if (p.z < -2.0f * kSegmentLength) p.z += kSegments * kSegmentLength;
      seg->transform().SetPosition(p);
    }
    for (engine::GameObject* car : cars) {
      Vec3 p = car->transform().localPosition();
      p.z -= 5.0f * dt;
      if (p.z < -kSegmentLength * 0.5f) p.z += kSegmentLength;
      car->transform().SetLocalPosition(p);
    }
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Scene scene;
  const float dt = 0.02f;
  for (int i = 0; i < 200; ++i) {  // warm-up: vectors reach their working sizes
    scene.Move(dt);
    scene.physics.OnPhysicsStep(scene.world, dt);
  }
  const uint64_t allocBefore = bench::AllocationCount();
  int64_t steps = 0;
  for (auto _ : state) {
    scene.Move(dt);
    scene.physics.OnPhysicsStep(scene.world, dt);
    ++steps;
  }
  const uint64_t allocs = bench::AllocationCount() - allocBefore;
  state.counters["statics"] = scene.statics;
  state.counters["kinematics"] = scene.kinematics;
  state.counters["colliders"] = scene.physics.LastStep().colliders;
  state.counters["pairs"] = scene.physics.LastStep().candidatePairs;
  state.counters["contacts"] = scene.physics.LastStep().contacts;
  state.counters["allocs_per_step"] = steps ? static_cast<double>(allocs) / static_cast<double>(steps) : 0.0;
  state.counters["hero_y"] = scene.hero->transform().position().y;
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
