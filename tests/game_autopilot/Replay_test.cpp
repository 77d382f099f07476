// A recorded autopilot run replays to the identical end; a recording that
// differs in one input does not; broken recordings are refused by line; a
// game that keeps playing taps through the pages after a run into the next.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Clock.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/HeadlessRun.h"
#include "game/autopilot/Recording.h"
#include "game/base/Modules.h"
#include "game/hero/HeroController.h"
#include "platform/Http.h"
#include "platform/TempDir.h"

namespace {

// A player past the first-run guide, so the run has obstacles and coins.
void MakeReturningPlayer(const std::string& dataDir) {
  RunOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  o.dataDir = dataDir;
  bool saved = false;
  o.onMainScene = [&] {
    Modules::gameGuide = "NO";
    Modules::SaveGameGuide();
    saved = true;
  };
  o.afterFrame = [&](int64_t) { return !saved; };
  PlayHeadless(o);
}

// Autopilot play, stopped after `playSeconds` seconds in play.
RunReport PlayFor(const std::string& dataDir, double playSeconds, uint64_t seed, Recording* record) {
  RunOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  o.dataDir = dataDir;
  o.seed = seed;
  o.autopilot = true;
  const RunReport* live = nullptr;
  o.report = [&](RunReport& r) { live = &r; };
  o.afterFrame = [&](int64_t) { return live->playSeconds < playSeconds; };
  return PlayHeadless(o, record);
}

RunReport Replay(const Recording& r) {
  RunOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  return PlayHeadless(o, nullptr, &r);
}

TEST(Replay, SixtySecondsOfAutopilotPlayReplayToTheSameEnd) {
  TempDir dir;
  MakeReturningPlayer(dir.path.string());
  Recording recorded;
  const RunReport played = PlayFor(dir.path.string(), 60.0, 7, &recorded);
  ASSERT_GE(played.playSeconds, 60.0 - 1e-6) << played.Json();
  ASSERT_GT(played.score, 0.0) << "the guide ran instead of a run: " << played.Json();
  ASSERT_GT(recorded.inputs.size(), 5u) << "the autopilot hardly played";
  ASSERT_FALSE(recorded.store.empty());

  // Through the file format, into a fresh folder of the replay's own.
  const Recording fromFile = Recording::Parse(recorded.Write(), "run.rec");
  EXPECT_EQ(fromFile.store, recorded.store);
  const RunReport replayed = Replay(fromFile);
  EXPECT_EQ(CompareEnd(fromFile, replayed), "") << played.Json() << "\n" << replayed.Json();
  EXPECT_EQ(replayed.End(), played.End());
  EXPECT_EQ(replayed.keys, played.keys);
  EXPECT_EQ(replayed.powerUps, played.powerUps);
}

// A less skilled autopilot slips (late or wrong moves) from a source of its
// own: the run ends by a hit soon, and its recording replays to that end.
TEST(Replay, ALessSkilledAutopilotCrashesSoonAndItsRunReplays) {
  TempDir dir;
  MakeReturningPlayer(dir.path.string());
  RunOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  o.dataDir = dir.path.string();
  o.seed = 11;
  o.seconds = 300.0;
  o.autopilot = true;
  o.makePilot = [](Autopilot& pilot) { pilot.SetSkill(0.8, 11); };
  Recording recorded;
  const RunReport played = PlayHeadless(o, &recorded);
  ASSERT_TRUE(played.ended) << played.Json();
  EXPECT_NE(played.cause, "time") << played.Json();
  const RunReport replayed = Replay(Recording::Parse(recorded.Write(), "run.rec"));
  EXPECT_EQ(replayed.End(), played.End()) << played.Json() << "\n" << replayed.Json();
}

// A script that presses through a dialog by name and taps "tap to play" by
// its pixel is recorded as it was given, and replays to the same end.
TEST(Replay, AScriptsPressesAndTouchesAreRecordedAndReplay) {
  TempDir dir;
  auto at = [](double seconds, engine::InputScript::Command c, std::string name = {}, engine::Vec2 point = {}) {
    engine::InputScript::Entry e{};
    e.seconds = seconds;
    e.command = c;
    e.name = std::move(name);
    e.point = point;
    return e;
  };
  using C = engine::InputScript::Command;
  RunOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  o.dataDir = dir.path.string();
  o.seconds = 14.0;
  o.inputs = {at(5.0, C::Press, "ButtonSetting"), at(6.5, C::Press, "ButtonClose"),
              at(8.0, C::Touch, "", {240.0f, 570.0f}), at(12.0, C::Left)};
  Recording recorded;
  const RunReport played = PlayHeadless(o, &recorded);
  EXPECT_EQ(played.runs, 1) << "the touch did not start the run: " << played.Json();
  const std::string text = recorded.Write();
  EXPECT_NE(text.find("press 300 5 ButtonSetting\n"), std::string::npos) << text;
  EXPECT_NE(text.find("touch 480 8 0.5 0.287500024\n"), std::string::npos) << text;
  const RunReport replayed = Replay(Recording::Parse(text, "run.rec"));
  EXPECT_EQ(replayed.End(), played.End()) << played.Json() << "\n" << replayed.Json();
  EXPECT_EQ(replayed.heroX, played.heroX);
}

TEST(Replay, ARecordingWithoutItsInputsNeverStartsTheRun) {
  TempDir dir;
  MakeReturningPlayer(dir.path.string());
  Recording recorded;
  PlayFor(dir.path.string(), 10.0, 3, &recorded);
  ASSERT_FALSE(recorded.inputs.empty());
  ASSERT_EQ(recorded.inputs.front().command, engine::InputScript::Command::Tap);
  recorded.inputs.clear();
  const RunReport replayed = Replay(recorded);
  EXPECT_EQ(replayed.score, 0.0);
  EXPECT_NE(CompareEnd(recorded, replayed), "");
}

// Keeps playing for `seconds`; the first run is ended by a crash after a few
// seconds in play, as a barrier would.
RunReport KeepPlaying(const std::string& dataDir, double seconds, Recording* record, const Recording* replay) {
  RunOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  o.dataDir = dataDir;
  o.seed = 5;
  o.seconds = seconds;
  o.autopilot = true;
  o.stopAtRunEnd = false;
  const RunReport* live = nullptr;
  o.report = [&](RunReport& r) { live = &r; };
  bool crashed = false;
  o.afterFrame = [&](int64_t) {
    engine::GameObject* h = Modules::mainCharacter.Get();
    if (!crashed && live->playSeconds >= 8.0 && Modules::statusGame == StatusGame::play && h) {
      h->GetComponent<HeroController>()->ColliderWithBarrier(TypeFalling::front);
      crashed = true;
    }
    return true;
  };
  return PlayHeadless(o, record, replay);
}

TEST(KeepPlaying, AfterARunTheBonusBoxNewBestAndHomeAreTappedThroughIntoTheNextRun) {
  TempDir dir;
  MakeReturningPlayer(dir.path.string());
  Recording recorded;
  const RunReport r = KeepPlaying(dir.path.string(), 70.0, &recorded, nullptr);
  // The first game over shows the bonus box (its button below the middle),
  // then the new-best page, then home.
  ASSERT_EQ(r.runs, 2) << r.Json();
  EXPECT_EQ(r.ends.rfind("front@", 0), 0u) << r.Json();
  EXPECT_EQ(r.cause, "time") << r.Json();
  EXPECT_GT(r.playSeconds, 20.0) << r.Json();
  bool touched = false;
  for (const Recording::Input& i : recorded.inputs) touched = touched || i.touch;
  EXPECT_TRUE(touched) << "the bonus box was not tapped where its button is";

  // The taps at points replay too.
  const Recording fromFile = Recording::Parse(recorded.Write(), "run.rec");
  TempDir unused;
  const RunReport replayed = KeepPlaying(unused.path.string(), -1.0, nullptr, &fromFile);
  EXPECT_EQ(CompareEnd(fromFile, replayed), "") << r.Json() << "\n" << replayed.Json();
  EXPECT_EQ(replayed.runs, 2);
}

TEST(Recording, BrokenFilesAreRefusedByLine) {
  const std::string head = "zembrick-recording 1\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "not a zembrick recording"},
      {"zembrick-recording 2\n", "version 2"},
      {head + "seed\n", "run.rec:2: malformed \"seed\""},
      {head + "device-id ../../etc/passwd\n", "malformed \"device-id\""},
      {head + "device-id 0123456789ABCDEF0123456789ABCDEF\n", "malformed \"device-id\""},
      {head + "input 3 0.05 jump\n", "malformed \"input\""},
      {head + "input 12 0.2 up\ninput 6 0.1 up\n", "run.rec:3: inputs out of order"},
      // Cut short: a replay of it would have nothing to stop at.
      {head + "seed 4\n", "run.rec:2: no \"end\" line"},
      {head + "input 12 0.2 up\ninput 30 0.5 do", "malformed \"input\""},
      {head + "input 900 0.2 up\nend 950 1.0 0 -\n", "run.rec:2: input frame 900 does not match its time"},
      {head + "input 12 0.2 up\ninput 9000 150 up\nend 950 1.0 0 -\n", "run.rec:4: input at frame 9000 after the end"},
      {head + "end 950 1.0 0 -\nend 950 1.0 0 -\n", "run.rec:3: \"end\" after the end line"},
      {head + "input 12 nan up\nend 950 1.0 0 -\n", "malformed \"input\""},
      {head + "press 12 0.2\nend 950 1.0 0 -\n", "malformed \"press\""},
      {head + "input 12 0.2 press\nend 950 1.0 0 -\n", "malformed \"input\""},
      {head + "touch 3 0.1 1.5 0.2\n", "malformed \"touch\""},
      {head + "touch 3 0.1 0.5\n", "malformed \"touch\""},
      {head + "store-text Save%zz x\n", "malformed \"store-text\""},
      {head + "screen 0 800\n", "malformed \"screen\""},
      {head + "music on\n", "unknown item \"music\""},
  };
  for (const auto& c : cases) {
    try {
      Recording::Parse(c.text, "run.rec");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Recording, StoreTextsWithSpacesAndPercentsAndTouchesSurvive) {
  Recording r;
  r.deviceId = "0123456789abcdef0123456789abcdef";
  r.store = {{"Save Name", false, 0, "a b%c\n"}, {"SaveVersionCode", true, -3, ""}, {"SaveEmpty", false, 0, ""}};
  r.inputs = {{12, 0.2, engine::InputScript::Command::Double},
              {30, 0.5, {}, true, 0.5f, 0.3625f},
              {36, 0.6, engine::InputScript::Command::Press, false, 0.0f, 0.0f, "ButtonClose"}};
  r.hasEnd = true;
  // Neither a long cause nor a huge score may cut the end line.
  r.end = {40, 1e300, 3, std::string(300, '%') + " front"};
  const Recording back = Recording::Parse(r.Write(), "x");
  EXPECT_EQ(back.store, r.store);
  EXPECT_EQ(back.deviceId, r.deviceId);
  ASSERT_EQ(back.inputs.size(), 3u);
  EXPECT_EQ(back.inputs[2].command, engine::InputScript::Command::Press);
  EXPECT_EQ(back.inputs[2].name, "ButtonClose");
  EXPECT_EQ(back.inputs[0].command, engine::InputScript::Command::Double);
  EXPECT_FALSE(back.inputs[0].touch);
  EXPECT_TRUE(back.inputs[1].touch);
  EXPECT_FLOAT_EQ(back.inputs[1].x, 0.5f);
  EXPECT_FLOAT_EQ(back.inputs[1].y, 0.3625f);
  EXPECT_EQ(back.end, r.end);
}

}  // namespace

// --no-guide plays a headless game before the real one in the same process:
// the real one must find the network and the wall clock as they were.
TEST(Replay, AHeadlessRunGivesTheNetworkAndTheClockBack) {
  TempDir dir;
  platform::Http::SetOffline(false);
  engine::Clock::Release();
  MakeReturningPlayer(dir.path.string());
  EXPECT_FALSE(platform::Http::IsOffline());
  EXPECT_FALSE(engine::Clock::IsFixed());

  platform::Http::SetOffline(true);
  engine::Clock::SetFixedEpoch(1'700'000'000);
  MakeReturningPlayer(dir.path.string());
  EXPECT_TRUE(platform::Http::IsOffline());
  EXPECT_EQ(engine::Clock::NowEpoch(), 1'700'000'000);
  engine::Clock::Release();
}
