// The main screen as a player meets it: loading screen, home screen, the
// start of a run, swipes and keys moving the hero, the back key, and every
// home button opening its page or dialog.
#include "MainFixture.h"
#include "support/RunGame.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Input.h"
#include "engine/render/Renderer.h"
#include "engine/sound/AudioSource.h"
#include "game/hero/HeroController.h"
#include "game/world/ChangeHeightFog.h"

using engine::Key;
using engine::Vec2;

namespace {
constexpr const char* kMenu = "MainGame/UI/UIMenu";
constexpr const char* kPlay = "MainGame/UI/UIPlay";

HeroController* Hero() {
  engine::GameObject* h = Modules::mainCharacter.Get();
  return h ? h->GetComponent<HeroController>() : nullptr;
}
}  // namespace

TEST_F(MainGameTest, LoadingScreenThenHomeScreenWithItsCounters) {
  game = std::make_unique<GameApp>(world, GameApp::Options{ZEM_SOURCE_CONTENT_DIR, false});
  game->Start();
  Frames(30);
  EXPECT_EQ(game->SceneName(), "Loading");
  EXPECT_EQ(TextAt("LoadingCanvas/TextLoading").rfind("Loading", 0), 0u);
  // Half way through the build the bar is partly filled.
  bool partFilled = false;
  for (int i = 0; i < 60 * 30 && game->SceneName() == "Loading"; ++i) {
    Frame();
    if (engine::GameObject* fill = world.Find("LoadingCanvas/Bar/Fill")) {
      const float f = fill->GetComponent<engine::Image>()->fillAmount;
      partFilled = partFilled || (f > 0.0f && f < 1.0f);
    }
  }
  EXPECT_TRUE(partFilled);
  ASSERT_EQ(game->SceneName(), "MainGame");
  Frame();
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
  EXPECT_TRUE(Shown(kMenu));
  EXPECT_FALSE(Shown(kPlay));
  EXPECT_EQ(TextAt(std::string(kMenu) + "/TapToPlay/TextTapToPlay"), "Tap to play");
  // A new player: the profile's starting balances.
  EXPECT_EQ(TextAt(std::string(kMenu) + "/ButtonSkisMenu/TextTotalSkis"), std::to_string(Modules::totalSkis));
  EXPECT_EQ(TextAt(std::string(kMenu) + "/ButtonKeyMenu/TextTotalKeys"), std::to_string(Modules::totalKey));
  ASSERT_NE(Hero(), nullptr) << "no hero for code " << Modules::codeHeroUse;
  EXPECT_NE(Page()->createEnemyLeft.Get(), nullptr);
  EXPECT_NE(Page()->carPolice.Get(), nullptr);

  // The keys dialog's texts, as the save-me fills them.
  Modules::totalKey = 3;
  Page()->UpdateNeedKeys(4);
  Page()->UpdateKeys();
  EXPECT_EQ(TextAt("Dialogs/MesNotEnoughKey/Frame/TextNeedKeys"), "NEED KEYS: 4");
  EXPECT_EQ(TextAt("Dialogs/MesNotEnoughKey/Frame/TextTotalKeySave"), "3");
}

