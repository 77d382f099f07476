// zembrick: the game. Windowed where a display and the desktop backends are
// there, otherwise (or with --headless) a headless run that prints its result.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AutoCommands.h"
#include "TextsCheck.h"
#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/app/AppLoop.h"
#include "engine/app/InputScript.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/GameApp.h"
#include "game/screens/MessageSaveMe.h"
#include "game/screens/LoadDataGame.h"
#include "game/base/GameSettings.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"
#include "game/base/Modules.h"
#include "game/base/ProfileReport.h"
#include "game/hero/HeroCollisionReport.h"
#include "platform/Config.h"
#include "platform/GeoClueLocation.h"
#include "platform/Http.h"
#include "platform/LocalServer.h"
#include "platform/PlayerData.h"
#include "platform/DataDir.h"
#include "platform/Entropy.h"
#include "platform/SoundFiles.h"
#include "platform/WebBrowser.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#ifdef ZEM_HAVE_BACKENDS
#include "engine/backends/SdlDriver.h"
#include "engine/backends/UiRenderer.h"
#endif

namespace {

std::string DefaultContentDir() {
  if (const char* env = std::getenv("ZEMBRICK_CONTENT"); env && *env) return env;
  return ZEM_SOURCE_CONTENT_DIR;
}

std::string DefaultSoundDir() {
  if (const char* env = std::getenv("ZEMBRICK_SOUNDS"); env && *env) return env;
  return ZEM_BUILD_SOUND_DIR;
}

// Feeds timed input into any driver's frames, by that driver's clock, so a
// script drives a windowed run (and its screenshot) as it drives a headless one.
class ScriptedDriver : public engine::FrameDriver {
 public:
  ScriptedDriver(engine::FrameDriver& inner, engine::InputScript& script) : inner_(inner), script_(script) {}
  bool BeginFrame(float& frameSeconds) override {
    if (!inner_.BeginFrame(frameSeconds)) return false;
    script_.Feed(clock_);
    clock_ += frameSeconds;
    return true;
  }
  void EndFrame(engine::World& world) override { inner_.EndFrame(world); }

