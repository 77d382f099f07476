// The end of a run in the whole game: the save-me offer and its doubling
// price, the not-enough-keys box, the first-game-over bonus, the banking of
// coins and best score in the store, the new-best page and the count
// towards an interstitial.
#include "../game_main/MainFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/base/GameHooks.h"
#include "game/hero/HeroController.h"
#include "game/screens/MessageBonusFirst.h"
#include "game/screens/MessageBuyKeys.h"
#include "game/screens/MessageSaveMe.h"
#include "game/screens/PageHighScore.h"

namespace {
class RunEndTest : public MainGameTest {
 protected:
  void TearDown() override {
    MessageSaveMe::payWhenKeysAllow = false;
    GameHooks::clearForReborn = nullptr;
    GameHooks::showInterstitial = nullptr;
    MainGameTest::TearDown();
  }
  // The scene's stand-in boxes get the run-end behaviour.
  void InstallRunEnd() {
    engine::GameObject* save = world.Find("Dialogs/MesSaveMeBox");
    ASSERT_NE(save, nullptr);
    saveMe = save->GetComponent<MessageSaveMe>();
    if (!saveMe) {
      saveMe = save->AddComponent<MessageSaveMe>();
      saveMe->textKey = world.Find("Dialogs/MesSaveMeBox/Frame/Title");
    }
    engine::GameObject* buy = world.Find("Dialogs/MesNotEnoughKey");
    buyKeys = buy->GetComponent<MessageBuyKeys>();
    if (!buyKeys) buyKeys = buy->AddComponent<MessageBuyKeys>();
    engine::GameObject* bonus = world.Find("Dialogs/BonusFirstBox");
    bonusBox = bonus->GetComponent<MessageBonusFirst>();
    if (!bonusBox) bonusBox = bonus->AddComponent<MessageBonusFirst>();
    engine::GameObject* high = world.Find("PageHighScore");
    if (!high->GetComponent<PageHighScore>()) high->AddComponent<PageHighScore>();
  }
  void Play() {
    Modules::gameGuide = "NO";
    StartRun();
    Frames(5);
  }
  // A fatal crash, and the save-me offer opening as the hero's crash does.
  void Crash() {
    ASSERT_EQ(Modules::statusGame, StatusGame::play);
    Modules::statusGame = StatusGame::over;
    if (HeroController* h = Hero()) h->statusHero = StatusHero::fallA;
    UiControl::OpenBox(Modules::mesSaveMeBox.Get());
    saveMe->StartShowMessage();
    Frame();
  }
  HeroController* Hero() const {
    engine::GameObject* h = Modules::mainCharacter.Get();
    return h ? h->GetComponent<HeroController>() : nullptr;
  }
  std::string Price() const { return UiControl::GetText(saveMe->textKey.Get()); }
  // Lets the offer run out (3 s) and the run end.
  void RunOut() { Frames(60 * 3 + 10); }
  // A run that ended shows its results; their home button goes home.
  void HomeFromResults() {
    Frames(20);  // the boxes of the run end close with their animation
    ASSERT_TRUE(Shown("PageAchievement")) << "a game over ends on the results page";
    EXPECT_EQ(Modules::statusGame, StatusGame::over) << "until the page is left";
    // Every second game over an advertisement lies over it first.
    if (Shown("HouseAdScreen/Panel")) TapOn("HouseAdScreen/Panel/ButtonClose");
    TapOn("PageAchievement/Buttons/ButtonGoHome");
    Frames(2);
  }

  MessageSaveMe* saveMe = nullptr;
  MessageBuyKeys* buyKeys = nullptr;
  MessageBonusFirst* bonusBox = nullptr;
};
}  // namespace