TEST_F(MainGameTest, ATapStartsTheRunAndTheStartAnimationReachesPlay) {
  StartToHome();
  Tap(Centre());
  EXPECT_FALSE(Shown(kMenu));
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);  // the camera swings round first
  bool sawStart = false;
  for (int i = 0; i < 600 && Modules::statusGame != StatusGame::play; ++i) {
    Frame();
    sawStart = sawStart || Modules::statusGame == StatusGame::start;
    if (Modules::statusGame == StatusGame::start) {
      EXPECT_FALSE(Shown(kPlay));
    }
  }
  EXPECT_TRUE(sawStart);
  ASSERT_EQ(Modules::statusGame, StatusGame::play);
  EXPECT_FALSE(Page()->mesAniStart);
  EXPECT_TRUE(Shown(kPlay));
  EXPECT_EQ(TextAt(std::string(kPlay) + "/TextXPointPlay"), "x1");
  EXPECT_EQ(TextAt(std::string(kPlay) + "/TextCoinPlay"), "0");
  // The hero stands where it stood on the home screen.
  ASSERT_NE(Hero(), nullptr);
  EXPECT_NEAR(Hero()->transform().position().x, Page()->pointHeroTarget.x, 1e-3f);

  // Whatever the run shows over the road, a finger there still reaches the
  // touch area (only the pause and booster buttons take their own presses).
  for (engine::Transform* panel : world.Find(kPlay)->transform().children()) panel->gameObject()->SetActive(true);
  Page()->ReCreateButtonItemBuys();
  Frame();
  for (float x = 20.0f; x < 360.0f; x += 40.0f)
    for (float y = 20.0f; y < 680.0f; y += 40.0f) {
      Tap({x, y});
      EXPECT_EQ(Page()->startPos, Vec2(x, y)) << "a press at " << x << ", " << y << " was taken by something else";
    }
}

TEST_F(MainGameTest, SwipesAndKeysMoveTheHeroAlike) {
  StartToHome();
  Modules::gameGuide = "NO";  // the guide would hold the first moves back
  Key(Key::Enter);            // Enter (a gamepad's Start) is the tap on the home screen
  for (int i = 0; i < 600 && Modules::statusGame != StatusGame::play; ++i) Frame();
  ASSERT_EQ(Modules::statusGame, StatusGame::play);
  HeroController* hero = Hero();
  ASSERT_NE(hero, nullptr);
  const float lane = hero->moveLeftRight;
  Swipe({200.0f, 0.0f});
  Frames(60);
  EXPECT_EQ(hero->numberLaneOld, 1);
  EXPECT_NEAR(hero->transform().position().x, lane, 0.05f);
  Key(Key::Left);
  Frames(60);
  EXPECT_EQ(hero->numberLaneOld, 0);
  Key(Key::A);
  Frames(60);
  EXPECT_EQ(hero->numberLaneOld, -1);
  EXPECT_NEAR(hero->transform().position().x, -lane, 0.05f);
  Key(Key::Up);
  Frame();
  EXPECT_FALSE(hero->doneJumpHero);
}