 private:
  engine::FrameDriver& inner_;
  engine::InputScript& script_;
  double clock_ = 0.0;
};

// Loads the profile as a start would and prints every value, for players and
// support looking at a save. Read-only: the launch is not counted, the day
// change not used up, nothing at all written to the data folder.
int RunProfile(const std::string& dataDir, const std::string& contentDir) {
  try {
    platform::PlayerData data(dataDir, {platform::SettingsStore::Access::ReadOnly});
    // The name of a player without one comes from the text table.
    if (std::filesystem::is_directory(contentDir + "/texts")) GameTexts::LoadFolder(contentDir + "/texts");
    engine::World world;
    LoadDataGame::StartSequence();
    for (const auto& [field, value] : ProfileReport()) std::printf("%s = %s\n", field.c_str(), value.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zembrick: %s\n", e.what());
    return 1;
  }
  return 0;
}

// Opens a dialog or page as its caller in the game would: shown, "TriOpen",
// then its filling routine. For looking at it: the others beside it are hidden.
void OpenForLooking(engine::World& world, const std::string& path) {
  engine::GameObject* box = world.Find(path);
  if (!box) {
    engine::Log("zembrick: --open: no object " + path);
    return;
  }
  // Alone in front: a dialog the game opened by itself (the first-run bonus) steps aside.
  if (engine::Transform* parent = box->transform().parent())
    for (engine::Transform* sibling : parent->children())
      if (sibling->gameObject() != box) sibling->gameObject()->SetActive(false);
  UiControl::OpenBox(box);
  for (const char* routine : {"StartShowMessage", "ShowMessageBox", "CallStart"})
    for (engine::Component* c : box->Components())
      if (c->Type().FindRoutine(routine)) {
        c->CallRoutine(routine);
        return;
      }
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
  CLI::Option* seedOption = app.add_option("--seed", seed, "Seed of the random source (default: from the system's entropy)");
  app.add_option("--data-dir", dataDir, "The player's data folder (default: under $XDG_DATA_HOME)");
  app.add_option("--content", contentDir, "The game's data files (scenes, segments, texts)");
  std::string screenshot, size;
  bool demo = false;
  app.add_option("--screenshot", screenshot, "Write the last frame to this PNG file, then exit");
  app.add_option("--size", size, "Window size WxH in pixels (default 480x800)");
  app.add_flag("--demo", demo, "Show the demo scene (also shown when there are no scenes)");
  std::string soundDir = DefaultSoundDir();
  app.add_option("--sounds", soundDir, "The game's sound files (OGG, one per clip; default: the build's)");
  std::string inputsFile;
  bool showFps = false;
  app.add_option("--inputs", inputsFile, "Timed input, one \"SECONDS COMMAND\" per line (tap, left, right, up, down, double, back)");
  app.add_flag("--fps", showFps, "Show the frame rate and log lines on screen");
  std::string openBox;
  app.add_option("--open", openBox, "Two and a half seconds into the home screen, open this dialog or page (a path such as Dialogs/ListLanguageBox)");
  std::string saveMe = "never";
  app.add_option("--save-me", saveMe, "At a crash: let the save-me offer run out (never) or pay when keys allow (always)")
      ->check(CLI::IsMember({"never", "always"}));
  CLI::App* profile = app.add_subcommand("profile", "Print the player profile as a start would load it; writes nothing");
  profile->add_option("--data-dir", dataDir, "The player's data folder (default: under $XDG_DATA_HOME)");
  bool autopilot = false;
  std::string recordFile, replayFile;
  app.add_flag("--autopilot", autopilot, "Headless: let the autopilot play one run and print its result line");
  app.add_option("--record", recordFile, "Headless: write the run's seed, save and every input to this file");
  app.add_option("--replay", replayFile, "Headless: play a recorded run back and check it ends as recorded");
  bool keepPlaying = false, noGuide = false;
  app.add_flag("--no-guide", noGuide, "With --autopilot: mark the first-run guide done in the profile first");
  app.add_flag("--keep-playing", keepPlaying, "With --autopilot: start the next run after each one until --seconds are up");
  std::string videos = "none";
  app.add_option("--videos", videos, "With --autopilot: ask for double coins after a run and watch the video to its end, or skip it")
      ->check(CLI::IsMember({"none", "watch", "skip"}));
  std::vector<std::string> lintCodes;
  CLI::App* texts = app.add_subcommand("texts", "Check the text table: every text in every language, and that each fits its labels");
  bool textsCheck = false;
  texts->add_flag("--check", textsCheck, "Print each missing, broken or too long text as language, field and screen; exit 1 if any");
  texts->add_option("--content", contentDir, "The game's data files (scenes, segments, texts)");
  CLI::App* lint = app.add_subcommand("lint-levels", "Run the autopilot through every segment from every lane; list those it could not pass");
  lint->add_option("--content", contentDir, "The game's data files (scenes, segments, texts)");
  lint->add_option("--seed", seed, "Seed of the random source");
  lint->add_option("codes", lintCodes, "Only these segment codes");
  std::string configFile;
  app.add_option("--config", configFile, "Settings file (default: $XDG_CONFIG_HOME/zembrick/zembrick.toml)");
  CLI11_PARSE(app, argc, argv);
  if (*lint) return RunLintLevelsCommand(contentDir, seed, lintCodes);

  platform::Config config;
  try {
    dataDir = platform::ResolveDataDir(dataDir, !*profile);
    config = configFile.empty() ? platform::Config::Load(platform::Config::DefaultPath(), false)
                                                       : platform::Config::Load(configFile, true);
    GameSettings::Use(config);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zembrick: %s\n", e.what());
    return 1;
  }
  // Players must not all get the same names and rolls; a recording keeps the
  // seed it was made with, so replays still repeat.
  if (seedOption->count() == 0) {
    seed = platform::EntropyBits();
    if (!*profile && replayFile.empty()) engine::Log("zembrick: random seed " + std::to_string(seed) + " (--seed " + std::to_string(seed) + " repeats it)");
  }
  engine::Random::Seed(seed);
  if (*profile) return RunProfile(dataDir, contentDir);
  if (*texts) {
    if (!textsCheck) {
      std::fprintf(stderr, "zembrick texts: say --check\n");
      return 1;
    }
    return RunTextsCheck(contentDir);
  }
  // Headless play is for tests and tools: the same run whatever the network does.
  if (headless || autopilot || !recordFile.empty() || !replayFile.empty()) platform::Http::SetOffline(true);
  if (autopilot || !recordFile.empty() || !replayFile.empty()) {
    if (!headless) engine::Log("zembrick: the autopilot, recordings and replays run headless");
    int width = 480, height = 800;
    if (!size.empty() && (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)) {
      std::fprintf(stderr, "zembrick: --size wants WxH, e.g. 1280x720\n");
      return 1;
    }
    AutoCommand c;
    c.contentDir = contentDir;
    c.dataDir = dataDir;
    c.seed = seed;
    // A run that never ends still stops, after half an hour of play time.
    c.seconds = seconds >= 0 ? seconds : 1800.0;
    c.payWhenKeysAllow = saveMe == "always";
    c.width = width;
    c.height = height;
    c.recordFile = recordFile;
    c.replayFile = replayFile;
    c.keepPlaying = keepPlaying;
    c.noGuide = noGuide;
    c.videos = videos;
    return RunAutopilotCommand(c);
  }
  MessageSaveMe::payWhenKeysAllow = saveMe == "always";
  engine::RegisterEngineTypes();

  engine::World world;
  // Routes pointer presses to buttons and touch areas, windowed or not.
  engine::UiSystem uiSystem(world);
  // The game: loading screen, then the home screen. The demo scene stays for
  // looking at the renderer alone.
  const bool haveGame = std::filesystem::exists(contentDir + "/main/" + GameApp::kFirstScene + ".json");
  std::unique_ptr<platform::PlayerData> player;
  std::unique_ptr<GameApp> game;
  engine::InputScript script;
  // Online out of the box: a player who set no score service gets the
  // game's own server on this machine when nothing answers at the default.
  platform::LocalServer localServer;
  std::unique_ptr<platform::GeoClueLocation> location;
  if (!headless && config.Get("device.location") == "on") {
    location = std::make_unique<platform::GeoClueLocation>();
    platform::Device::SetLocation(location.get());
  }
  if (!headless && screenshot.empty() && !config.IsSet("services.score")) {
    constexpr int kDefaultPort = 8080;
    if (!platform::LocalServer::Responds(kDefaultPort, "/health", 300)) {
      const std::string exe = platform::LocalServer::BesideThisProgram();
      std::string error;
      if (exe.empty())
        engine::Log("zembrick: no zembrick-server beside the game; boards and goals stay offline");
      else if (!localServer.Start(exe, kDefaultPort, dataDir + "/server", 4000, &error))
        engine::Log("zembrick: the local server did not start: " + error);
      else
        engine::Log("zembrick: started the local server on 127.0.0.1:8080, data in " + dataDir + "/server");
    }
  }
  try {
    if (!inputsFile.empty()) script = engine::InputScript::Parse(content::DataLoader::ReadFileText(inputsFile), inputsFile);
    if (haveGame && !demo) {
      player = std::make_unique<platform::PlayerData>(dataDir);
      game = std::make_unique<GameApp>(world, GameApp::Options{contentDir, showFps});
      game->Start();
    } else if (std::filesystem::exists(contentDir + "/demo/demo.json")) {
      content::DataLoader(world).LoadFile(contentDir + "/demo/demo.json");
    }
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
  bool runEnded = false;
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
    // The sound files the build made; the driver loads every clip at once,
    // so no frame of play pays for decoding.
    if (opt.sound && std::filesystem::is_directory(soundDir)) platform::UseSoundFolder(soundDir);
    std::string error;
    window = engine::SdlDriver::Create(opt, &error);
    if (!window) engine::Log("zembrick: no window (" + error + "); playing a headless run instead");
    else window->ui().spriteDir = contentDir + "/ui/icons";
  }
  // Pages open in the user's browser only in a window a person plays in,
  // never from screenshots or scripted runs.
  platform::XdgOpenBrowser browser;
  if (window && screenshot.empty() && inputsFile.empty()) platform::WebBrowser::SetCurrent(&browser);
  if (window) {
    ScriptedDriver scripted(*window, script);
    engine::AppLoop loop(world, scripted);
    int homeFrames = 0;
    if (game)
      loop.afterFrame = [&](engine::World&) {
        game->AfterFrame();
        if (!openBox.empty() && game->SceneName() == "MainGame" && ++homeFrames == 150) OpenForLooking(world, openBox);
      };
    r = loop.Run({frames, seconds});
    if (!window->screenshotOk()) return 1;
  } else
#endif
  {
#ifndef ZEM_HAVE_BACKENDS
    if (!headless) engine::Log("zembrick: no window backend in this build; playing a headless run instead");
#endif
    if (seconds < 0 && frames < 0) seconds = 5.0;
    engine::HeadlessDriver driver;
    engine::Screen::SetSize(width, height);
    ScriptedDriver scripted(driver, script);
    engine::AppLoop loop(world, scripted);
    if (game)
      loop.afterFrame = [&](engine::World&) {
        game->AfterFrame();
        // A finished run ends the program with its result line.
        hero_crash::Track();
        if (!runEnded && hero_crash::Ended()) {
          runEnded = true;
          engine::AppLoop::RequestQuit();
        }
      };
    r = loop.Run({frames, seconds});
  }
  if (runEnded) {
    std::printf("%s\n", hero_crash::Line().c_str());
    return 0;
  }
  std::printf("{\"frames\": %lld, \"seconds\": %.3f, \"objects\": %zu", static_cast<long long>(r.frames),
              r.realSeconds, world.ObjectCount());
  if (game) {
    // What a player would see at the end: the screen, the game state, the hero's lane.
    const engine::GameObject* hero = Modules::mainCharacter.Get();
    std::printf(", \"scene\": \"%s\", \"statusGame\": %d, \"score\": %.1f, \"heroX\": %.2f", game->SceneName().c_str(),
                static_cast<int>(Modules::statusGame), Modules::scorePlayer, hero ? hero->transform().position().x : 0.0f);
  }
  std::printf("}\n");
  return 0;
}
