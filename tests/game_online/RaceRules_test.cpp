// The race's own rules without a network: the win milestones and their
// coins, the counters of a race's end, the player list on the wire, the
// names a player types, and the live view's pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "game/online/NetworkMagnager.h"
#include "game/online/OnlineNames.h"
#include "game/online/RunEffectViewEnemy.h"
#include "game/online/SendViewEnemyNew.h"
#include "platform/Jpeg.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"

namespace {

// Checks the race's rules by calling them directly, with no server and no second player. The
// milestone, player list and name rules are plain functions fed with fixed inputs, while the
// race's end runs on a real component in a small world. That component leaves its results in the
// static fields of Modules and in a store on disk, so its fixture resets Modules around each test.
// The live view's pictures make a full trip through the JPEG encoder and decoder.
TEST(RaceMilestones, CoinsForTheMilestonesReachedAndNotPaid) {
  struct Case {
    int totalWin, bonusBefore, coins, bonusAfter, shown;
  } cases[] = {
      {1, 0, 0, 0, 0},       {2, 0, 0, 0, 0},       {3, 0, 1000, 1, 3},    {4, 0, 1000, 1, 3},
      {9, 1, 0, 1, 0},       {10, 0, 6000, 2, 10},  {10, 1, 5000, 2, 10},  {29, 2, 0, 2, 0},
      {30, 0, 16000, 3, 30}, {30, 1, 15000, 3, 30}, {30, 2, 10000, 3, 30}, {64, 3, 0, 3, 0},
  };
  // Unpaid milestones add up: 10 wins with none paid give 1000 + 5000 = 6000, but 5000 if the
  // first was paid. Between milestones the last one reached is shown, so 4 wins show 3; with
  // nothing to pay, shown is 0.
  for (const Case& c : cases) {
    const RunEffectViewEnemy::Milestone m = RunEffectViewEnemy::MilestoneFor(c.totalWin, c.bonusBefore);
    EXPECT_EQ(m.coins, c.coins) << c.totalWin << " wins, milestone " << c.bonusBefore;
    EXPECT_EQ(m.bonusWin, c.bonusAfter) << c.totalWin << " wins, milestone " << c.bonusBefore;
    EXPECT_EQ(m.shownWins, c.shown) << c.totalWin << " wins, milestone " << c.bonusBefore;
  }
}

class RaceEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Modules::ResetToDefaults();
    data = std::make_unique<platform::PlayerData>(dir.path.string());
    Modules::LoadDataSave();  // the store's key, as at a start
    // Zeroed after the load, because LoadDataSave fills both counters from the store.
    Modules::totalWin = Modules::bonusWin = 0;
    // Without an effect animation the result follows at once.
    effect = world.CreateObject("PanelViewEnemy")->AddComponent<RunEffectViewEnemy>();
    world.Step(1.0f / 60.0f);
  }
  void TearDown() override { Modules::ResetToDefaults(); }
  // Declared before data, so the store is destroyed before the folder object it was opened on.
  TempDir dir;
  std::unique_ptr<platform::PlayerData> data;
  engine::World world;
  RunEffectViewEnemy* effect = nullptr;
};

TEST_F(RaceEndTest, AWinCountsAndPaysTheMilestoneOnceAndALossCountsOnly) {
  Modules::totalWin = 3;  // the fourth win, with the 3-win bonus never paid
  // The win is counted first, 3 to 4, and the milestone is then looked up for 4 wins.
  effect->StartView(true);
  EXPECT_EQ(Modules::winNow, 1);
  EXPECT_EQ(Modules::totalWin, 4);
  EXPECT_EQ(effect->bonusCoins, 1000);
  EXPECT_EQ(effect->stringTitle, "WIN 3 TIMES");
  EXPECT_EQ(Modules::bonusWin, 1);
  effect->StartView(true);  // the same race ends once
  EXPECT_EQ(Modules::winNow, 1);
  EXPECT_FALSE(Modules::startViewOnline);

  // ResetView lets the next race's end count; winNow and loseNow run on across races.
  effect->ResetView();
  effect->StartView(false);
  EXPECT_EQ(Modules::loseNow, 1);
  EXPECT_EQ(Modules::winNow, 1);
  EXPECT_EQ(Modules::totalWin, 4);
  EXPECT_FALSE(effect->mesWin);

  // The milestone and the wins are in the store for the next start.
  Modules::bonusWin = Modules::totalWin = 0;
  // Both counters were just zeroed in memory, so the 4 and the 1 can only come from the store.
  Modules::LoadDataSave();
  EXPECT_EQ(Modules::totalWin, 4);
  EXPECT_EQ(Modules::bonusWin, 1);
}