TEST_F(RunEndTest, SaveMePricesDoubleWithinARunAndStartAgainAtOneInTheNext) {
  StartToHome();
  InstallRunEnd();
  Modules::bonusFirst = 1;
  Modules::totalKey = 7;
  Play();
  const struct {
    const char* price;
    int keysAfter;
  } paid[] = {{"1", 6}, {"2", 4}, {"4", 0}};
  for (const auto& p : paid) {
    SCOPED_TRACE(p.price);
    Crash();
    EXPECT_EQ(Price(), p.price);
    saveMe->ButtonSaveMeClick();
    saveMe->ButtonSaveMeClick();  // a second tap while the box closes pays nothing
    EXPECT_EQ(Modules::totalKey, p.keysAfter);
    EXPECT_EQ(SaveLoadData::LoadData("SaveKey", true), std::to_string(p.keysAfter));
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_EQ(Modules::distanceEnemy, 2) << "the chaser starts far after a save-me";
    EXPECT_EQ(Hero()->statusHero, StatusHero::run);
    Frames(30);
  }
  EXPECT_EQ(Modules::timeSaveMe, 3);
  // The fourth would cost 8: the offer runs out and the run ends.
  Crash();
  EXPECT_EQ(Price(), "8");
  RunOut();
  EXPECT_FALSE(Shown("Dialogs/MesSaveMeBox"));
  HomeFromResults();
  EXPECT_EQ(Modules::statusGame, StatusGame::menu) << "back on the home screen";
  EXPECT_EQ(Modules::timeSaveMe, 0);

  Modules::totalKey = 5;
  Play();
  Crash();
  EXPECT_EQ(Price(), "1");
}

TEST_F(RunEndTest, TooFewKeysOpenTheBuyKeysBoxAndTakeNothing) {
  StartToHome();
  InstallRunEnd();
  Modules::bonusFirst = 1;
  Modules::totalKey = 3;
  Play();
  Modules::timeSaveMe = 2;
  Crash();
  EXPECT_EQ(Price(), "4");
  saveMe->ButtonSaveMeClick();
  EXPECT_EQ(Modules::totalKey, 3);
  EXPECT_EQ(Modules::timeSaveMe, 2);
  EXPECT_EQ(Modules::statusGame, StatusGame::over);
  ASSERT_TRUE(Shown("Dialogs/MesNotEnoughKey"));
  EXPECT_NE(TextAt("Dialogs/MesNotEnoughKey/Frame/TextNeedKeys").find('4'), std::string::npos);
  EXPECT_EQ(TextAt("Dialogs/MesNotEnoughKey/Frame/TextTotalKeySave"), "3");
  // The offer no longer counts down behind the box.
  Frames(60 * 4);
  EXPECT_EQ(Modules::statusGame, StatusGame::over);
  EXPECT_TRUE(Shown("Dialogs/MesNotEnoughKey"));

  // With enough keys by now, "apply" pays after all.
  Modules::totalKey = 4;
  buyKeys->ButtonApply();
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  EXPECT_EQ(Modules::totalKey, 0);
  EXPECT_FALSE(Shown("Dialogs/MesNotEnoughKey"));

  Frames(10);
  Crash();
  saveMe->ButtonSaveMeClick();
  ASSERT_TRUE(Shown("Dialogs/MesNotEnoughKey"));
  buyKeys->ButtonCancel();
  HomeFromResults();
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
  EXPECT_FALSE(Shown("Dialogs/MesNotEnoughKey"));
}

