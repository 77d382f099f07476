// Frames per second of the full run scene with its interface, offscreen at
// 1280x720 (or the size given), beside the renderer's demo scene in the same
// process as the anchor: the machine is shared, so only the two figures
// side by side say whether a change helped. The autopilot plays, so every
// measured frame is one of play (not the crash or the pages after it); each
// frame ends with glFinish, as the game's offscreen frames do. Every eighth
// frame is drawn with a finish between the 3D pass and the interface for
// the split of the two, and left out of the frame rate.
// The demo is measured before and after the run, and its mean is shown.
//
//   LP_NUM_THREADS=2 taskset -c 2,3 build/release/bench/run_render_bench [WxH] [PLAY_FRAMES] [DEMO_FRAMES]
//
// Figures: frames per second in play (game logic, 3D and interface), the 3D
// pass and the interface pass in ms, the CPU time a frame takes over all
// threads (the renderer's included), draw calls and instances; the same for
// the demo scene.
#include <epoxy/gl.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/backends/GlRenderer.h"
#include "engine/backends/SdlDriver.h"
#include "engine/backends/UiRenderer.h"
#include "engine/core/Input.h"
#include "game/autopilot/HeadlessRun.h"
#include "game/base/Modules.h"
#include "support/OffscreenDriver.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of the whole process (the game thread and the renderer's
// threads), ms: on a shared machine it moves far less with the load than
// the wall time does, so it says better whether a change costs or saves.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

struct Figures {
  int frames = 0, drawn = 0;
  double wallMs = 0.0, cpuMs = 0.0, sceneMs = 0.0, uiMs = 0.0;
  std::vector<double> frameMs;  // each counted frame's wall time
  int drawCalls = 0, instances = 0;
  void Count(double wall, double cpu) {
    wallMs += wall;
    cpuMs += cpu;
    frameMs.push_back(wall);
    ++frames;
  }
  void Print(const char* name, int w, int h) {
    if (frames == 0) {
      std::printf("%-10s no frames measured\n", name);
      return;
    }
    // The median frame: a neighbour's burst on the shared cores moves the
    // mean more than it moves the middle frame.
    std::nth_element(frameMs.begin(), frameMs.begin() + frameMs.size() / 2, frameMs.end());
    std::printf(
        "%-10s %6.1f frames per second, %6.2f ms a frame (median %5.2f ms; 3D %5.2f ms, interface %5.2f ms), "
        "CPU %5.2f ms a frame, %d draw calls, %d instances, %d frames at %dx%d\n",
        name, frames * 1000.0 / wallMs, wallMs / frames, frameMs[frameMs.size() / 2], sceneMs / drawn, uiMs / drawn,
        cpuMs / frames, drawCalls / drawn, instances / drawn, frames, w, h);
  }
};

// One frame's two passes, each finished before the clock is read.
void DrawTimed(engine::SdlDriver& d, engine::World& world, int w, int h, Figures& f) {
  const Clock::time_point t0 = Clock::now();
  d.renderer().Render(world, w, h);
  glFinish();
  const Clock::time_point t1 = Clock::now();
  d.ui().Render(world, w, h, d.renderer().MutableStats());
  glFinish();
  const Clock::time_point t2 = Clock::now();
  f.sceneMs += Ms(t1 - t0);
  f.uiMs += Ms(t2 - t1);
  ++f.drawn;
  f.drawCalls += d.renderer().Stats().drawCalls;
  f.instances += d.renderer().Stats().instances;
}

void Demo(engine::SdlDriver& d, const std::string& content, int w, int h, int frames, Figures& f) {
  engine::World world;
  content::DataLoader(world).LoadFile(content + "/demo/demo.json");
  for (int i = 0; i < 30; ++i) {  // warm-up: shader builds, label bitmaps
    world.Step(1.0f / 60.0f);
    d.Draw(world);
    glFinish();
  }
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point start = Clock::now();
    const double cpuStart = CpuMs();
    world.Step(1.0f / 60.0f);
    if (i % 8 == 7) {  // drawn pass by pass for the split, not counted in the rate
      DrawTimed(d, world, w, h, f);
      continue;
    }
    d.Draw(world);
    glFinish();
    f.Count(Ms(Clock::now() - start), CpuMs() - cpuStart);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int w = 1280, h = 720, playFrames = 1500;
  if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) {
    std::fprintf(stderr, "usage: run_render_bench [WxH] [PLAY_FRAMES] [DEMO_FRAMES]\n");
    return 1;
  }
  if (argc > 2) playFrames = std::atoi(argv[2]);
  const char* lp = std::getenv("LP_NUM_THREADS");
  std::printf("run_render_bench: %u cores, LP_NUM_THREADS=%s\n", std::thread::hardware_concurrency(),
              lp ? lp : "(unset)");
  setenv("ZEM_OFFLINE", "1", 0);
  std::string error;
  engine::SdlDriver* d = OffscreenDriver(w, h, error);
  if (!d) {
    std::fprintf(stderr, "run_render_bench: no GL context: %s\n", error.c_str());
    return 1;
  }
  const std::string content = ZEM_SOURCE_CONTENT_DIR;
  d->ui().spriteDir = content + "/ui/icons";
  engine::RegisterEngineTypes();
  engine::Screen::SetSize(w, h);

  Figures demo, run;
  const int demoFrames = argc > 3 ? std::atoi(argv[3]) : 300;
  Demo(*d, content, w, h, demoFrames, demo);

  const std::string dataDir =
      (std::filesystem::temp_directory_path() / ("run_render_bench_" + std::to_string(::getpid()))).string();
  RunOptions opt;
  opt.contentDir = content;
  opt.dataDir = dataDir;
  opt.seed = 9;
  opt.autopilot = true;
  opt.width = w;
  opt.height = h;
  // Play frames after a second of play to settle, up to the asked number.
  int settle = 60;
  Clock::time_point last{};
  double lastCpu = 0.0;
  bool counting = false;
  int64_t played = 0;
  opt.render = [&](engine::World& world, int64_t) {
    const bool playing = Modules::statusGame == StatusGame::play;
    if (!playing || settle > 0) {
      if (playing) --settle;
      counting = false;
      d->Draw(world);
      glFinish();
      return;
    }
    // Every eighth frame of play is drawn pass by pass for the split; the
    // others as the game draws them (both passes, then one finish), and
    // only those count for the frame rate.
    if (++played % 8 == 0) {
      DrawTimed(*d, world, w, h, run);
      counting = false;
      return;
    }
    d->Draw(world);
    glFinish();
    const Clock::time_point now = Clock::now();
    const double cpuNow = CpuMs();
    // The wall time from the end of the last such frame: this frame's logic and drawing.
    if (counting) {
      run.Count(Ms(now - last), cpuNow - lastCpu);
    }
    counting = true;
    last = now;
    lastCpu = cpuNow;
  };
  opt.afterFrame = [&](int64_t) { return played < playFrames; };
  PlayHeadless(opt);
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);

  Demo(*d, content, w, h, demoFrames, demo);
  run.Print("run scene", w, h);
  demo.Print("demo", w, h);
  return 0;
}
