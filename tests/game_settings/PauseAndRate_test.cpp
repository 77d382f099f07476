// The pause dialog (the game stands still, resume counts 3, 2, 1, home
// banks the run) and the rating dialog (offered until rated).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundLog.h"
#include "engine/core/TypeInfo.h"
#include "game/base/GameHooks.h"
#include "game/services/ButtonStatus.h"
#include "game_main/MainFixture.h"
#include "platform/WebBrowser.h"
#include "support/RecordingBrowser.h"

namespace {

// Plays the game through taps, key presses and frames, then checks which dialogs show, what the
// engine clock does and what Modules holds. The pause tests start a run, stop it with the pause
// dialog and leave by the countdown, the home button or the back key. The rating tests go back to
// the home screen again and again to see whether the offer returns. Frames are run between inputs
// so that dialogs can finish opening or closing, and saved values are checked by changing them in
// memory and loading the store again.
constexpr const char* kPause = "Dialogs/MesPauseGame";
constexpr const char* kCount = "Dialogs/MesCountTime";
constexpr const char* kRate = "Dialogs/RateBox";

// Counts the delayed calls that reached it.
class DelayProbe : public engine::Component {
  ZEM_COMPONENT(DelayProbe)
  static void Declare(engine::TypeBuilder<DelayProbe>& t) { t.Routine("Fire", &DelayProbe::Fire); }
  // Invoke finds this by the name registered in Declare, so the two strings must stay the same.
  void Fire() { ++fired; }
  int fired = 0;
};

class PauseTest : public MainGameTest {
 protected:
  // Needs a run in progress, since the button belongs to the play screen. A failed ASSERT here
  // leaves only this helper, and the calling test carries on. The 15 frames let the dialog open
  // before the next tap.
  void Pause() {
    TapOn(std::string(kPlay()) + "/ButtonPause");
    ASSERT_TRUE(Shown(kPause));
    Frames(15);
  }
  static const char* kPlay() { return "MainGame/UI/UIPlay"; }
  // The number sits in a cloned object, so callers check that the countdown is showing before they
  // read it.
  std::string CountShown() const { return TextAt(std::string(kCount) + "/CountNumber(Clone)/Number"); }
};

TEST_F(PauseTest, PauseFreezesPhysicsAndDelayedCallsAndTheCountdownResumesThem) {
  StartToHome();
  StartRun();
  Frames(30);
  auto* probe = world.CreateObject("Probe")->AddComponent<DelayProbe>();
  // Half a second is about 30 frames. The 120 paused frames below would be ample for it to fire if
  // delayed calls ignored the pause, and the 40 after the countdown are enough for it to finish.
  probe->Invoke("Fire", 0.5f);
  SoundLog log;
  Pause();
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_EQ(log.Count("audioShowMessage"), 1) << "the open clip plays the dialog sound";
  EXPECT_EQ(TextAt(std::string(kPause) + "/Frame/ButtonHome/TextGoHome"), "HOME");
  EXPECT_EQ(TextAt(std::string(kPause) + "/Frame/ButtonSetting/TextSetting"), "SETTINGS");
  EXPECT_EQ(TextAt(std::string(kPause) + "/Frame/ButShareVideo/TextButUpVideo"), "SHARE VIDEO");

  const int64_t steps = engine::Time::State().fixedStepCount;
  const float score = Modules::scorePlayer;
  Frames(120);
  EXPECT_EQ(engine::Time::State().fixedStepCount, steps) << "no physics step while paused";
  EXPECT_EQ(Modules::scorePlayer, score);
  EXPECT_EQ(probe->fired, 0);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);

  TapOn(std::string(kPause) + "/Frame/ButtonClose");
  EXPECT_TRUE(Shown(kCount));
  EXPECT_EQ(CountShown(), "3");
  EXPECT_EQ(TextAt(std::string(kCount) + "/TextStartIn"), "Resume in");
  TapOn(std::string(kPause) + "/Frame/ButtonClose");  // a second press while it closes starts nothing more
  std::vector<std::string> seen = {"3"};
  // Ends as soon as time runs again; the limit of 240 frames, about four seconds, keeps a stuck
  // countdown from hanging the test.
  for (int i = 0; i < 60 * 4 && engine::Time::timeScale() == 0.0f; ++i) {
    Frame();
    if (Shown(kCount) && CountShown() != seen.back()) seen.push_back(CountShown());
    // Also checked after the frame that sets the time scale back to 1, so that frame must not make
    // a physics step either.
    EXPECT_EQ(engine::Time::State().fixedStepCount, steps);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(Shown(kCount));
  EXPECT_FALSE(Shown(kPause));
  Frames(40);
  EXPECT_GT(engine::Time::State().fixedStepCount, steps);
  EXPECT_EQ(probe->fired, 1) << "the delayed call went on where it stood";
}

TEST_F(PauseTest, HomeAbandonsTheRunKeepingItsCoinsAndABetterScoreAndCountsTowardsAnAdvert) {
  StartToHome();
  const int coins = Modules::totalCoin;
  // Both expected bests are worked out before any run changes totalScore. If the best was 0, the
  // first run raises it to 500 and the second, scoring 1, must leave it at 500.
  const struct {
    float score;
    float bestAfter;
  } cases[] = {{Modules::totalScore + 500.0f, Modules::totalScore + 500.0f}, {1.0f, Modules::totalScore + 500.0f}};
  int banked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    StartRun();
    Modules::coinPlayer = 37;
    Modules::scorePlayer = c.score;
    const int adverts = Modules::runTimeShowInterstitial;
    Pause();
    TapOn(std::string(kPause) + "/Frame/ButtonHome");
    banked += 37;
    EXPECT_FALSE(Shown(kPause));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(Modules::statusGame, StatusGame::menu);
    EXPECT_TRUE(Shown("MainGame/UI/UIMenu"));
    EXPECT_EQ(Modules::totalCoin, coins + banked);
    EXPECT_EQ(Modules::totalScore, c.bestAfter);
    EXPECT_NE(Modules::runTimeShowInterstitial, adverts);
    Frames(5);
  }
  // Saved as they changed.
  Modules::totalCoin = 0;
  Modules::totalScore = 0.0f;
  // The coins and the score were zeroed in memory just before, so the values checked next must
  // come from the store.
  Modules::LoadDataSave();
  EXPECT_EQ(Modules::totalCoin, coins + banked);
  EXPECT_EQ(Modules::totalScore, cases[0].bestAfter);
}

