// Recording 1280x720 at 30 frames a second, offscreen on the software
// renderer: the main thread's cost per frame of the recording (the sound of
// the frame, the read-back of every second frame into pixel buffer objects
// and its hand-over to the encoder's worker) and the frame rate of a street
// scene with and without recording. A frame is drawn and finished as the
// offscreen driver does (glFinish), so both rates pay the same.
//   build/release/bench/video_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "VideoFeed.h"
#include "engine/EngineTypes.h"
#include "engine/backends/SdlDriver.h"
#include "engine/core/Input.h"
#include "engine/render/Renderer.h"
#include "engine/sound/AudioClip.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "platform/FfmpegVideoRecorder.h"
#include "support/OffscreenDriver.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

engine::SdlDriver* Driver(std::string& error) { return OffscreenDriver(kWidth, kHeight, error); }

// A street of 300 buildings and 300 road items under a few labels.
void BuildScene(engine::World& w) {
  engine::GameObject* cam = w.CreateObject("Camera");
  cam->transform().SetLocalPosition({0.0f, 6.0f, -10.0f});
  cam->transform().SetLocalEulerAngles({12.0f, 0.0f, 0.0f});
  cam->AddComponent<engine::Camera>();
  w.CreateObject("Environment")->AddComponent<engine::Environment>();
  engine::GameObject* ground = w.CreateObject("Ground");
  ground->transform().SetLocalPosition({0.0f, 0.0f, 190.0f});
  auto* gm = ground->AddComponent<engine::MeshRenderer>();
  gm->mesh = "plane";
  gm->size = {80.0f, 1.0f, 400.0f};
  gm->color = {0.42f, 0.56f, 0.32f, 1.0f};
  for (int i = 0; i < 600; ++i) {
    engine::GameObject* o = w.CreateObject("Box");
    auto* m = o->AddComponent<engine::MeshRenderer>();
    const float k = static_cast<float>(i / 2);
    if (i % 2 == 0) {
      const float side = (i / 2) % 2 ? -1.0f : 1.0f;
      const float h = 6.0f + static_cast<float>((i * 7) % 21);
      o->transform().SetLocalPosition({side * 10.0f, h * 0.5f, k * 1.3f});
      m->size = {6.0f, h, 2.4f};
      m->color = {0.45f + static_cast<float>(i % 7) * 0.07f, 0.5f, 0.6f, 1.0f};
    } else {
      o->transform().SetLocalPosition({static_cast<float>((i / 2) % 3 - 1) * 3.2f, 0.6f, 6.0f + k * 1.3f});
      m->size = {2.2f, 1.2f, 0.4f};
      m->color = {0.95f, 0.8f, 0.2f, 1.0f};
    }
  }
  engine::GameObject* canvas = w.CreateObject("Canvas");
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::Canvas>();
  for (int i = 0; i < 6; ++i) {
    engine::GameObject* l = w.CreateObject("Label", canvas);
    auto* rt = l->AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.25f + 0.5f * static_cast<float>(i % 2), 0.9f - 0.1f * static_cast<float>(i / 2)};
    rt->sizeDelta = {220.0f, 40.0f};
    l->AddComponent<engine::Text>()->text = "SCORE " + std::to_string(i * 1000);
  }
}

// A looping tone and a few short sounds, as the game's music and effects.
struct Sounds {
  engine::AudioClip music, blip;
  Sounds() {
    music.sampleRate = blip.sampleRate = 22050;
    for (int i = 0; i < 22050; ++i) music.samples.push_back(0.3f * std::sin(static_cast<float>(i) * 0.05f));
    for (int i = 0; i < 2205; ++i) blip.samples.push_back(0.5f * std::sin(static_cast<float>(i) * 0.3f));
  }
};

void BM_StreetFrame(benchmark::State& state) {
  const bool recording = state.range(0) != 0;
  std::string error;
  engine::SdlDriver* d = Driver(error);
  if (!d) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  engine::RegisterEngineTypes();
  engine::World world;
  engine::Screen::SetSize(kWidth, kHeight);
  BuildScene(world);
  const std::string folder = (std::filesystem::temp_directory_path() / "zem-video-bench").string();
  std::filesystem::remove_all(folder);
  platform::FfmpegVideoRecorder::Options ro;
  ro.folder = folder;
  platform::FfmpegVideoRecorder recorder(ro);
  Sounds sounds;
  engine::SoundTap tap;
  tap.Play(sounds.music, 0.8f, 1.0f, true);
  VideoFeed feed(recorder, tap);
  for (int i = 0; i < 10; ++i) {  // warm-up: shaders, label bitmaps
    world.Step(1.0f / 60.0f);
    d->Draw(world);
    glFinish();
  }
  if (recording) recorder.StartRecording();
  using Clock = std::chrono::steady_clock;
  Clock::duration stepTime{}, captureTime{};
  int64_t frames = 0;
  for (auto _ : state) {
    world.Step(1.0f / 60.0f);
    d->Draw(world);
    // The software renderer finishes the frame here; reading back before
    // would only move the wait for its rasteriser into the read.
    glFinish();
    if (recording) {
      if (frames % 20 == 0) tap.Play(sounds.blip, 1.0f, 1.0f, false);
      const Clock::time_point t0 = Clock::now();
      const bool wanted = feed.Step(1.0 / 60.0);
      const Clock::time_point t1 = Clock::now();
      if (wanted) feed.Capture(kWidth, kHeight);
      const Clock::time_point t2 = Clock::now();
      stepTime += t1 - t0;
      captureTime += t2 - t1;
    }
    ++frames;
  }
  if (recording) {
    feed.Flush();
    recorder.WaitFinished();
    const platform::RecordedVideo v = recorder.LastVideo();
    state.counters["video_frames"] = static_cast<double>(v.frames);
    state.counters["dropped"] = static_cast<double>(recorder.DroppedFrames());
    auto perFrame = [&](Clock::duration t) {
      return frames ? std::chrono::duration<double, std::milli>(t).count() / static_cast<double>(frames) : 0.0;
    };
    // Sound, hand-over of finished reads; the reads started.
    state.counters["step_ms"] = perFrame(stepTime);
    state.counters["capture_ms"] = perFrame(captureTime);
    state.counters["record_ms_per_frame"] = perFrame(stepTime + captureTime);
  }
  std::filesystem::remove_all(folder);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreetFrame)
    ->ArgName("recording")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const char* lp = std::getenv("LP_NUM_THREADS");
  std::printf("video_bench: %u cores, LP_NUM_THREADS=%s, %dx%d at 30 fps\n", std::thread::hardware_concurrency(),
              lp ? lp : "(unset)", kWidth, kHeight);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
