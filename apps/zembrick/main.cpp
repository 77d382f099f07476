// zembrick: the game. Windowed where a display and the desktop backends are
// there, otherwise (or with --headless) a headless run that prints its result.
#include <CLI/CLI.hpp>
#include <cmath>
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
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "game/GameApp.h"
#include "game/autopilot/HeadlessRun.h"
#include "game/base/GameSettings.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/ProfileReport.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroCollisionReport.h"
#include "game/online/RunEffectViewEnemy.h"
#include "game/screens/LoadDataGame.h"
#include "game/screens/MessageSaveMe.h"
#include "platform/Config.h"
#include "platform/DataDir.h"
#include "platform/Entropy.h"
#include "platform/FfmpegVideoRecorder.h"
#include "platform/GeoClueLocation.h"
#include "platform/Http.h"
#include "platform/LocalServer.h"
#include "platform/PlayerData.h"
#include "platform/RoomClient.h"
#include "platform/SocialServiceNetwork.h"
#include "platform/SoundFiles.h"
#include "platform/SystemdReminders.h"
#include "platform/WebBrowser.h"
#ifdef ZEM_HAVE_BACKENDS
#include <SDL.h>
#include "Pictures.h"
#include "VideoFeed.h"

#include "engine/backends/SdlDriver.h"
#include "engine/backends/UiRenderer.h"
#include "engine/core/Time.h"
#include "engine/sound/SoundTap.h"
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
    // The race rooms' events and calls run here, in the input phase.
    if (platform::Multiplayer* rooms = platform::Multiplayer::Current()) rooms->Poll();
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

// --open race:won and race:lost, for looking at a race's end: the run tapped
// into is raced against no one. A win comes three seconds into play, as when
// the opponent leaves; a loss comes with the run's own crash, which leaves
// the (empty) room as in a race.
class RaceForLooking {
 public:
  static bool Names(const std::string& open) { return open == "race:won" || open == "race:lost"; }
  explicit RaceForLooking(const std::string& open) : won_(open == "race:won") {}
  void AfterFrame() {
    if (Modules::statusGame == StatusGame::start) Modules::startViewOnline = true;
    if (!won_ || !Modules::startViewOnline || Modules::statusGame != StatusGame::play || ++playFrames_ != 180) return;
    engine::GameObject* corner = Modules::panelViewEnemy.Get();
    UiControl::SetActive(corner, true);
    if (auto* effect = corner ? corner->GetComponent<RunEffectViewEnemy>() : nullptr) effect->StartView(true);
  }

 private:
  bool won_;
  int playFrames_ = 0;
};

// "WxH" in pixels, each side 1..8192: larger is no screen and no
// picture this machine could hold.
bool ParseSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0, used = 0;
  if (std::sscanf(text.c_str(), "%dx%d%n", &w, &h, &used) != 2 || used != static_cast<int>(text.size())) return false;
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
  width = w;
  height = h;
  return true;
}

