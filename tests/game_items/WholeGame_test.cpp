// Power-ups in the whole game: the run screen's head-start button, the
// hoverbike flight over the air lines, coins counted on the way.
#include "game/hero/HeroController.h"
#include "game/world/HighItemsController.h"
#include "game_main/MainFixture.h"

namespace {
constexpr const char* kButtons = "MainGame/UI/UIPlay/ContainButtonBuy";
}

TEST_F(MainGameTest, AHeadStartFromTheButtonFliesOverAnAirLineOfCoins) {
  StartToHome();
  Modules::gameGuide = "NO";
  Modules::totalHeadStart = 2;
  StartRun();
  ASSERT_NE(Modules::poolOthers.Get(), nullptr);
  auto* high = Modules::poolOthers->GetComponent<HighItemsController>();
  ASSERT_NE(high, nullptr);
  // Open sky above the hero frees the button again within half a second.
  Frames(40);
  ASSERT_TRUE(Modules::allowUseHoverbike);
  TapOn(std::string(kButtons) + "/headStart");
  EXPECT_TRUE(Modules::useCable);
  EXPECT_EQ(Modules::totalHeadStart, 1);
  EXPECT_EQ(TextAt(std::string(kButtons) + "/headStart/Number"), "1");
  engine::GameObject* worn = Modules::GetChildObject(Modules::mainCharacter.Get(), "Cable");
  ASSERT_NE(worn, nullptr);

  // Up in the air the line comes and its coins are taken.
  int shownMost = 0;
  for (int i = 0; i < 60 * 4; ++i) {
    Frame();
    int shown = 0;
    for (const auto& c : high->listCoins) shown += c->activeSelf() ? 1 : 0;
    shownMost = std::max(shownMost, shown);
  }
  EXPECT_GT(shownMost, 3);
  EXPECT_GT(Modules::coinPlayer, 3);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  // The flight ends with its panel; the line is gone after it.
  for (int i = 0; i < 60 * 12 && Modules::useCable; ++i) Frame();
  EXPECT_FALSE(Modules::useCable);
  Frames(2);
  for (const auto& c : high->listCoins) EXPECT_FALSE(c->activeSelf());
  EXPECT_EQ(Modules::GetChildObject(Modules::mainCharacter.Get(), "Cable"), nullptr);
}