TEST_F(MainGameTest, BackKeyOpensSettingsAtHomeAndPausesARunOnlyWhenNoDialogIsOpen) {
  StartToHome();
  Frame(kNone, {}, Key::Escape);
  EXPECT_TRUE(Shown("Dialogs/MesSetting"));
  Frames(15);
  Frame(kNone, {}, Key::Escape);  // the dialog's own back: closes, opens nothing new
  Frames(15);                     // its close clip
  EXPECT_FALSE(Shown("Dialogs/MesSetting"));
  EXPECT_TRUE(Shown(kMenu));

  StartRun();
  const std::string pause = "Dialogs/MesPauseGame";
  Frame(kNone, {}, Key::Escape);
  EXPECT_TRUE(Shown(pause));
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  // Resume lets time run again after its count of three.
  TapOn(pause + "/Frame/ButtonClose");
  for (int i = 0; i < 60 * 4 && engine::Time::timeScale() == 0.0f; ++i) Frame();
  EXPECT_FALSE(Shown(pause));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);

  // With another dialog in front, the back key closes that one and no pause opens.
  UiControl::OpenBox(world.Find("Dialogs/GetKeysBox"));
  Frame();
  Frame(kNone, {}, Key::Escape);
  Frames(15);
  EXPECT_FALSE(Shown(pause));
  EXPECT_FALSE(Shown("Dialogs/GetKeysBox"));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(MainGameTest, EveryHomeButtonOpensItsPageOrDialogAndItCloses) {
  StartToHome();
  const std::string m = kMenu;
  const struct {
    std::string button, opens, close;
  } cases[] = {
      {m + "/ButtonRanking", "PageAchievement", "PageAchievement/Buttons/ButtonGoHome"},
      {m + "/ButtonHero", "PageHeroConstruct", "PageHeroConstruct/BottomBar/ButtonHome"},
      {m + "/ButtonShop", "PageShopItem", "PageShopItem/BottomBar/ButtonHome"},
      {m + "/ButtonOnline", "Dialogs/FindOpponentsBox", "Dialogs/FindOpponentsBox/Frame/ButtonClose"},
      {m + "/ButtonSetting", "Dialogs/MesSetting", "Dialogs/MesSetting/Frame/ButtonClose"},
      {m + "/ButtonSkisMenu", "Dialogs/GetSkisBox", "Dialogs/GetSkisBox/Frame/ButtonClose"},
      {m + "/ButtonKeyMenu", "Dialogs/GetKeysBox", "Dialogs/GetKeysBox/Frame/ButtonClose"},
      {m + "/ButtonMissions", "Dialogs/MissionsBox", "Dialogs/MissionsBox/Frame/ButtonClose"},
      {m + "/ButtonChallenge", "Dialogs/ChallengeBox", "Dialogs/ChallengeBox/Frame/ButtonClose"},
      {m + "/ButtonRate", "Dialogs/RateBox", "Dialogs/RateBox/Frame/ButtonClose"},
      {m + "/ButtonShareFacebook", "Dialogs/ShareFBBox", "Dialogs/ShareFBBox/Frame/ButtonClose"},
      {m + "/ButtonInviteFacebook", "Dialogs/InviteFBBox", "Dialogs/InviteFBBox/Frame/ButtonClose"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    TapOn(c.button);
    EXPECT_TRUE(Shown(c.opens));
    EXPECT_EQ(Modules::statusGame, StatusGame::menu) << "the tap must not reach tap-to-play";
    TapOn(c.close);
    Frames(15);  // a dialog's close clip
    EXPECT_FALSE(Shown(c.opens));
    EXPECT_TRUE(Shown(kMenu));
    EXPECT_EQ(Modules::statusGame, StatusGame::menu);
  }
  // The pages say what they are.
  TapOn(m + "/ButtonShop");
  EXPECT_EQ(TextAt("PageShopItem/Title"), "SHOP");
  EXPECT_FALSE(Shown("MainGame"));
}

TEST_F(MainGameTest, BoosterButtonsShowWhatThePlayerHolds) {
  StartToHome();
  Modules::totalHeadStart = 0;
  Modules::totalScoreBooster = 2;
  StartRun();
  engine::GameObject* holder = world.Find(std::string(kPlay) + "/ContainButtonBuy");
  // Both buttons are kept; only what the player holds shows.
  auto shown = [&] {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* c : holder->transform().children())
      if (c->gameObject()->activeSelf()) out.push_back(c->gameObject());
    return out;
  };
  ASSERT_EQ(holder->transform().childCount(), 2);
  ASSERT_EQ(shown().size(), 1u);
  engine::GameObject* b = shown()[0];
  EXPECT_EQ(b->name, "scoreBooster");
  EXPECT_EQ(b->transform().localPosition().y, 0.0f);
  EXPECT_EQ(UiControl::GetText(Modules::GetChildObject(b, "Number")), "2");

  // Both kinds: the head start first, the score booster above it; nothing new is made.
  Modules::totalHeadStart = 3;
  Page()->ReCreateButtonItemBuys();
  Frame();
  ASSERT_EQ(holder->transform().childCount(), 2);
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[0]->name, "headStart");
  EXPECT_EQ(UiControl::GetText(Modules::GetChildObject(shown()[0], "Number")), "3");
  EXPECT_EQ(shown()[1], b);
  EXPECT_EQ(b->transform().localPosition().y, 120.0f);

  // The head-start lock shows on the head-start button only.
  auto lockShown = [&](int i) {
    engine::GameObject* lock = Modules::GetChildObject(holder->transform().GetChild(i)->gameObject(), "IconLock");
    return lock->GetComponent<engine::Image>()->enabled();
  };
  Modules::SetAllowHoverbike(true);
  EXPECT_FALSE(lockShown(0));
  Modules::SetAllowHoverbike(false);
  EXPECT_FALSE(Modules::allowUseHoverbike);
  EXPECT_TRUE(lockShown(0));
  Modules::SetAllowHoverbike(true);
  EXPECT_TRUE(Modules::allowUseHoverbike);
  EXPECT_FALSE(lockShown(0));
  Modules::SetAllowHoverbike(false);
  EXPECT_FALSE(lockShown(1));  // the score booster is never locked

  // The last head start used: its button goes, the score booster drops to the bottom row.
  Modules::totalHeadStart = 0;
  Page()->ReCreateButtonItemBuys();
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0], b);
  EXPECT_EQ(b->transform().localPosition().y, 0.0f);

  // The next run starts from the same two buttons, hidden until the run shows them.
  Page()->ResetGame();
  EXPECT_EQ(holder->transform().childCount(), 2);
  EXPECT_TRUE(shown().empty());
}

