// Frames per second of the windowed renderer, offscreen at 1280x720: 600
// boxes with fog and the curved-world bend, under 20 labels of which one
// (a score counter) changes every frame. Each frame ends with glFinish, since
// the offscreen swap does not wait and frames would otherwise pile up.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/EngineTypes.h"
#include "engine/backends/GlRenderer.h"
#include "engine/backends/SdlDriver.h"
#include "engine/core/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "support/AllocCounter.h"
#include "support/OffscreenDriver.h"

namespace {

engine::SdlDriver* Driver(std::string& error) { return OffscreenDriver(1280, 720, error); }

// Hands back through counter the label that the benchmark rewrites. The pointer is only borrowed,
// so use it no longer than the world lives.
void BuildScene(engine::World& w, engine::Text*& counter) {
  engine::GameObject* cam = w.CreateObject("Camera");
  cam->transform().SetLocalPosition({0.0f, 6.0f, -10.0f});
  cam->transform().SetLocalEulerAngles({12.0f, 0.0f, 0.0f});
  cam->AddComponent<engine::Camera>();
  engine::GameObject* env = w.CreateObject("Environment");
  env->AddComponent<engine::Environment>();
  auto* bend = env->AddComponent<engine::CurvedWorld>();
  bend->verticalBend = -2.0f;
  bend->horizontalBend = 1.0f;
  engine::GameObject* ground = w.CreateObject("Ground");
  ground->transform().SetLocalPosition({0.0f, 0.0f, 190.0f});
  auto* gm = ground->AddComponent<engine::MeshRenderer>();
  gm->mesh = "plane";
  gm->size = {80.0f, 1.0f, 400.0f};
  gm->color = {0.42f, 0.56f, 0.32f, 1.0f};
  // A street: 300 buildings in two rows along 390 units, and 300 barriers,
  // coins and crates on the three lanes.
  for (int i = 0; i < 600; ++i) {
    engine::GameObject* o = w.CreateObject("Box");
    auto* m = o->AddComponent<engine::MeshRenderer>();
    // A building and the barrier after it share one k, so 600 boxes make 300 rows, 1.3 apart.
    const float k = static_cast<float>(i / 2);
    if (i % 2 == 0) {
      const float side = (i / 2) % 2 ? -1.0f : 1.0f;
      const float wdt = 6.0f + static_cast<float>((i * 13) % 5);
      const float h = 6.0f + static_cast<float>((i * 7) % 21);
      // Adding half the width to 7 keeps the inner wall 7 units from the middle of the street at
      // any width: a width of 7 puts the centre at 10.5 and the box from 7 to 14.
      o->transform().SetLocalPosition({side * (7.0f + wdt * 0.5f), h * 0.5f, k * 1.3f});
      m->size = {wdt, h, 2.4f};
      m->color = {0.45f + static_cast<float>(i % 7) * 0.07f, 0.5f, 0.65f - static_cast<float>(i % 5) * 0.08f, 1.0f};
    } else {
      // Lanes repeat every three rows: i = 1, 3, 5 give x = -3.2, 0, 3.2.
      const float lane = static_cast<float>((i / 2) % 3 - 1) * 3.2f;
      o->transform().SetLocalPosition({lane, 0.6f, 6.0f + k * 1.3f});
      m->size = {2.2f, 1.2f, 0.4f};
      m->color = {0.95f, 0.8f, 0.2f, 1.0f};
    }
  }
  engine::GameObject* canvas = w.CreateObject("Canvas");
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::Canvas>();
  for (int i = 0; i < 20; ++i) {
    engine::GameObject* l = w.CreateObject("Label", canvas);
    auto* rt = l->AddComponent<engine::RectTransform>();
    // Equal anchors pin each label to a point, in two columns of ten rows. Labels 0 and 1 sit at
    // height 0.95, labels 18 and 19 at 1 - 0.81 - 0.05 = 0.14.
    rt->anchorMin = rt->anchorMax = {i % 2 ? 0.75f : 0.25f, 1.0f - static_cast<float>(i / 2) * 0.09f - 0.05f};
    rt->sizeDelta = {220.0f, 40.0f};
    auto* t = l->AddComponent<engine::Text>();
    // The conditional covers the whole concatenation, so label 0 is just "0"; the others mix a
    // colour tag with Cyrillic letters.
    t->text = i == 0 ? "0" : "Label <color=orange>" + std::to_string(i) + "</color> ВЫИГРАТЬ";
    t->fontSize = 22;
    if (i == 0) counter = t;
  }
}

void BM_RenderFrame(benchmark::State& state) {
  std::string error;
  engine::SdlDriver* d = Driver(error);
  if (!d) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  engine::RegisterEngineTypes();
  engine::World world;
  // Matches the size the driver was asked for, and has to change together with it.
  engine::Screen::SetSize(1280, 720);
  engine::Text* counter = nullptr;
  BuildScene(world, counter);
  for (int i = 0; i < 10; ++i) {  // warm-up: shader compiles, label bitmaps
    world.Step(1.0f / 60.0f);
    d->Draw(world);
    glFinish();
  }
  // Taken after the warm-up, so allocations made by the first frames are not charged to the timed
  // ones.
  const uint64_t allocsBefore = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    // The first timed frame writes the "0" the label already holds; from the second on, the text
    // differs in every frame. The update is inside the loop, so its cost is part of the frame.
    counter->text = std::to_string(frames);
    world.Step(1.0f / 60.0f);
    d->Draw(world);
    glFinish();
    ++frames;
  }
  const engine::RenderStats& s = d->renderer().Stats();
  // kIsRate divides the frame count by the elapsed time, which UseRealTime below makes wall-clock
  // time, so this is frames per real second.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["instances"] = s.instances;
  state.counters["text_uploads"] = s.textUploads;
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(bench::AllocationCount() - allocsBefore) / static_cast<double>(frames) : 0.0;
  state.counters["cores"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the core count and the LP_NUM_THREADS setting are
// printed ahead of the results, which depend on them under a software renderer.
int main(int argc, char** argv) {
  const char* lp = std::getenv("LP_NUM_THREADS");
  std::printf("render_bench: %u cores, LP_NUM_THREADS=%s\n", std::thread::hardware_concurrency(), lp ? lp : "(unset)");
  // Takes the benchmark library's own flags out of argc and argv, so it must come before the run.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
