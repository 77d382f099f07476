// The run end's smaller pieces on their own: the resume countdown of the
// data files and the win, lose and bonus-road banners.
#include "ChaseFixture.h"

#include "engine/ui/Graphic.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"
#include "game/screens/MessageTimeCount.h"

namespace {
// Each test here reads real wording, so the shipped text table is loaded on top of what ChaseTest
// prepares. The table is static and outlives a test, so it is cleared before loading as well as
// afterwards.
class RunEndBoxTest : public ChaseTest {
 protected:
  void SetUp() override {
    ChaseTest::SetUp();
    GameTexts::Clear();
    GameTexts::LoadFolder(std::string(ZEM_SOURCE_CONTENT_DIR) + "/texts");
  }
  void TearDown() override {
    // The countdown test sets the static time scale to 0, and an ASSERT that fails there leaves
    // the body before time runs again. Restoring 1 here keeps a later test from starting paused.
    engine::Time::SetTimeScale(1.0f);
    GameTexts::Clear();
    ChaseTest::TearDown();
  }
  // A banner as the in-run panels are laid out: texts under its second child.
  engine::GameObject* Banner(const char* name, int texts) {
    // The order of creation matters: "Back" takes child index 0 only so that the holder lands at
    // index 1, where TextOf looks. The banner starts hidden, so a test can see the call under test
    // switch it on.
    engine::GameObject* b = world.CreateObject(name);
    world.CreateObject("Back", b);
    engine::GameObject* holder = world.CreateObject("Texts", b);
    for (int i = 0; i < texts; ++i)
      world.CreateObject("Text" + std::to_string(i), holder)->AddComponent<engine::Text>();
    b->SetActive(false);
    return b;
  }
  engine::Text* TextOf(engine::GameObject* banner, int i) {
    // Nothing is checked on the way, so i must be below the number of texts given to Banner.
    return banner->transform().GetChild(1)->GetChild(i)->gameObject()->GetComponent<engine::Text>();
  }
};
}  // namespace

TEST_F(RunEndBoxTest, TheResumeCountShowsThreeTwoOneWhilePausedThenTimeRunsAgain) {
  content::DataLoader(world).LoadFiles({std::string(ZEM_SOURCE_CONTENT_DIR) + "/ui/dialog_clips.json",
                                        std::string(ZEM_SOURCE_CONTENT_DIR) + "/ui/templates.json",
                                        std::string(ZEM_SOURCE_CONTENT_DIR) + "/ui/templates_runend.json"});
  // The template comes from the files just loaded, so they have to be read first. The instance
  // carries "(Clone)" in its name, which the paths below rely on.
  engine::GameObject* box = world.Instantiate(world.FindTemplate("CountTimeBox"));
  box->SetActive(true);
  // Time stops before the count starts, as in a paused run. The count must therefore advance on
  // something other than scaled time, or the number would stay at 3.
  engine::Time::SetTimeScale(0.0f);
  box->GetComponent<MessageTimeCount>()->StartCount();
  EXPECT_EQ(UiControl::GetText(world.Find("CountTimeBox(Clone)/TextStartIn")), "Resume in");
  engine::GameObject* number = world.Find("CountTimeBox(Clone)/CountNumber(Clone)/Number");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(UiControl::GetText(number), "3");
  EXPECT_EQ(number->transform().parent()->localPosition(), engine::Vec3(0.0f, -35.0f, 0.0f));
  // The checks now fall about 0.05, 1.05, 2.05 and 3.05 seconds into the count, so rounding in the
  // summed frame times cannot decide which number is showing.
  Seconds(0.05f);  // clear of the count's exact second
  const char* shown[] = {"2", "1"};
  for (const char* s : shown) {
    Seconds(1.0f);
    EXPECT_EQ(UiControl::GetText(number), s);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  }
  Seconds(1.0f);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(box->activeSelf());
  Frame();
  EXPECT_EQ(world.Find("CountTimeBox(Clone)/CountNumber(Clone)"), nullptr);
}

TEST_F(RunEndBoxTest, WinAndLoseBannersPayTheirBonusOnlyWithATitle) {
  engine::GameObject* banner = Banner("WinLose", 3);
  Modules::panelTextEffectWinLose = banner;
  Modules::totalCoin = 100;

  // A title with a bonus of 0 leaves both lower lines hidden and the 100 coins untouched.
  Modules::ShowMessageWinLose(0, "Beat Sam", 0);
  EXPECT_TRUE(banner->activeSelf());
  EXPECT_EQ(TextOf(banner, 0)->text, "YOU WIN");
  EXPECT_EQ(TextOf(banner, 0)->color, engine::Color(0, 1, 0, 1));
  EXPECT_FALSE(TextOf(banner, 1)->gameObject()->activeSelf());
  EXPECT_FALSE(TextOf(banner, 2)->gameObject()->activeSelf());
  EXPECT_EQ(Modules::totalCoin, 100);

  // The lines hidden by the previous call must come back, and the bonus is added at once: 100 +
  // 300 = 400.
  Modules::ShowMessageWinLose(1, "Beat Sam", 300);
  EXPECT_EQ(TextOf(banner, 0)->text, "YOU LOSE");
  EXPECT_EQ(TextOf(banner, 0)->color, engine::Color(1, 0, 0, 1));
  EXPECT_TRUE(TextOf(banner, 1)->gameObject()->activeSelf());
  EXPECT_EQ(TextOf(banner, 1)->text, "Beat Sam");
  EXPECT_EQ(TextOf(banner, 2)->text, "+300 coins");
  EXPECT_EQ(Modules::totalCoin, 400);

  Modules::ShowMessageWinLose(1, "", 300);
  EXPECT_EQ(Modules::totalCoin, 400) << "no title, no bonus";
}

TEST_F(RunEndBoxTest, TheBonusRoadBannerNeverReplacesAWinOrLose) {
  engine::GameObject* banner = Banner("Bonus", 2);
  Modules::panelTextEffectBonus = banner;
  Modules::ShowMessageBonusRoad(2);
  EXPECT_EQ(TextOf(banner, 0)->text, "BONUS");
  EXPECT_EQ(TextOf(banner, 1)->text, "ROAD");
  EXPECT_EQ(TextOf(banner, 0)->color, engine::Color(1.0f, 0.59f, 0.0f, 1.0f));
  // A bonus-road banner gives way to a win.
  Modules::ShowMessageBonusRoad(0);
  EXPECT_EQ(TextOf(banner, 0)->text, "YOU");
  EXPECT_EQ(TextOf(banner, 1)->text, "WIN");
  // While the win shows, a new bonus road leaves it alone.
  Modules::ShowMessageBonusRoad(2);
  EXPECT_EQ(TextOf(banner, 1)->text, "WIN");
  // The stored type is still the win's 0, so the refused call did not record its own 2.
  EXPECT_EQ(Modules::oldTypeMessage, 0);
  // A win blocks the bonus road only while the banner is active. Once it is hidden, the same call
  // goes through although the last stored type was a win.
  banner->SetActive(false);
  Modules::ShowMessageBonusRoad(2);
  EXPECT_EQ(TextOf(banner, 1)->text, "ROAD");
}
