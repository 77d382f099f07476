// The run line of a scripted headless game tells how each run ended, with
// seconds counted in play, whatever ended it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/autopilot/HeadlessRun.h"
#include "game/base/Modules.h"
#include "game/hero/HeroController.h"
#include "platform/TempDir.h"

namespace {

// Plays a headless game over dataDir only until the main scene hook has saved gameGuide as "NO",
// so that a later run given the same directory starts from that saved setting.
void ReturningPlayer(const std::string& dataDir) {
  RunOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  o.dataDir = dataDir;
  bool saved = false;
  o.onMainScene = [&] {
    Modules::gameGuide = "NO";
    Modules::SaveGameGuide();
    saved = true;
  };
  // Returning false ends the run, so it stops after the first frame that finds the guide saved.
  o.afterFrame = [&](int64_t) { return !saved; };
  PlayHeadless(o);
}

engine::InputScript::Entry At(double seconds, engine::InputScript::Command c) {
  engine::InputScript::Entry e{};
  e.seconds = seconds;
  e.command = c;
  return e;
}

}  // namespace

TEST(RunLine, EveryWayARunEndsIsReportedWithItsCause) {
  using Hit = std::function<void(engine::GameObject&)>;
  const struct {
    const char* what;
    Hit hit;
    const char* cause;
  } cases[] = {
      {"a crash",
       [](engine::GameObject& h) { h.GetComponent<HeroController>()->ColliderWithBarrier(TypeFalling::front); },
       "front"},
      {"a fall out of the world",
       [](engine::GameObject& h) {
         // x stays 0 here, so it is the height that ends the run.
         h.transform().SetPosition({0.0f, -60.0f, 0.0f});
       },
       "leftWorld"},
      {"off the side of the world",
       [](engine::GameObject& h) {
         // The height stays 0 here, so it is the sideways distance that ends the run.
         h.transform().SetPosition({12.0f, 0.0f, 0.0f});
       },
       "leftWorld"},
      {"home without a game over", [](engine::GameObject&) { Modules::statusGame = StatusGame::menu; }, "over"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ReturningPlayer(dir.path.string());
    RunOptions o;
    o.contentDir = ZEM_SOURCE_CONTENT_DIR;
    o.dataDir = dir.path.string();
    o.seconds = 60.0;
    o.inputs = {At(6.0, engine::InputScript::Command::Tap)};
    const RunReport* live = nullptr;
    // Keeps a pointer to the report while it is being filled, so that afterFrame can read the
    // run's clock; the hook has to be called before the first afterFrame.
    o.report = [&](RunReport& r) { live = &r; };
    bool hit = false;
    o.afterFrame = [&](int64_t) {
      engine::GameObject* h = Modules::mainCharacter.Get();
      // Strikes once, in the first frame that has a full second of play on the clock, which is why
      // the report is expected to end near 1.0 although the tap came at 6.
      if (!hit && live->seconds >= 1.0 && Modules::statusGame == StatusGame::play && h) {
        c.hit(*h);
        hit = true;
      }
      // Never stops the run from here, so the stop has to come from the run's own end.
      return true;
    };
    const RunReport r = PlayHeadless(o);
    EXPECT_TRUE(r.ended) << c.what << ": " << r.Json();
    EXPECT_EQ(r.cause, c.cause) << c.what << ": " << r.Json();
    EXPECT_EQ(r.runs, 1) << c.what;
    // Seconds in play, not since the start: the loading and home screens came first.
    EXPECT_NEAR(r.seconds, 1.0, 0.05) << c.what << ": " << r.Json();
    // 60 seconds at 60 frames per second would be 3600 frames, so a smaller count shows that the
    // time limit was not what stopped it.
    EXPECT_LT(r.frames, 60 * 60) << c.what << ": the game went on after the run ended";
    EXPECT_NE(r.Json().find("\"runEnd\": true"), std::string::npos) << c.what;
  }
}

// Keeping on playing, the figures of the last run are its own and the
// totals add up every run, each under its own name.
TEST(RunLine, KeepPlayingGivesTheLastRunAndTheTotalsApart) {
  TempDir dir;
  ReturningPlayer(dir.path.string());
  RunOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  o.dataDir = dir.path.string();
  o.seed = 5;
  o.seconds = 80.0;
  o.autopilot = true;
  o.stopAtRunEnd = false;
  const RunReport* live = nullptr;
  o.report = [&](RunReport& r) { live = &r; };
  double firstRun = 0.0;
  o.afterFrame = [&](int64_t) {
    engine::GameObject* h = Modules::mainCharacter.Get();
    // firstRun doubles as the once-only flag: it is at least 8 after the crash, so the second run
    // passes 8 seconds without being hit.
    if (firstRun == 0.0 && live->seconds >= 8.0 && Modules::statusGame == StatusGame::play && h) {
      firstRun = live->seconds;
      h->GetComponent<HeroController>()->ColliderWithBarrier(TypeFalling::front);
    }
    return true;
  };
  const RunReport r = PlayHeadless(o);
  ASSERT_EQ(r.runs, 2) << r.Json();
  // firstRun was read in the frame of the crash, so it is the whole first run: 8 s there and 60 s
  // in the last run would give 68.
  EXPECT_NEAR(r.playSeconds, firstRun + r.seconds, 1e-6) << r.Json();
  EXPECT_GT(r.totalDistance, r.distance + 1.0) << r.Json();
  // Equality is allowed because the first run may have picked up nothing.
  EXPECT_GE(r.totalKeys, r.keys);
  EXPECT_GE(r.totalPowerUps, r.powerUps);
  EXPECT_EQ(r.cause, "time");
  EXPECT_NE(r.Json().find("\"totalSeconds\""), std::string::npos);
}

// The frame limit holds for the autopilot as for any run.
TEST(RunLine, TheAutopilotStopsAtTheFrameLimit) {
  TempDir dir;
  RunOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  o.dataDir = dir.path.string();
  o.autopilot = true;
  o.seconds = 100.0;
  // 600 frames are 10 seconds at 60 per second, so this limit is reached long before the 100
  // seconds.
  o.frames = 600;
  EXPECT_EQ(PlayHeadless(o).frames, 600);
}
