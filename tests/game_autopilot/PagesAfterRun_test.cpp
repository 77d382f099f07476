// A headless game played to its end and tapped through as a player does:
// the mystery boxes, the results page, double coins for a video watched to
// its end or skipped, and home into the next run.
#include <gtest/gtest.h>

#include <string>

#include "game/autopilot/Autopilot.h"
#include "game/autopilot/HeadlessRun.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/services/HouseAdView.h"
#include "platform/TempDir.h"

namespace {
struct Seen {
  RunReport report;
  bool boxes = false, results = false, ad = false;
  int coinsAtResults = -1;  // the balance when the results first showed
  int coinsAtNextRun = -1;  // and when the next run was in play
  int boxesLeft = -1;
};

Seen PlayThroughPages(Autopilot::Videos videos) {
  TempDir dir;
  RunOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  o.dataDir = dir.path.string();
  o.seed = 5;
  o.seconds = 60.0;
  o.autopilot = true;
  o.stopAtRunEnd = false;
  o.onMainScene = [] {
    Modules::gameGuide = "NO";
    Modules::bonusFirst = 1;
  };
  o.makePilot = [videos](Autopilot& pilot) { pilot.videos = videos; };
  const RunReport* live = nullptr;
  o.report = [&](RunReport& r) { live = &r; };
  Seen seen;
  bool crashed = false;
  o.afterFrame = [&](int64_t) {
    engine::GameObject* h = Modules::mainCharacter.Get();
    if (!crashed && live->playSeconds >= 6.0 && Modules::statusGame == StatusGame::play && h) {
      Modules::coinPlayer = 40;
      Modules::totalMysteryBox = 2;
      h->GetComponent<HeroController>()->ColliderWithBarrier(TypeFalling::front);
      crashed = true;
    }
    seen.boxes = seen.boxes || UiControl::IsShown(Modules::containOpenBox.Get());
    seen.ad = seen.ad || HouseAdView::Shown();
    if (!seen.results && UiControl::IsShown(Modules::containAchievement.Get())) {
      seen.results = true;
      seen.coinsAtResults = Modules::totalCoin;
      seen.boxesLeft = Modules::totalMysteryBox;
    }
    if (seen.results && seen.coinsAtNextRun < 0 && Modules::statusGame == StatusGame::play)
      seen.coinsAtNextRun = Modules::totalCoin;
    return true;
  };
  seen.report = PlayHeadless(o);
  return seen;
}
}  // namespace

TEST(PagesAfterRun, TheAutopilotTapsThroughBoxesAndResultsAndDoublesItsCoinsOnlyForAWatchedVideo) {
  const struct {
    Autopilot::Videos videos;
    int doubled;  // coins the video added
    bool ad;
  } cases[] = {
      {Autopilot::Videos::watch, 40, true}, {Autopilot::Videos::skip, 0, true}, {Autopilot::Videos::none, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.videos));
    const Seen s = PlayThroughPages(c.videos);
    EXPECT_TRUE(s.boxes) << s.report.Json();
    ASSERT_TRUE(s.results) << s.report.Json();
    EXPECT_EQ(s.boxesLeft, 0) << "both boxes were opened first";
    EXPECT_EQ(s.ad, c.ad);
    EXPECT_EQ(s.report.runs, 2) << "home, then the next run: " << s.report.Json();
    ASSERT_GE(s.coinsAtNextRun, 0) << s.report.Json();
    EXPECT_EQ(s.coinsAtNextRun - s.coinsAtResults, c.doubled);
  }
}