// The balloon's fog closes in high up; a crash or a run left for home puts it back.
TEST_F(MainGameTest, TheFlightsFogIsClearedByACrashAndByGoingHome) {
  StartToHome();
  StartRun();
  auto* fog = Page()->GetComponent<ChangeHeightFog>();
  ASSERT_TRUE(fog && fog->environment);
  engine::Environment* air = fog->environment.Get();
  const float ground = air->fogStart;
  auto closeIn = [&] {
    fog->SetEnabled(true);
    fog->ApplyHeight(fog->maxHeight);
    ASSERT_FLOAT_EQ(air->fogStart, fog->fogMinValue.x);
  };
  closeIn();
  Page()->ResetGame();
  EXPECT_FLOAT_EQ(air->fogStart, ground);
  EXPECT_FLOAT_EQ(air->fogEnd, fog->fogOrigin.y);
  EXPECT_FALSE(fog->enabled());

  StartRun();
  closeIn();
  Page()->Hero()->ColliderWithBarrier(TypeFalling::front);
  EXPECT_EQ(Modules::statusGame, StatusGame::over);
  EXPECT_FLOAT_EQ(air->fogStart, ground);
}

TEST_F(MainGameTest, RatingDialogIsOfferedFromTheThirdLaunchUntilRated) {
  data->Store().SetInt("SaveTotalUseGame", 2);  // this start is the third
  StartToHome();
  Frames(70);
  EXPECT_TRUE(Shown("Dialogs/RateBox"));
  TapOn("Dialogs/RateBox/Frame/ButtonClose");

  Modules::clickRate = 1;  // rated: a later reset offers nothing
  Page()->ResetGame();
  Frames(70);
  EXPECT_FALSE(Shown("Dialogs/RateBox"));
}

// The game as a person drives it without a screen: --inputs with a tap to
// start and swipes to change lanes (the first-run guide takes a left first).
TEST(ZembrickHeadless, InputsFileStartsARunAndMovesTheHero) {
  if (!test_support::GameBuilt()) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  {
    std::ofstream script(dir.File("run.txt"));
    script << "# start, then one lane to the left\n6.0 tap\n12.0 left\n";
  }
  const test_support::GameRun run = test_support::RunGame("--headless --seconds 14 --inputs '" + dir.File("run.txt") +
                                                          "' --data-dir '" + dir.File("data") + "'");
  const std::string& text = run.out;
  ASSERT_EQ(run.status, 0) << text;
  EXPECT_NE(text.find("\"scene\": \"MainGame\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"statusGame\": 2"), std::string::npos) << text;
  EXPECT_NE(text.find("\"heroX\": -5.00"), std::string::npos) << text;
}

