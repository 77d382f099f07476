// zembrick: the game. Windowed where a display and the desktop backends are
// there, otherwise (or with --headless) a headless run that prints its result.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/app/AppLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/core/LoadDataGame.h"
#include "game/core/ProfileReport.h"
#include "platform/PlayerData.h"
#include "platform/DataDir.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#ifdef ZEM_HAVE_BACKENDS
#include "engine/backends/SdlDriver.h"
#endif

namespace {

std::string DefaultContentDir() {
  if (const char* env = std::getenv("ZEMBRICK_CONTENT"); env && *env) return env;
  return ZEM_SOURCE_CONTENT_DIR;
}

// Loads the profile exactly as a start does (so it counts a launch and handles
// the day) and prints every value, for players and support looking at a save.
int RunProfile(const std::string& dataDir) {
  platform::PlayerData data(dataDir);
  engine::World world;
  LoadDataGame::StartSequence();
  for (const auto& [field, value] : ProfileReport()) std::printf("%s = %s\n", field.c_str(), value.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Zembrick - Multiplayer Runner"};
  bool headless = false;
  double seconds = -1.0;
  int64_t frames = -1;
  uint64_t seed = 1;
  std::string dataDir, contentDir = DefaultContentDir();
  app.add_flag("--headless", headless, "Run without window, GL or sound device");
  app.add_option("--seconds", seconds, "Simulated seconds to run, then exit")->check(CLI::NonNegativeNumber);
  app.add_option("--frames", frames, "Frames to run, then exit")->check(CLI::NonNegativeNumber);
  app.add_option("--seed", seed, "Seed of the random source");
  app.add_option("--data-dir", dataDir, "The player's data folder (default: under $XDG_DATA_HOME)");
  app.add_option("--content", contentDir, "The game's data files (scenes, segments, texts)");
  std::string screenshot, size;
  bool demo = false;
  app.add_option("--screenshot", screenshot, "Write the last frame to this PNG file, then exit");
  app.add_option("--size", size, "Window size WxH in pixels (default 480x800)");
  app.add_flag("--demo", demo, "Show the demo scene (also shown when there are no scenes)");
  CLI::App* profile = app.add_subcommand("profile", "Load the player profile as a start does, print it and exit");
  profile->add_option("--data-dir", dataDir, "The player's data folder (default: under $XDG_DATA_HOME)");
  CLI11_PARSE(app, argc, argv);

  try {
    dataDir = platform::ResolveDataDir(dataDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zembrick: %s\n", e.what());
    return 1;
  }
  engine::Random::Seed(seed);
  if (*profile) return RunProfile(dataDir);
  engine::RegisterEngineTypes();

  engine::World world;
  // Routes pointer presses to buttons and touch areas, windowed or not.
  engine::UiSystem uiSystem(world);
  const std::string scenes = contentDir + "/scenes";
  const bool haveScenes = std::filesystem::is_directory(scenes) &&
                          !content::DataLoader::ListJsonFiles(scenes).empty();
  try {
    if (haveScenes && !demo) content::DataLoader(world).LoadFiles(content::DataLoader::ListJsonFiles(scenes));
    else if (std::filesystem::exists(contentDir + "/demo/demo.json"))
      content::DataLoader(world).LoadFile(contentDir + "/demo/demo.json");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zembrick: %s\n", e.what());
    return 1;
  }

  int width = 480, height = 800;
  if (!size.empty() && (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)) {
    std::fprintf(stderr, "zembrick: --size wants WxH, e.g. 1280x720\n");
    return 1;
  }
  if (!screenshot.empty() && frames < 0) frames = 60;
  if (seconds < 0 && frames < 0 && headless) seconds = 5.0;

  engine::RunResult r;
#ifdef ZEM_HAVE_BACKENDS
  std::unique_ptr<engine::SdlDriver> window;
  if (!headless) {
    // A screenshot needs no display: without one, draw offscreen (EGL).
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!screenshot.empty() && !display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::DriverOptions opt;
    opt.window.width = width;
    opt.window.height = height;
    opt.sound = screenshot.empty();
    if (!screenshot.empty()) {
      opt.fixedFrameSeconds = 1.0f / 60.0f;
      opt.screenshotPath = screenshot;
      opt.screenshotFrame = frames - 1;
    }
    std::string error;
    window = engine::SdlDriver::Create(opt, &error);
    if (!window) engine::Log("zembrick: no window (" + error + "); playing a headless run instead");
  }
  if (window) {
    engine::AppLoop loop(world, *window);
    r = loop.Run({frames, seconds});
    if (!window->screenshotOk()) return 1;
  } else
#endif
  {
    if (!headless) engine::Log("zembrick: no window backend in this build; playing a headless run instead");
    if (seconds < 0 && frames < 0) seconds = 5.0;
    engine::HeadlessDriver driver;
    engine::AppLoop loop(world, driver);
    r = loop.Run({frames, seconds});
  }
  std::printf("{\"frames\": %lld, \"seconds\": %.3f, \"objects\": %zu}\n", static_cast<long long>(r.frames),
              r.realSeconds, world.ObjectCount());
  return 0;
}
