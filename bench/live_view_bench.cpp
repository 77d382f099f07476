// What the race's live view costs a frame, offscreen on the software
// renderer: the run's city drawn with and without the small texture camera
// of the live view (120 x 200), the read-back and JPEG encoding of one
// captured picture (done every 0.1 s), and the decoding of one received
// picture. Reports the bytes of an encoded frame too: at 10 frames a second
// that is the stream each player sends.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/EngineTypes.h"
#include "engine/backends/SdlDriver.h"
#include "engine/core/Input.h"
#include "engine/render/RenderTextures.h"
#include "engine/render/Renderer.h"
#include "platform/Jpeg.h"
#include "support/OffscreenDriver.h"

namespace {

// The size goes to the live camera's target, while the captures encode whatever width and height
// the read-back reports, at this JPEG quality.
constexpr int kW = 120, kH = 200, kQuality = 60;

// Callers must test for null: on failure they pass the text left in error to SkipWithError and
// return before touching the driver.
engine::SdlDriver* Driver(std::string& error) { return OffscreenDriver(480, 800, error); }

// A street seen from the runner's camera: buildings in two rows, barriers
// and coins on the lanes, fog and the bend.
void BuildStreet(engine::World& w, bool liveView) {
  engine::GameObject* cam = w.CreateObject("Camera");
  cam->transform().SetLocalPosition({0.0f, 6.0f, -10.0f});
  cam->transform().SetLocalEulerAngles({12.0f, 0.0f, 0.0f});
  cam->AddComponent<engine::Camera>()->minHorizontalFieldOfView = 66.0f;
  if (liveView) {
    // Created as a child of the main camera and given no transform of its own, so it follows that
    // camera's position and tilt.
    engine::GameObject* live = w.CreateObject("LiveViewCamera", cam);
    auto* c = live->AddComponent<engine::Camera>();
    c->minHorizontalFieldOfView = 66.0f;
    c->farClip = 220.0f;
    c->depth = -1;
    // The capture and decode benchmarks read the picture back under this same name; change it in
    // all three places, or they skip with "no live-view picture".
    c->targetTexture = "raceLiveView";
    c->targetWidth = kW;
    c->targetHeight = kH;
  }
  engine::GameObject* env = w.CreateObject("Environment");
  env->AddComponent<engine::Environment>();
  auto* bend = env->AddComponent<engine::CurvedWorld>();
  bend->verticalBend = -2.0f;
  engine::GameObject* ground = w.CreateObject("Ground");
  // Centred on z 190 with a length of 400, the ground runs from z -10, below the camera, to z 390,
  // just past the last building at 387.4.
  ground->transform().SetLocalPosition({0.0f, 0.0f, 190.0f});
  auto* gm = ground->AddComponent<engine::MeshRenderer>();
  gm->mesh = "plane";
  gm->size = {80.0f, 1.0f, 400.0f};
  gm->color = {0.35f, 0.36f, 0.4f, 1.0f};
  for (int i = 0; i < 300; ++i) {
    engine::GameObject* o = w.CreateObject("Box");
    auto* m = o->AddComponent<engine::MeshRenderer>();
    // Integer division gives an even i and the odd i after it the same k, so 300 boxes make 150
    // rows of one building and one barrier each.
    const float k = static_cast<float>(i / 2);
    if (i % 2 == 0) {
      const float side = (i / 2) % 2 ? -1.0f : 1.0f;
      // For the even i used here the remainder is 0, 14 or 7, so heights cycle through 6, 20 and
      // 13.
      const float h = 6.0f + static_cast<float>((i * 7) % 21);
      // Half the height as y stands the box on the ground. Rows are 2.6 apart and alternate sides,
      // so neighbours on one side are 5.2 apart.
      o->transform().SetLocalPosition({side * 10.0f, h * 0.5f, k * 2.6f});
      m->size = {6.0f, h, 2.4f};
      m->color = {0.45f + static_cast<float>(i % 7) * 0.07f, 0.5f, 0.65f - static_cast<float>(i % 5) * 0.08f, 1.0f};
    } else {
      // The row number modulo 3, less 1, picks the lane: i = 1, 3, 5 give x = -3.2, 0, 3.2.
      o->transform().SetLocalPosition({static_cast<float>((i / 2) % 3 - 1) * 3.2f, 0.6f, 6.0f + k * 2.6f});
      m->size = {2.2f, 1.2f, 0.4f};
      m->color = {0.95f, 0.8f, 0.2f, 1.0f};
    }
  }
}

// Both frame benchmarks share this body and differ only in liveView, so the difference between
// their times is the price of the second camera.
void Frame(benchmark::State& state, bool liveView) {
  std::string error;
  engine::SdlDriver* d = Driver(error);
  if (!d) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  engine::RegisterEngineTypes();
  engine::World world;
  engine::Screen::SetSize(480, 800);
  BuildStreet(world, liveView);
  // Ten untimed frames keep the one-off costs of the first draws out of the measurement.
  for (int i = 0; i < 10; ++i) {
    world.Step(1.0f / 60.0f);
    d->Draw(world);
    glFinish();
  }
  for (auto _ : state) {
    world.Step(1.0f / 60.0f);
    d->Draw(world);
    // Blocks until the GL commands are done, so the iteration times the rendering itself and not
    // just the queueing of commands.
    glFinish();
  }
  state.counters["cores"] = std::thread::hardware_concurrency();
}

void BM_FrameWithoutLiveView(benchmark::State& state) { Frame(state, false); }
void BM_FrameWithLiveViewCamera(benchmark::State& state) { Frame(state, true); }

// One capture of the live view: the texture read back and encoded.
void BM_CaptureAndEncode(benchmark::State& state) {
  std::string error;
  engine::SdlDriver* d = Driver(error);
  if (!d) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  engine::RegisterEngineTypes();
  engine::World world;
  BuildStreet(world, true);
  // One frame is drawn before the timed loop to fill the texture; the loop then times only
  // read-back and encoding, of the same picture each time.
  world.Step(1.0f / 60.0f);
  d->Draw(world);
  glFinish();
  std::vector<uint8_t> rgba, jpeg;
  size_t bytes = 0;
  int64_t n = 0;
  for (auto _ : state) {
    int w = 0, h = 0;
    // If the read-back fails, the encoder is not called; either failure ends the benchmark before
    // its counters are set.
    if (!engine::RenderTextures::Read("raceLiveView", rgba, w, h) ||
        !platform::EncodeJpeg(rgba, w, h, kQuality, jpeg, nullptr)) {
      state.SkipWithError("no live-view picture");
      return;
    }
    bytes += jpeg.size();
    ++n;
  }
  state.counters["bytes_per_frame"] = n ? static_cast<double>(bytes) / static_cast<double>(n) : 0.0;
  // Scales the average size by a fixed ten frames, not by the measured speed: 3000 bytes a frame
  // would give 30000 a second.
  state.counters["bytes_per_second_at_10fps"] = n ? 10.0 * static_cast<double>(bytes) / static_cast<double>(n) : 0.0;
}

void BM_Decode(benchmark::State& state) {
  std::string error;
  engine::SdlDriver* d = Driver(error);
  if (!d) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  engine::RegisterEngineTypes();
  engine::World world;
  BuildStreet(world, true);
  world.Step(1.0f / 60.0f);
  d->Draw(world);
  glFinish();
  std::vector<uint8_t> rgba, jpeg, out;
  int w = 0, h = 0;
  // The picture is captured and encoded once, untimed, so the loop below measures decoding alone.
  if (!engine::RenderTextures::Read("raceLiveView", rgba, w, h) ||
      !platform::EncodeJpeg(rgba, w, h, kQuality, jpeg, nullptr)) {
    state.SkipWithError("no live-view picture");
    return;
  }
  for (auto _ : state) {
    int ow = 0, oh = 0;
    benchmark::DoNotOptimize(platform::DecodeJpeg(jpeg, out, ow, oh, nullptr));
  }
}

// Wall-clock time is used because a software renderer may draw on threads of its own, whose work
// the benchmark thread's CPU time would miss.
BENCHMARK(BM_FrameWithoutLiveView)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FrameWithLiveViewCamera)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CaptureAndEncode)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Decode)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // getenv returns null when the variable is unset, and null must not reach %s, hence the fallback
  // text below.
  const char* lp = std::getenv("LP_NUM_THREADS");
  std::printf("live_view_bench: %u cores, LP_NUM_THREADS=%s\n", std::thread::hardware_concurrency(),
              lp ? lp : "(unset)");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
