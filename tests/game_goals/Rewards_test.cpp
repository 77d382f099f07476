// Goal rewards and goal records: what a finished goal pays and keeps, and
// which records from the service the game accepts at all.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "game/progression/GoalRecord.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"

using engine::GameObject;

namespace {

class RewardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Modules::ResetToDefaults();
    GameHooks::Reset();
    data = std::make_unique<platform::PlayerData>(dir.path.string());
    // panelBonus: a glow, then the box with picture, amount and title.
    GameObject* panel = world.CreateObject("PanelBonus");
    world.CreateObject("Glow", panel);
    GameObject* box = world.CreateObject("Frame", panel);
    world.CreateObject("Picture", box)->AddComponent<engine::Image>();
    world.CreateObject("Amount", box)->AddComponent<engine::Text>();
    world.CreateObject("Title", box)->AddComponent<engine::Text>();
    panel->SetActive(false);
    Modules::panelBonus = panel;
    Modules::listIconBonus = {"coins", "key", "hoverboard", "headstart", "scorebooster"};
    GameHooks::reCreateButtonItemBuys = [this] { ++rebuilt; };
  }
  void TearDown() override {
    GameHooks::Reset();
    Modules::ResetToDefaults();
  }
  GameObject* Box(int i) const { return Modules::panelBonus->transform().GetChild(1)->GetChild(i)->gameObject(); }

  TempDir dir;
  std::unique_ptr<platform::PlayerData> data;
  engine::World world;
  int rebuilt = 0;
};

}  // namespace

TEST_F(RewardsTest, EachKindPaysRoundedOrCappedStoresItAndShowsIt) {
  const struct {
    int kind, before, amount;
    int after;           // the balance of that kind
    const char* shown;   // the amount text
    const char* stored;  // its save key, or "" for none
    bool boosters;       // the booster buttons are made again
  } cases[] = {
      {0, 0, 50, 100, "x100", "SaveCoin", false},   // at least 100
      {0, 0, 150, 200, "x200", "SaveCoin", false},  // halves to the even hundred
      {0, 0, 250, 200, "x200", "SaveCoin", false},
      {0, 40, 1049, 1040, "x1000", "SaveCoin", false},
      {1, 3, 2, 5, "x2", "SaveKey", false},
      {2, 9998, 5, 9999, "x5", "SaveSkis", false},   // hoverboards stop at 9999
      {3, 8, 5, 10, "x5", "SaveHeadStart", true},    // head starts at 10
      {4, 6, 3, 7, "x3", "SaveScoreBooster", true},  // score boosters at 7
      {7, 0, 9, 0, "x9", "", false},                 // an unknown kind pays nothing
  };
  int* balance[] = {&Modules::totalCoin, &Modules::totalKey, &Modules::totalSkis, &Modules::totalHeadStart,
                    &Modules::totalScoreBooster};
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " amount " + std::to_string(c.amount));
    Modules::totalCoin = Modules::totalKey = Modules::totalSkis = Modules::totalHeadStart = Modules::totalScoreBooster =
        0;
    if (c.kind < 5) *balance[c.kind] = c.before;
    rebuilt = 0;
    Modules::panelBonus->SetActive(false);
    Modules::BonusMissionsChallenge(c.kind, "", c.amount, engine::Vec3(0.0f));
    EXPECT_TRUE(Modules::panelBonus->activeSelf());
    EXPECT_EQ(Box(1)->GetComponent<engine::Text>()->text, c.shown);
    EXPECT_FALSE(Box(2)->activeSelf()) << "an empty title is hidden";
    EXPECT_EQ(rebuilt, c.boosters ? 1 : 0);
    if (c.kind < 5) {
      EXPECT_EQ(*balance[c.kind], c.after);
      EXPECT_EQ(SaveLoadData::LoadData(c.stored, true), std::to_string(c.after));
      EXPECT_EQ(Box(0)->GetComponent<engine::Image>()->sprite, Modules::listIconBonus[c.kind]);
    } else {
      EXPECT_EQ(Modules::totalCoin + Modules::totalKey + Modules::totalSkis + Modules::totalHeadStart +
                    Modules::totalScoreBooster,
                0);
    }
  }
}

TEST_F(RewardsTest, OnlyRecordsAGoalCanUseAreRead) {
  Modules::listMissions.resize(4);
  GameObject* letter = world.CreateTemplate("Letter");
  for (const char* l : {"R", "U", "N"}) Modules::listChallenge.push_back({l, letter});
  const struct {
    const char* record;
    bool mission;  // else a challenge
    bool usable;
  } cases[] = {
      {"20261224;M01;1;10;0;300", true, true},
      {"20261224;M01;1;10;0", true, false},        // 5 fields
      {"20261224;M01;1;10;0;300;7", true, false},  // 7 fields
      {"20261224;M01;one;10;0;300", true, false},  // not a number
      {"20261224;M01;1;10;0;3x0", true, false},
      {"20261224;M01;1; 10;0;300", true, false},
      {"20261224;M01;1;0;0;300", true, false},            // nothing to collect
      {"20261224;M01;1;10;0;-300", true, false},          // a reward that takes
      {"20261224;M01;4;10;0;300", true, false},           // no such item kind
      {"20261224;M01;1;99999999999;0;300", true, false},  // out of range
      {"null", true, false},
      {"", true, false},
      {"20261224;C01;RUN;0;300,601", false, true},
      {"20261224;C01;RUN;0", false, false},          // 4 fields
      {"20261224;C01;RUN;0;300-601", false, false},  // not min,max
      {"20261224;C01;RUN;0;300,300", false, false},  // an empty range
      {"20261224;C01;RUN;0;300,x", false, false},
      {"20261224;C01;RUNS;0;300,601", false, false},  // no road letter S
      {"20261224;C01;;0;300,601", false, false},
  };
  for (const auto& c : cases) {
    std::string why;
    const bool usable =
        c.mission ? goal_record::UsableMission(c.record, &why) : goal_record::UsableChallenge(c.record, &why);
    EXPECT_EQ(usable, c.usable) << c.record << ": " << why;
    if (!c.usable) {
      EXPECT_FALSE(why.empty()) << c.record;
    }
  }
}

TEST_F(RewardsTest, EveryResetOfAnActiveChallengeDrawsItsAmountAgain) {
  Modules::dataChallengeUse = "20261224;C01;RUN;0;300,601";
  std::set<int> drawn;
  for (int i = 0; i < 40; ++i) {
    Modules::listTextColect = {"R"};
    Modules::ResetChallenge();
    EXPECT_TRUE(Modules::listTextColect.empty());
    EXPECT_EQ(Modules::listTextRequire, (StringList{"R", "U", "N"}));
    EXPECT_GE(Modules::totalBonusChallenge, 300);
    EXPECT_LT(Modules::totalBonusChallenge, 601);
    drawn.insert(Modules::totalBonusChallenge);
  }
  EXPECT_GT(drawn.size(), 10u);
  // A stored record that does not read is dropped rather than paid.
  Modules::dataChallengeUse = "20261224;C01;RUN;0;601,300";
  Modules::ResetChallenge();
  EXPECT_TRUE(Modules::dataChallengeUse.empty());
  EXPECT_EQ(SaveLoadData::LoadData("SaveDataChallenge", true), "");
}