TEST_F(PauseTest, ShareVideoLooksDisabledUntilAVideoCanBeShared) {
  StartToHome();
  StartRun();
  Pause();
  auto* share = world.Find(std::string(kPause) + "/Frame/ButShareVideo");
  EXPECT_FALSE(share->GetComponent<ButtonStatus>()->IsEnabledLook());
  EXPECT_FALSE(share->GetComponent<engine::Button>()->interactable);
  TapOn(std::string(kPause) + "/Frame/ButtonClose");
  // The run has to be going again before Pause can open the dialog a second time.
  for (int i = 0; i < 60 * 4 && engine::Time::timeScale() == 0.0f; ++i) Frame();
  // Changed while the dialog is closed, so the next opening has to pick up the new answer.
  GameHooks::videoAvailable = [] { return true; };
  Pause();
  EXPECT_TRUE(share->GetComponent<ButtonStatus>()->IsEnabledLook());
  EXPECT_TRUE(share->GetComponent<engine::Button>()->interactable);
}

TEST_F(PauseTest, TheBackKeyResumesAndClosesSettingsOpenedFromThePauseFirst) {
  StartToHome();
  StartRun();
  Key(engine::Key::Escape);
  ASSERT_TRUE(Shown(kPause));
  Frames(15);
  TapOn(std::string(kPause) + "/Frame/ButtonSetting");
  EXPECT_TRUE(Shown("Dialogs/MesSetting"));
  Frames(15);
  Key(engine::Key::Escape);
  Frames(15);
  EXPECT_FALSE(Shown("Dialogs/MesSetting"));
  EXPECT_TRUE(Shown(kPause));
  // A countdown here would mean that the key press that closed the settings had also reached the
  // pause dialog beneath.
  EXPECT_FALSE(Shown(kCount));
  Key(engine::Key::Escape);
  EXPECT_TRUE(Shown(kCount));
  for (int i = 0; i < 60 * 4 && engine::Time::timeScale() == 0.0f; ++i) Frame();
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

class RateTest : public MainGameTest {
 protected:
  RecordingBrowser browser;
};

TEST_F(RateTest, OfferedFromTheThirdLaunchUntilRatedAndATapBesideItDeclines) {
  // Must be set before StartToHome, which counts this launch: 2 stored plus this one makes 3.
  data->Store().SetInt("SaveTotalUseGame", 2);  // this start is the third
  StartToHome();
  Frames(70);
  ASSERT_TRUE(Shown(kRate));
  EXPECT_EQ(TextAt(std::string(kRate) + "/Frame/TextTitle"), "REVIEW");
  EXPECT_EQ(TextAt(std::string(kRate) + "/Frame/ButtonRate/TextButton"), "RATE");
  EXPECT_EQ(world.Find(std::string(kRate) + "/Frame/TextNote")->GetComponent<engine::Text>()->PlainText(),
            "Rate and review.");

  // A tap on the dialog's own panel does nothing; one beside it declines.
  TapOn(std::string(kRate) + "/Frame/Stars");
  Frames(15);
  EXPECT_TRUE(Shown(kRate));
  Tap({10.0f, 10.0f});
  Frames(15);
  EXPECT_FALSE(Shown(kRate));
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
  EXPECT_EQ(Modules::clickRate, 0);
  EXPECT_TRUE(browser.opened.empty());
  StartRun();  // the next tap plays: nothing is left in the way

  // Home again: offered again; close declines too.
  Page()->ResetGame();
  Frames(70);
  ASSERT_TRUE(Shown(kRate));
  TapOn(std::string(kRate) + "/Frame/ButtonClose");
  Frames(15);
  EXPECT_FALSE(Shown(kRate));
  EXPECT_EQ(Modules::clickRate, 0);

  Page()->ResetGame();
  Frames(70);
  ASSERT_TRUE(Shown(kRate));
  TapOn(std::string(kRate) + "/Frame/ButtonRate");
  // Exactly one address is expected, which also shows that declining twice opened nothing.
  EXPECT_EQ(browser.opened, std::vector<std::string>{Modules::linkChange + "?index=0"});
  Frames(15);
  EXPECT_FALSE(Shown(kRate));
  EXPECT_EQ(Modules::clickRate, 1);
  Modules::clickRate = 0;
  Modules::LoadDataSave();
  EXPECT_EQ(Modules::clickRate, 1) << "saved";
  Page()->ResetGame();
  // Waits well beyond the 70 frames that were enough for the earlier offers, so a late dialog
  // would still be caught.
  Frames(130);
  EXPECT_FALSE(Shown(kRate)) << "rated: never offered again";
}

}  // namespace