TEST_F(RunEndTest, TheFirstGameOverPaysItsBonusOnceAndCoinsReachTheStore) {
  StartToHome();
  InstallRunEnd();
  ASSERT_EQ(Modules::bonusFirst, 0);
  Modules::totalKey = 0;
  Modules::totalCoin = 200;
  const auto skisUnlocked = [] {
    return std::count(Modules::listSkisUnlock.begin(), Modules::listSkisUnlock.end(), "002");
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const int coinsBefore = Modules::totalCoin;
    Play();
    Modules::coinPlayer = 120;
    Modules::scorePlayer = 1.0f;  // no new best
    Crash();
    saveMe->PanelOutsideClick();
    saveMe->PanelOutsideClick();  // a second tap while the box closes ends nothing twice
    if (run == 0) {
      EXPECT_EQ(Modules::totalCoin, coinsBefore + 5000 + 120) << "the run is banked before the box opens";
      EXPECT_EQ(Modules::bonusFirst, 1);
      EXPECT_EQ(SaveLoadData::LoadData("SaveBonusWinFirst", true).substr(0, 2), "1;");
      EXPECT_TRUE(Shown("Dialogs/BonusFirstBox"));
      EXPECT_EQ(Modules::statusGame, StatusGame::over) << "the game over waits for the box";
      bonusBox->ButtonCloseBox();
      EXPECT_FALSE(Shown("Dialogs/BonusFirstBox"));
      EXPECT_EQ(Modules::totalCoin, coinsBefore + 5000 + 120) << "closing the box banks nothing twice";
    } else {
      EXPECT_FALSE(Shown("Dialogs/BonusFirstBox"));
      EXPECT_EQ(Modules::totalCoin, coinsBefore + 120);
    }
    EXPECT_EQ(skisUnlocked(), 1);
    EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), std::to_string(Modules::totalCoin));
    HomeFromResults();
    EXPECT_EQ(Modules::statusGame, StatusGame::menu);
  }
  EXPECT_NE(SaveLoadData::LoadData("SaveSkisUnlock", true).find("002"), std::string::npos);
}

TEST_F(RunEndTest, AGameClosedWhileTheFirstBonusBoxShowsKeepsTheRun) {
  StartToHome();
  InstallRunEnd();
  Modules::totalKey = 0;
  Modules::totalCoin = 0;
  Modules::totalScore = 100.0f;
  Play();
  Modules::coinPlayer = 71;
  Modules::scorePlayer = 464.0f;
  Crash();
  saveMe->PanelOutsideClick();
  ASSERT_TRUE(Shown("Dialogs/BonusFirstBox"));
  {
    // What the next start would find if the game died now: another
    // connection sees only what was committed to the file.
    platform::SettingsStore file(dir.File(platform::SettingsStore::kFileName));
    const std::string key = SaveLoadData::khoaBiMat;
    EXPECT_EQ(file.GetString("SaveCoin"), "5071");
    EXPECT_EQ(SaveLoadData::GiaiMaVigenere(file.GetString("SaveCoinmh"), key), "5071");
    EXPECT_EQ(file.GetString("SaveScore"), "464");
    EXPECT_EQ(SaveLoadData::GiaiMaVigenere(file.GetString("SaveScoremh"), key), "464");
  }
  // Closing the box only moves on: the new best still gets its page.
  bonusBox->ButtonCloseBox();
  EXPECT_TRUE(Shown("PageHighScore"));
  EXPECT_EQ(Modules::totalCoin, 5071);
  EXPECT_FLOAT_EQ(Modules::totalScore, 464.0f);
}