int Refuse(const std::string& why) {
  std::fprintf(stderr, "zembrick: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Zembrick - Multiplayer Runner"};
  bool headless = false;
  double seconds = -1.0;
  int64_t frames = -1;
  uint64_t seed = 1;
  std::string dataDir, contentDir = DefaultContentDir();
  // NaN and infinity pass a plain number check and would never end a run.
  const auto finite = CLI::Validator(
      [](std::string& v) {
        const double d = std::strtod(v.c_str(), nullptr);
        return std::isfinite(d) ? std::string() : std::string("must be a finite number");
      },
      "FINITE");
  app.add_flag("--headless", headless, "Run without window, GL or sound device");
  CLI::Option* secondsOpt = app.add_option("--seconds", seconds, "Simulated seconds to run, then exit")
                                ->check(CLI::NonNegativeNumber)
                                ->check(finite);
  CLI::Option* framesOpt =
      app.add_option("--frames", frames, "Frames to run, then exit")->check(CLI::NonNegativeNumber);
  CLI::Option* seedOpt =
      app.add_option("--seed", seed, "Seed of the random source (default: from the system's entropy)");
  CLI::Option* dataDirOpt =
      app.add_option("--data-dir", dataDir, "The player's data folder (default: under $XDG_DATA_HOME)");
  app.add_option("--content", contentDir, "The game's data files (scenes, segments, texts)");
  std::string screenshot, size;
  bool demo = false;
  app.add_option(
      "--screenshot", screenshot,
      "Write a picture to this PNG file, then exit (the last frame; with --autopilot or --replay, the run's end)");
  CLI::Option* sizeOpt = app.add_option("--size", size, "Window size WxH in pixels (default 480x800)");
  std::string safeArea;
  app.add_option("--safe-area", safeArea,
                 "Screen edges the interface keeps clear of, T,R,B,L in pixels (tries a phone's notch; default: the "
                 "device.safe_area setting)");
  app.add_flag("--demo", demo, "Show the renderer's demo scene instead of the game");
  std::string soundDir = DefaultSoundDir();
  app.add_option("--sounds", soundDir, "The game's sound files (OGG, one per clip; default: the build's)");
  std::string inputsFile;
  bool showFps = false;
  app.add_option("--inputs", inputsFile,
                 "Timed input, one \"SECONDS COMMAND\" per line (tap, left, right, up, down, double, back, touch X Y, "
                 "press NAME)");
  app.add_flag("--fps", showFps, "Show the frame rate and log lines on screen");
  std::string openBox;
  app.add_option(
      "--open", openBox,
      "Two and a half seconds into the home screen, open this dialog or page (a path such as Dialogs/ListLanguageBox); "
      "race:won or race:lost make the run tapped into a race that ends so");
  std::string saveMe = "never";
  CLI::Option* saveMeOpt =
      app.add_option("--save-me", saveMe,
                     "At a crash: let the save-me offer run out (never) or pay when keys allow (always)")
          ->check(CLI::IsMember({"never", "always"}));
  CLI::App* profile =
      app.add_subcommand("profile", "Print the player profile as a start would load it; writes nothing");
  profile->add_option("--data-dir", dataDir, "The player's data folder (default: under $XDG_DATA_HOME)");
  bool autopilot = false, progress = false;
  double skill = 1.0;
  std::string recordFile, replayFile;
  app.add_flag("--autopilot", autopilot, "Headless: let the autopilot play and print the run's result line");
  CLI::Option* skillOpt =
      app.add_option("--autopilot-skill", skill, "With --autopilot: the share of its moves that are right (0..1)")
          ->check(CLI::Range(0.0, 1.0));
  app.add_flag("--progress", progress, "Headless: a line on stderr every ten seconds in play");
  bool windowed = false;
  app.add_flag("--window", windowed,
               "With --autopilot: draw every frame, in a window paced to real time (offscreen, as fast as it "
               "goes, where there is no display)");
  bool race = false;
  double raceShotAt = 6.0;
  app.add_flag("--race", race,
               "With --autopilot: play one online race (quick match through the configured server), drawn offscreen "
               "every frame; prints the race's result line");
  app.add_option("--race-shot-at", raceShotAt, "With --race and --screenshot: the second of the race to picture")
      ->check(CLI::NonNegativeNumber);
  bool online = false;
  app.add_flag("--online", online,
               "Headless: talk to the configured score service as a windowed game does (not with recordings)");
  app.add_option("--record", recordFile, "Headless: write the run's seed, save and every input to this file");
  app.add_option("--replay", replayFile, "Headless: play a recorded run back and check it ends as recorded");
  bool keepPlaying = false, noGuide = false;
  app.add_flag("--no-guide", noGuide, "Mark the first-run guide done in the profile first (a returning player)");
  app.add_flag("--keep-playing", keepPlaying, "Headless: start the next run after each one until the time is up");
  std::string videos = "none";
  CLI::Option* videosOpt =
      app.add_option("--videos", videos,
                     "With --autopilot: ask for double coins after a run and watch the video to its end, or skip it")
          ->check(CLI::IsMember({"none", "watch", "skip"}));
  double recordVideo = 0.0;
  std::string videoDir;
  app.add_option("--record-video", recordVideo,
                 "Headless runs (--autopilot, --headless): press REC when the run begins and stop after SECONDS (or at "
                 "the crash); "
                 "the video is drawn offscreen when there is no display")
      ->check(CLI::Range(0.0, 3600.0));
  app.add_option("--video-dir", videoDir,
                 "Folder for recorded videos (default: the videos folder, else the data folder)");
  std::vector<std::string> lintCodes;
  CLI::App* texts =
      app.add_subcommand("texts", "Check the text table: every text in every language, and that each fits its labels");
  bool textsCheck = false;
  texts->add_flag("--check", textsCheck,
                  "Print each missing, broken or too long text as language, field and screen; exit 1 if any");
  texts->add_option("--content", contentDir, "The game's data files (scenes, segments, texts)");
  CLI::App* lint = app.add_subcommand(
      "lint-levels", "Run the autopilot through every segment from every lane; list those it could not pass");
  lint->add_option("--content", contentDir, "The game's data files (scenes, segments, texts)");
  lint->add_option("--seed", seed, "Seed of the random source");
  lint->add_option("codes", lintCodes, "Only these segment codes");
  PicturesCommand pictures;
  pictures.sizes = {"480x800", "720x1280", "1280x720"};
  CLI::App* picturesCmd = app.add_subcommand(
      "pictures", "Render the home screen, every dialog and page and the run at several moments into a folder");
  picturesCmd->add_option("--out", pictures.outDir, "The folder for the pictures and contact sheets")->required();
  picturesCmd->add_option("--sizes", pictures.sizes, "Window sizes WxH")->delimiter(',');
  picturesCmd->add_option("--only", pictures.only, "Only the pictures of these names (home, run_4s, ...)")
      ->delimiter(',');
  picturesCmd->add_option("--jobs", pictures.jobs, "Games drawing at once")->check(CLI::Range(1, 8));
  picturesCmd->add_option("--safe-area", pictures.safeArea,
                          "A simulated notch T,R,B,L in pixels of a 480-wide portrait screen: scaled to each size's "
                          "shorter side, turned a quarter for landscape sizes, the covered edges tinted");
  picturesCmd->add_option("--content", contentDir, "The game's data files (scenes, segments, texts)");
  std::string configFile;
  app.add_option("--config", configFile, "Settings file (default: $XDG_CONFIG_HOME/zembrick/zembrick.toml)");
  CLI11_PARSE(app, argc, argv);
  if (*lint) return RunLintLevelsCommand(contentDir, seed, lintCodes);
  if (*picturesCmd) {
#ifdef ZEM_HAVE_BACKENDS
    int w = 0, h = 0;
    for (const std::string& s : pictures.sizes)
      if (!ParseSize(s, w, h)) return Refuse("pictures: --sizes wants WxH,WxH,... (" + s + ")");
    if (engine::ScreenInsets in; !pictures.safeArea.empty() && !engine::ScreenInsets::Parse(pictures.safeArea, in))
      return Refuse("pictures: --safe-area wants T,R,B,L, four pixel counts (" + pictures.safeArea + ")");
    std::error_code ec;
    pictures.program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) pictures.program = argv[0];
    pictures.contentDir = std::filesystem::absolute(contentDir).string();
    return RunPicturesCommand(pictures);
#else
    return Refuse("pictures: this build has no renderer");
#endif
  }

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
  if (seedOpt->count() == 0) {
    seed = platform::EntropyBits();
    if (!*profile && replayFile.empty())
      engine::Log("zembrick: random seed " + std::to_string(seed) + " (--seed " + std::to_string(seed) +
                  " repeats it)");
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

  // Which options make sense where: each one is either used or refused.
  const bool replaying = !replayFile.empty();
  const bool headlessGame = headless || autopilot || !recordFile.empty() || replaying;
  if (replaying) {
    const std::pair<bool, const char*> fixed[] = {
        {seedOpt->count() > 0, "--seed"},      {sizeOpt->count() > 0, "--size"},
        {saveMeOpt->count() > 0, "--save-me"}, {secondsOpt->count() > 0, "--seconds"},
        {framesOpt->count() > 0, "--frames"},  {dataDirOpt->count() > 0, "--data-dir"},
        {!inputsFile.empty(), "--inputs"},     {autopilot, "--autopilot"},
        {!recordFile.empty(), "--record"},     {noGuide, "--no-guide"},
        {keepPlaying, "--keep-playing"},       {skillOpt->count() > 0, "--autopilot-skill"},
        {videosOpt->count() > 0, "--videos"}};
    for (const auto& [given, name] : fixed)
      if (given)
        return Refuse(std::string(name) +
                      " does not go with --replay: the recording fixes it (and a replay plays in a "
                      "folder of its own)");
  }
  if (skillOpt->count() > 0 && !autopilot) return Refuse("--autopilot-skill needs --autopilot");
  if (race && !autopilot) return Refuse("--race needs --autopilot: the autopilot plays the race");
  if (windowed && !autopilot) return Refuse("--window needs --autopilot (the game itself opens a window)");
  if (windowed && headless) return Refuse("--window draws every frame and --headless draws nothing");
  if (windowed && race) return Refuse("--race already draws every frame");
  if (race && (!recordFile.empty() || replaying)) return Refuse("--race does not go with --record or --replay");
  if (online && (!recordFile.empty() || replaying))
    return Refuse("--online does not go with --record or --replay: a recording plays without the network");
  if (online && !headlessGame) return Refuse("--online is for headless runs; a windowed game is always online");
  if (videosOpt->count() > 0 && !autopilot && !replaying) return Refuse("--videos needs --autopilot");
  if (headlessGame && !openBox.empty())
    return Refuse("--open shows a page for looking at, in a window or a picture of one");
  if (autopilot && !inputsFile.empty())
    return Refuse("--inputs does not go with --autopilot: the autopilot gives its own input");
  if (headlessGame && showFps)
    return Refuse("--fps shows on screen; a headless run has none (use --screenshot for a picture)");
  if (headlessGame && demo)
    return Refuse("--demo shows the renderer's demo scene, which needs a window or --screenshot");
  if (headless && !autopilot && !replaying && !screenshot.empty())
    return Refuse(
        "--screenshot draws a picture and --headless draws nothing: leave out --headless (no display is needed)");
  if (!headlessGame && keepPlaying)
    return Refuse("--keep-playing is for headless runs; a window keeps playing until it is closed");
  if (!headlessGame && progress) return Refuse("--progress is for headless runs");
  if (demo && noGuide) return Refuse("--no-guide changes the game's profile; --demo shows no game");
  if (recordVideo > 0 && (!headlessGame || replaying))
    return Refuse("--record-video is for autopilot and scripted runs; in a window, press REC");

  int width = 480, height = 800;
  if (!size.empty() && !ParseSize(size, width, height))
    return Refuse("--size wants WxH, each from 1 to 8192, e.g. 1280x720");
  {
    engine::ScreenInsets insets;
    if (!safeArea.empty() && !engine::ScreenInsets::Parse(safeArea, insets))
      return Refuse("--safe-area wants T,R,B,L, four pixel counts from 0, e.g. 60,0,30,0");
    if (safeArea.empty()) engine::ScreenInsets::Parse(GameSettings::Get("device.safe_area"), insets);
    engine::Screen::SetSimulatedInsets(insets);
  }
  // A folder without the game's data would run an empty world.
  const bool haveGame = std::filesystem::is_regular_file(contentDir + "/main/" + GameApp::kFirstScene + ".json");
  if (!demo && !haveGame)
    return Refuse("no game data in \"" + contentDir + "\" (main/" + GameApp::kFirstScene +
                  ".json is missing); --content DIR names the data folder");
  if (demo && !std::filesystem::is_regular_file(contentDir + "/demo/demo.json"))
    return Refuse("no demo scene in \"" + contentDir + "\" (demo/demo.json is missing)");

  engine::InputScript script;
  try {
    if (!inputsFile.empty())
      script = engine::InputScript::Parse(content::DataLoader::ReadFileText(inputsFile), inputsFile);
  } catch (const std::exception& e) {
    return Refuse(e.what());
  }

  AutoCommand c;
  c.contentDir = contentDir;
  c.dataDir = dataDir;
  c.seed = seed;
  c.seconds = seconds;
  c.frames = frames;
  c.autopilot = autopilot;
  c.skill = skill;
  c.payWhenKeysAllow = saveMe == "always";
  c.width = width;
  c.height = height;
  c.recordFile = recordFile;
  c.replayFile = replayFile;
  c.keepPlaying = keepPlaying;
  c.noGuide = noGuide;
  c.inputs = script.Entries();
  c.inputsSource = inputsFile;
  c.progress = progress;
  c.online = online || race;
  c.videos = videos;
  c.race = race;
  c.raceShotAt = raceShotAt;
  c.recordVideoSeconds = recordVideo;

#ifdef ZEM_HAVE_BACKENDS
  std::unique_ptr<engine::SdlDriver> window;
  // A picture needs no display: without one, draw offscreen (EGL).
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!screenshot.empty() && !display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto openWindow = [&](bool sound, int64_t shotFrame) {
    engine::DriverOptions opt;
    opt.window.width = width;
    opt.window.height = height;
    opt.sound = sound;
    if (!screenshot.empty()) {
      opt.fixedFrameSeconds = 1.0f / 60.0f;
      if (shotFrame >= 0) {
        opt.screenshotPath = screenshot;
        opt.screenshotFrame = shotFrame;
      }
    }
    // The sound files the build made; the driver loads every clip at once,
    // so no frame of play pays for decoding.
    if (opt.sound && std::filesystem::is_directory(soundDir)) platform::UseSoundFolder(soundDir);
    std::string error;
    window = engine::SdlDriver::Create(opt, &error);
    if (!window)
      engine::Log("zembrick: no window (" + error + ")");
    else
      window->ui().spriteDir = contentDir + "/ui/icons";
  };
#endif

  // Recording: every run that draws may record; the sound tap hears what the
  // game plays, on the game's clock.
  std::unique_ptr<platform::FfmpegVideoRecorder> recorder;
  auto makeRecorder = [&] {
    platform::FfmpegVideoRecorder::Options ro;
    ro.folder = videoDir.empty() ? platform::DefaultVideoFolder(dataDir) : videoDir;
    recorder = std::make_unique<platform::FfmpegVideoRecorder>(ro);
    platform::VideoRecorder::SetCurrent(recorder.get());
  };
  struct RecorderReset {
    ~RecorderReset() {
      platform::VideoRecorder::SetCurrent(nullptr);
      engine::Sound::SetDevice(nullptr);
    }
  } recorderReset;
#ifdef ZEM_HAVE_BACKENDS
  std::unique_ptr<engine::SoundTap> tap;
  std::unique_ptr<VideoFeed> feed;
  auto makeFeed = [&] {
    makeRecorder();
    tap = std::make_unique<engine::SoundTap>(&engine::Sound::Device());
    engine::Sound::SetDevice(tap.get());
    feed = std::make_unique<VideoFeed>(*recorder, *tap);
  };
#endif

  // Headless play is for tests and tools: the same run whatever the network does.
  if (headlessGame) platform::Http::SetOffline(!c.online);
  if (race) {
#ifdef ZEM_HAVE_BACKENDS
    // The live view is a picture of the run: the race is drawn, offscreen
    // where there is no display.
    if (!display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string shot = screenshot;
    screenshot.clear();
    openWindow(false, -1);
    if (!window) return Refuse("--race: no picture can be drawn here (no window or GL) for the live view");
    c.drawFrame = [&](engine::World& world) { window->EndFrame(world); };
    if (!shot.empty()) c.raceShot = [&window, shot](engine::World& world) { return window->WritePicture(world, shot); };
#else
    return Refuse("--race: this build has no renderer for the live view");
#endif
    if (seconds < 0 && frames < 0) c.seconds = 600.0;
    return RunAutopilotCommand(c);
  }
  bool windowClosed = false;  // the player closed the autopilot's window
  if (headlessGame) {
    if (!headless && !replaying && screenshot.empty() && !windowed)
      engine::Log("zembrick: the autopilot and recordings run headless");
    if (windowed) {
#ifdef ZEM_HAVE_BACKENDS
      if (!display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
      const char* driver = std::getenv("SDL_VIDEODRIVER");
      const bool offscreen = driver && std::string(driver) == "offscreen";
      // A window someone watches plays the game's sound, at the game's
      // pace, until it is closed; offscreen frames only need to be drawn.
      openWindow(!offscreen, -1);
      if (!window) return Refuse("--window: no window here (no display or GL)");
      c.realTime = !offscreen;
      c.drawFrame = [&window, offscreen, &windowClosed](engine::World& world) {
        window->EndFrame(world);
        if (!offscreen && SDL_QuitRequested()) windowClosed = true;
      };
      c.closed = [&windowClosed] { return windowClosed; };
#else
      return Refuse("--window: this build has no renderer");
#endif
    }
    if (!screenshot.empty()) {
#ifdef ZEM_HAVE_BACKENDS
      if (!window) openWindow(false, -1);
      if (!window) return Refuse("--screenshot: no picture can be drawn here (no window or GL)");
      c.picture = [&](engine::World& world) { return window->WritePicture(world, screenshot); };
#else
      return Refuse("--screenshot: this build has no renderer");
#endif
    }
    if (recordVideo > 0) {
#ifdef ZEM_HAVE_BACKENDS
      if (!window) {
        if (!display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        openWindow(false, -1);
      }
      if (!window) return Refuse("--record-video: no frames can be drawn here (no window or GL)");
      makeFeed();
      c.videoFrame = [&](engine::World& world) {
        if (!feed->Step(1.0 / 60.0)) return;
        int w = 0, h = 0;
        window->DrawableSize(w, h);
        window->Draw(world);
        feed->Capture(w, h, true);
      };
      c.videoDone = [&] {
        feed->Flush();
        const bool ok = recorder->WaitFinished();
        const platform::RecordedVideo v = recorder->LastVideo();
        if (ok)
          std::fprintf(stderr, "zembrick: video of the run: %s (%lld frames)\n", v.file.c_str(),
                       static_cast<long long>(v.frames));
        else
          std::fprintf(stderr, "zembrick: no video of the run%s%s\n", v.error.empty() ? "" : ": ", v.error.c_str());
      };
#else
      return Refuse("--record-video: this build has no renderer");
#endif
    }
    // A run that never ends still stops, after half an hour of play time.
    if (seconds < 0 && frames < 0) c.seconds = autopilot ? 1800.0 : 5.0;
    return RunAutopilotCommand(c);
  }

  // The windowed game (or a picture of it).
  if (!screenshot.empty() && frames < 0) frames = 60;
  MessageSaveMe::payWhenKeysAllow = saveMe == "always";
#ifdef ZEM_HAVE_BACKENDS
  openWindow(screenshot.empty(), screenshot.empty() ? -1 : frames - 1);
  if (!window && !screenshot.empty()) return Refuse("--screenshot: no picture can be drawn here (no window or GL)");
#endif
#ifdef ZEM_HAVE_BACKENDS
  if (!window)
#endif
  {
    // No window: the same game, headless.
    engine::Log("zembrick: no window here; playing a headless run instead");
    if (demo) return Refuse("--demo needs a window or --screenshot");
    platform::Http::SetOffline(true);
    if (seconds < 0 && frames < 0) c.seconds = 5.0;
    return RunAutopilotCommand(c);
  }
#ifdef ZEM_HAVE_BACKENDS
  try {
    if (noGuide) MarkGuideDone(contentDir, dataDir);
  } catch (const std::exception& e) {
    return Refuse(e.what());
  }
  engine::RegisterEngineTypes();
  engine::World world;
  // Routes pointer presses to buttons and touch areas.
  engine::UiSystem uiSystem(world);
  script.locate = [&uiSystem](const std::string& name, engine::Vec2& at, std::string& why) {
    return uiSystem.FindControl(name, at, why);
  };
  std::unique_ptr<platform::PlayerData> player;
  std::unique_ptr<GameApp> game;
  engine::RunResult r;
  // Online out of the box: a player who set no score service gets the
  // game's own server on this machine when nothing answers at the default.
  platform::LocalServer localServer;
  std::unique_ptr<platform::GeoClueLocation> location;
  if (config.Get("device.location") == "on") {
    location = std::make_unique<platform::GeoClueLocation>();
    platform::Device::SetLocation(location.get());
  }
  if (screenshot.empty() && !config.IsSet("services.score")) {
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
  // Pages open in the user's browser only in a window a person plays in,
  // never from screenshots or scripted runs.
  platform::XdgOpenBrowser browser;
  if (screenshot.empty() && inputsFile.empty()) platform::WebBrowser::SetCurrent(&browser);
  // Reminders too are only for a person's game (never screenshots or scripts).
  std::unique_ptr<platform::SystemdReminders> reminders;
  if (screenshot.empty() && inputsFile.empty()) {
    platform::SystemdReminders::Options ro;
    ro.iconDir = contentDir + "/ui/icons";
    reminders = std::make_unique<platform::SystemdReminders>(ro);
    platform::Reminders::SetCurrent(reminders.get());
  }
  struct RemindersReset {
    ~RemindersReset() { platform::Reminders::SetCurrent(nullptr); }
  } remindersReset;
  makeFeed();
  window->afterDraw = [&](int w, int h) {
    // Real time, not game time: a paused game still shows on the video.
    if (feed->Step(engine::Time::realDeltaTime())) feed->Capture(w, h);
  };
  // The race rooms' client; it stays silent until the game connects. It
  // outlives the game, whose objects may still talk to it as they go.
  static platform::RoomClient rooms;
  platform::Multiplayer::SetCurrent(&rooms);
  // The social network is the configured graph service (the local server's
  // /social by default); its login keeps the token in the desktop's secret store.
  platform::SocialServiceSettings socialSettings;
  socialSettings.graphBase = config.Get("social.graph");
  socialSettings.appId = config.Get("social.app_id");
  platform::SocialServiceNetwork social(socialSettings, platform::OpenSecretStore(dataDir + "/secrets"));
  // Scripted and screenshot runs keep a stored login (to look at the boards)
  // but never open a browser for a new one.
  platform::SocialNetwork::SetCurrent(&social);
  // Data errors surface while the frames run (the main scene is loaded by
  // the loading screen), so the loop is inside the same guard.
  try {
    if (!demo) {
      player = std::make_unique<platform::PlayerData>(dataDir);
      game = std::make_unique<GameApp>(world, GameApp::Options{contentDir, showFps, true});
      game->Start();
    } else {
      content::DataLoader(world).LoadFile(contentDir + "/demo/demo.json");
    }
    ScriptedDriver scripted(*window, script);
    engine::AppLoop loop(world, scripted);
    int homeFrames = 0;
    std::unique_ptr<RaceForLooking> raceLook;
    if (RaceForLooking::Names(openBox)) raceLook = std::make_unique<RaceForLooking>(openBox);
    if (game)
      loop.afterFrame = [&](engine::World&) {
        game->AfterFrame();
        if (raceLook) raceLook->AfterFrame();
        if (!raceLook && !openBox.empty() && game->SceneName() == "MainGame" && ++homeFrames == 150)
          OpenForLooking(world, openBox);
      };
    r = loop.Run({frames, seconds});
  } catch (const std::exception& e) {
    return Refuse(e.what());
  }
  if (!window->screenshotOk())
    return Refuse(window->screenshotTaken()
                      ? "the picture could not be written to " + screenshot
                      : "the picture was not taken: the game ended before frame " + std::to_string(frames));
  return 0;
#endif
}