TEST(ZembrickHeadless, AMalformedInputsFileIsRefusedWithItsLine) {
  if (!test_support::GameBuilt()) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  {
    std::ofstream script(dir.File("bad.txt"));
    script << "1.0 tap\n2.0 jump\n";
  }
  const test_support::GameRun run = test_support::RunGame(
      "--headless --seconds 1 --inputs '" + dir.File("bad.txt") + "' --data-dir '" + dir.File("data") + "'", true);
  const std::string& text = run.out;
  EXPECT_NE(run.status, 0);
  EXPECT_NE(text.find("bad.txt:2"), std::string::npos) << text;
}

TEST_F(MainGameTest, MusicLoopsOnTheCameraAndButtonsClickOnlyWithSoundOn) {
  StartToHome();
  auto* music = world.Find("CameraRig/Main Camera")->GetComponent<engine::AudioSource>();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->clip, "audioBackgrond");
  EXPECT_TRUE(music->isPlaying());
  auto clicks = [&] {
    int n = 0;
    for (const GameObjectRef& p : Modules::audioSource) {
      auto* s = p->GetComponent<engine::AudioSource>();
      n += s->isPlaying() && s->clip == "audioButton";
    }
    return n;
  };
  TapOn(std::string(kMenu) + "/ButtonSetting");
  EXPECT_EQ(clicks(), 1);
  TapOn("Dialogs/MesSetting/Frame/ButtonClose");
  Frames(30);  // the click has ended
  Modules::volumeAction = 0;
  TapOn(std::string(kMenu) + "/ButtonSetting");
  EXPECT_EQ(clicks(), 0);
}

TEST_F(MainGameTest, HomeCountersFloatTheDifferenceThenShowTheNewTotal) {
  StartToHome();
  Frames(150);  // the first check, 2 s in, catches up from 0
  const std::string keys = std::string(kMenu) + "/ButtonKeyMenu";
  Modules::totalKey += 2;
  engine::GameObject* anchor = world.Find(keys + "/ParentKey");
  // The floating plus is kept for the next one, hidden.
  auto shown = [&] {
    int n = 0;
    for (engine::Transform* c : anchor->transform().children()) n += c->gameObject()->activeSelf() ? 1 : 0;
    return n;
  };
  std::string floated;
  for (int i = 0; i < 130 && floated.empty(); ++i) {
    Frame();
    for (engine::Transform* c : anchor->transform().children())
      if (c->gameObject()->activeSelf())
        floated = UiControl::GetText(Modules::GetChildObject(c->gameObject(), "TextXPoint"));
  }
  EXPECT_EQ(floated, "+2");
  Frames(25);  // 0.3 s later the counter shows the new total and the plus is gone
  EXPECT_EQ(TextAt(keys + "/TextTotalKeys"), std::to_string(Modules::totalKey));
  EXPECT_EQ(shown(), 0);

  // Not during a run.
  StartRun();
  Modules::totalKey += 1;
  Frames(150);
  EXPECT_EQ(shown(), 0);
}

TEST_F(MainGameTest, WithoutRivalsTheMarkerShowsTheOwnBestAfterFiveRetries) {
  StartToHome();
  Modules::gameGuide = "NO";
  Modules::totalScore = 100000.0f;  // far ahead, so the run does not pass it during the test
  StartRun();
  const std::string marker = std::string(kPlay) + "/PanelHighScoreNow";
  Frames(60 * 5 + 30);  // looks at 1 s, retries five times a second apart, gives up at 6 s
  EXPECT_FALSE(Shown(marker));
  Frames(60);
  EXPECT_TRUE(Shown(marker));
  EXPECT_FLOAT_EQ(Modules::totalScoreNow, Modules::totalScore);
  EXPECT_EQ(Page()->Runtime, 0);
  EXPECT_EQ(TextAt(marker + "/TextHighScore"), "HIGH SCORE");
}