TEST_F(RunEndTest, ANewBestScoreIsStoredAndShownAnEqualOneIsNot) {
  StartToHome();
  InstallRunEnd();
  Modules::bonusFirst = 1;
  Modules::totalKey = 0;
  Modules::totalScore = 500.0f;
  Play();
  Modules::scorePlayer = 500.0f;  // equal: not a new best
  Crash();
  RunOut();
  EXPECT_FALSE(Shown("PageHighScore"));
  HomeFromResults();
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
  EXPECT_FLOAT_EQ(Modules::totalScore, 500.0f);

  Play();
  Modules::scorePlayer = 812.4f;
  Crash();
  RunOut();
  EXPECT_FLOAT_EQ(Modules::totalScore, 812.4f);
  EXPECT_EQ(SaveLoadData::LoadData("SaveScore", true), "812");
  ASSERT_TRUE(Shown("PageHighScore"));
  EXPECT_FALSE(Shown("MainGame"));
  auto* page = world.Find("PageHighScore")->GetComponent<PageHighScore>();
  ASSERT_NE(page->myHero.Get(), nullptr) << "the hero runs in";
  EXPECT_TRUE(Modules::showScorePlay);
  // The new best counts up to the run's score.
  EXPECT_LT(std::stoi(TextAt("PageHighScore/TextHighScore")), 812);
  Frames(90);
  EXPECT_EQ(TextAt("PageHighScore/TextHighScore"), "812");
  // An advertisement over the page takes the back key first.
  if (Shown("HouseAdScreen/Panel")) {
    Key(engine::Key::Back);
    Frames(2);
    EXPECT_FALSE(Shown("HouseAdScreen/Panel"));
    EXPECT_TRUE(Shown("PageHighScore"));
  }
  // The back key goes on to the results, which show the run's score.
  Key(engine::Key::Back);
  Frames(2);
  EXPECT_FALSE(Shown("PageHighScore"));
  EXPECT_TRUE(Shown("PageAchievement"));
  Frames(60);
  EXPECT_EQ(TextAt("PageAchievement/Score/TextHighScore"), "812");
  HomeFromResults();
  EXPECT_TRUE(Shown("MainGame"));
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
}

TEST_F(RunEndTest, EverySecondGameOverShowsAnInterstitial) {
  StartToHome();
  InstallRunEnd();
  Modules::bonusFirst = 1;
  Modules::totalKey = 0;
  int shown = 0;
  GameHooks::showInterstitial = [&] { ++shown; };
  const int expected[] = {0, 1, 1, 2};
  for (int want : expected) {
    Play();
    Crash();
    saveMe->PanelOutsideClick();
    EXPECT_EQ(shown, want);
    HomeFromResults();
  }
  GameHooks::showInterstitial = nullptr;
}

TEST_F(RunEndTest, ASaveMeClearsTheRoadWithinReachAndPutsTheChaserFar) {
  StartToHome();
  InstallRunEnd();
  Modules::bonusFirst = 1;
  Modules::totalKey = 1;
  Play();
  std::vector<std::string> cleared;
  GameHooks::clearForReborn = [&](engine::GameObject& o) { cleared.push_back(o.name); };
  // Reach is rangeReborn x speedGame: 100 x 0.78 = 78 units.
  const struct {
    const char* name;
    float z;
  } boxes[] = {{"Near", 20.0f}, {"Edge", 77.0f}, {"Far", 90.0f}};
  for (const auto& b : boxes) {
    engine::GameObject* o = world.CreateObject(b.name);
    o->transform().SetPosition({0.0f, 0.0f, b.z});
    o->AddComponent<engine::BoxCollider>();
  }
  Crash();
  saveMe->ButtonSaveMeClick();
  GameHooks::clearForReborn = nullptr;
  auto has = [&](const char* n) { return std::count(cleared.begin(), cleared.end(), n) == 1; };
  EXPECT_TRUE(has("Near"));
  EXPECT_TRUE(has("Edge"));
  EXPECT_FALSE(has("Far"));
  EXPECT_EQ(Modules::distanceEnemy, 2);
}

TEST_F(RunEndTest, HeadlessRunsPayWhenTheKeysAllowAndOtherwiseLetTheOfferRunOut) {
  StartToHome();
  InstallRunEnd();
  Modules::bonusFirst = 1;
  Modules::totalKey = 1;
  MessageSaveMe::payWhenKeysAllow = true;
  Play();
  Crash();
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  EXPECT_EQ(Modules::totalKey, 0);
  Frames(10);
  Crash();  // the price is 2 now
  EXPECT_EQ(Modules::statusGame, StatusGame::over);
  EXPECT_FALSE(Shown("Dialogs/MesNotEnoughKey"));
  RunOut();
  MessageSaveMe::payWhenKeysAllow = false;
  HomeFromResults();
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
}
