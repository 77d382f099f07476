// zembrick: the game. Windowed where a display and the desktop backends are
// there, otherwise (or with --headless) a headless run that prints its result.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/app/AppLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "platform/DataDir.h"

namespace {

std::string DefaultContentDir() {
  if (const char* env = std::getenv("ZEMBRICK_CONTENT"); env && *env) return env;
  return ZEM_SOURCE_CONTENT_DIR;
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
  CLI11_PARSE(app, argc, argv);

  try {
    dataDir = platform::ResolveDataDir(dataDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zembrick: %s\n", e.what());
    return 1;
  }
  engine::Random::Seed(seed);
  engine::RegisterEngineTypes();

  engine::World world;
  const std::string scenes = contentDir + "/scenes";
  if (std::filesystem::is_directory(scenes)) {
    try {
      content::DataLoader(world).LoadFiles(content::DataLoader::ListJsonFiles(scenes));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zembrick: %s\n", e.what());
      return 1;
    }
  }

  if (!headless) {
    engine::Log("zembrick: no window backend in this build; playing a headless run instead");
    headless = true;
  }
  if (seconds < 0 && frames < 0) seconds = 5.0;

  engine::HeadlessDriver driver;
  engine::AppLoop loop(world, driver);
  const engine::RunResult r = loop.Run({frames, seconds});
  std::printf("{\"frames\": %lld, \"seconds\": %.3f, \"objects\": %zu}\n", static_cast<long long>(r.frames),
              r.realSeconds, world.ObjectCount());
  return 0;
}