TEST_F(RaceEndTest, TheTenthWinPaysBothMilestonesAndTheHundredAndFirstOnlyCounts) {
  Modules::totalWin = 9;
  effect->StartView(true);
  EXPECT_EQ(effect->bonusCoins, 6000);
  EXPECT_EQ(effect->stringTitle, "WIN 10 TIMES");

  Modules::totalWin = 100;
  // All three milestones are marked as paid, so no coins can fall due. The total stays at 100
  // while winNow still rises, to 2 with the win above.
  Modules::bonusWin = 3;
  effect->ResetView();
  effect->StartView(true);
  EXPECT_EQ(Modules::winNow, 2);
  EXPECT_EQ(Modules::totalWin, 100);
  EXPECT_EQ(effect->bonusCoins, 0);
}

TEST(RacePlayerList, JoinedWithSemicolonsAndSplitKeepingEveryPart) {
  const std::vector<std::string> two = {"Ann", "Bob"};
  EXPECT_EQ(NetworkMagnager::ImportDataArray(two, ';'), "Ann;Bob");
  EXPECT_EQ(NetworkMagnager::ExportDataArray("Ann;Bob", ';'), two);
  EXPECT_EQ(NetworkMagnager::ExportDataArray("Ann", ';'), std::vector<std::string>{"Ann"});
  // A trailing separator yields an empty last part instead of being dropped.
  EXPECT_EQ(NetworkMagnager::ExportDataArray("Ann;", ';'), (std::vector<std::string>{"Ann", ""}));
  EXPECT_EQ(NetworkMagnager::ImportDataArray({}, ';'), "");
}

TEST(RaceNames, TypedNamesKeepWhatTheStoreCanCheck) {
  const struct {
    const char* typed;
    const char* name;
  } cases[] = {
      {"  Mai  ", "Mai"},
      {"Ann Lee", "AnnLee"},
      {"a;b", "ab"},
      {"Zoë-7", "Zo-7"},
      {"日本", ""},
      {"   ", ""},
      {"Player.One/2,x", "Player.One/2,x"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop"},
  };
  // Spaces go even inside a name, as does the semicolon, which would split one player into two in
  // the list. Letters outside ASCII are dropped, so a name may end up empty, and the 26 letters
  // are cut to 16.
  for (const auto& c : cases) EXPECT_EQ(online_names::Clean(c.typed), c.name) << c.typed;

  // What is kept reads back at the next start; a space never verified.
  TempDir dir;
  platform::PlayerData data(dir.path.string());
  SaveLoadData::SaveData("NetworkNamePlay", online_names::Clean(" Ann Lee "), true);
  EXPECT_EQ(SaveLoadData::LoadData("NetworkNamePlay", true), "AnnLee");
}

TEST(RaceLiveView, FramesSurviveTheJpegRoundTripAndBadBytesAreRefused) {
  const int w = 120, h = 200;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      // A smooth gradient whose values fit a byte: red reaches 238, green 199.
      p[0] = static_cast<uint8_t>(x * 2), p[1] = static_cast<uint8_t>(y), p[2] = 90, p[3] = 255;
    }
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(platform::EncodeJpeg(rgba, w, h, 60, jpeg, nullptr));
  EXPECT_LT(jpeg.size(), rgba.size() / 10) << "a live-view frame is small";
  std::vector<uint8_t> back;
  int bw = 0, bh = 0;
  ASSERT_TRUE(platform::DecodeJpeg(jpeg, back, bw, bh, nullptr));
  EXPECT_EQ(bw, w);
  EXPECT_EQ(bh, h);
  double err = 0;
  // Compares green only, the channel that carries the row number; the mean error per pixel must
  // stay below 6.
  for (size_t i = 0; i < back.size(); i += 4) err += std::abs(int(back[i + 1]) - int(rgba[i + 1]));
  EXPECT_LT(err / (w * h), 6.0);
  EXPECT_TRUE(SendViewEnemyNew::NonBlank(back));
  // A buffer of one single value counts as blank.
  EXPECT_FALSE(SendViewEnemyNew::NonBlank(std::vector<uint8_t>(back.size(), 128)));

  std::string why;
  EXPECT_FALSE(platform::DecodeJpeg({1, 2, 3, 4}, back, bw, bh, &why));
  EXPECT_FALSE(why.empty());
  // The same bytes decoded above; only the limit of 64, below the picture's 120 x 200, refuses
  // them.
  EXPECT_FALSE(platform::DecodeJpeg(jpeg, back, bw, bh, &why, 64)) << "larger than a peer may send";
  // A width of 121 needs 96800 bytes and the buffer holds 96000, so the sizes disagree.
  EXPECT_FALSE(platform::EncodeJpeg(rgba, w + 1, h, 60, jpeg, &why));
}

}  // namespace
