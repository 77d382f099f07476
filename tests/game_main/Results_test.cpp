// After a run, in the whole game: the results page with its counters, boards
// and double coins for a rewarded video, the mystery boxes opened one by
// one, the free keys and hoverboard dialogs with their timer bars, and the
// interstitial between runs, all through the game's own house ads and
// driven by taps as a player makes them.
#include "MainFixture.h"

#include "engine/core/Clock.h"
#include "game/base/GameSettings.h"
#include "game/screens/PageAchievement.h"
#include "game/screens/PageOpenMysteryBox.h"
#include "game/services/ADSController.h"
#include "game/services/HouseAdView.h"
#include "platform/HouseAds.h"

namespace {
// Both the rewarded videos and the interstitials open on this one panel, so a check on it says
// that an advertisement is up, not which kind.
constexpr const char* kAd = "HouseAdScreen/Panel";
constexpr const char* kAdClose = "HouseAdScreen/Panel/ButtonClose";
constexpr const char* kResults = "PageAchievement";
constexpr const char* kDouble = "PageAchievement/Score/DoubleCoin";

// Adds to the main fixture the steps these tests share: reaching home, ending a run with chosen
// figures, closing an advertisement and returning home. GameOver expects to start from the home
// screen, which is why LeaveResults ends by asserting the menu state.
class ResultsTest : public MainGameTest {
 protected:
  // The fixed clock and the replaced settings are static state that outlives a test. They are
  // released here rather than at the end of a test body because TearDown also runs after a failed
  // ASSERT has cut the body short.
  void TearDown() override {
    engine::Clock::Release();
    GameSettings::Reset();
    MainGameTest::TearDown();
  }
  // A returning player at home.
  void Home() {
    StartToHome();
    Modules::gameGuide = "NO";
    Modules::bonusFirst = 1;
  }
  // A run that ends with these coins, score and boxes picked up.
  void GameOver(int coins, float score, int boxes = 0) {
    StartRun();
    Frames(5);
    // Written over whatever the five frames of running collected, with no frame before
    // HandleGameOver, so the run ends with exactly the figures passed in.
    Modules::coinPlayer = coins;
    Modules::scorePlayer = score;
    Modules::totalMysteryBox = boxes;
    Modules::statusGame = StatusGame::over;
    Modules::HandleGameOver();
    Frames(2);
  }
  // False for a missing object, one without a Button, a button that is not interactable and one
  // hidden by itself or by a parent. A mistyped path therefore also reads as unusable, so negative
  // checks mean something only beside a positive one on the same path.
  bool Usable(const std::string& path) const {
    const engine::GameObject* o = world.Find(path);
    const auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
    return b && b->interactable && o->activeInHierarchy();
  }
  // A failed ASSERT in here returns from this helper only; the calling test carries on. The frames
  // after the tap come before the callers look at what the closed advertisement paid.
  void CloseAd() {
    ASSERT_TRUE(Shown(kAd));
    TapOn(kAdClose);
    Frames(2);
  }
  // An interstitial may lie over the results, so it is closed before the home button beneath is
  // tapped. Tests that don't care whether one appeared can call this either way.
  void LeaveResults() {
    if (Shown(kAd)) CloseAd();
    TapOn("PageAchievement/Buttons/ButtonGoHome");
    Frames(2);
    ASSERT_EQ(Modules::statusGame, StatusGame::menu);
  }
  // Requires the house network to be the current one: the result of the cast is dereferenced
  // without a null check.
  platform::HouseAds& Ads() { return *dynamic_cast<platform::HouseAds*>(platform::AdNetwork::Current()); }
};
}  // namespace

TEST_F(ResultsTest, DoubleCoinsPaysTheRunsCoinsOnceForAVideoWatchedToTheEnd) {
  Home();
  // Set before the run so the sum is known: 1000 plus the run's 120 coins gives the 1120 expected
  // below.
  Modules::totalCoin = 1000;
  GameOver(120, 10.4f);
  ASSERT_TRUE(Shown(kResults));
  EXPECT_EQ(Modules::totalCoin, 1120);
  Frames(60);
  EXPECT_EQ(TextAt("PageAchievement/Score/TextHighScore"), "10");
  EXPECT_EQ(TextAt("PageAchievement/Score/TextHighCoin"), "120");
  EXPECT_EQ(TextAt("PageAchievement/Balances/TextCoin"), "1120");
  EXPECT_EQ(TextAt("PageAchievement/Score/DoubleCoin/TextDoubleCoin"), "DOUBLE COINS");
  ASSERT_TRUE(Usable(kDouble));
  // The button blinks white and green while it can be used.
  const auto* picture = world.Find(kDouble)->GetComponent<engine::Image>();
  // Held by value, so the later comparison is between the colour now and the colour 31 frames on,
  // not between the picture and itself.
  const engine::Color first = picture->color;
  Frames(31);
  EXPECT_NE(picture->color, first);

  // A video closed before its end pays nothing; the button stays.
  TapOn(kDouble);
  Frames(2);
  ASSERT_TRUE(Shown(kAd)) << "the video shows once loaded";
  EXPECT_EQ(TextAt("HouseAdScreen/Panel/TextCountdown"), "Reward in 5");
  // About one second of a five-second video, so this close comes well before the reward is earned.
  Frames(60);
  CloseAd();
  EXPECT_EQ(Modules::totalCoin, 1120);
  EXPECT_TRUE(Usable(kDouble));

  // Watched to the end: paid once.
  TapOn(kDouble);
  Frames(2);
  ASSERT_TRUE(Shown(kAd));
  // Five seconds at 60 frames each, with five frames to spare so the countdown has surely ended.
  Frames(60 * 5 + 5);
  EXPECT_EQ(TextAt("HouseAdScreen/Panel/TextCountdown"), "Reward earned!");
  EXPECT_EQ(Modules::totalCoin, 1120) << "paid when the viewer closes it";
  CloseAd();
  // The video pays the run's coins again, not the balance: 1120 + 120 = 1240. The run's own
  // counter goes from 120 to 240 below.
  EXPECT_EQ(Modules::totalCoin, 1240);
  EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "1240");
  Frames(60);
  EXPECT_EQ(TextAt("PageAchievement/Score/TextHighCoin"), "240");
  EXPECT_EQ(TextAt("PageAchievement/Balances/TextCoin"), "1240");
  EXPECT_FALSE(Usable(kDouble));
  // The button can no longer be used, so the reward step is called directly to show that the page
  // itself refuses to pay twice.
  PageAchievement::OfScene()->CallReward(true);
  EXPECT_EQ(Modules::totalCoin, 1240) << "a second finished video pays nothing";

  // From the home screen the page shows the best and the balance, no offer.
  LeaveResults();
  TapOn("MainGame/UI/UIMenu/ButtonRanking");
  Frames(60);
  EXPECT_TRUE(Shown(kResults));
  // The run scored only 10.4, so 100 can only be the best score. Likewise the coin counter now
  // holds the whole balance of 1240 and not the run's 240.
  EXPECT_EQ(TextAt("PageAchievement/Score/TextHighScore"), "100");
  EXPECT_EQ(TextAt("PageAchievement/Score/TextHighCoin"), "1240");
  EXPECT_FALSE(Usable(kDouble));
  Key(engine::Key::Back);
  Frames(2);
  EXPECT_FALSE(Shown(kResults));
  EXPECT_TRUE(Shown("MainGame"));
}

TEST_F(ResultsTest, BoardsShowTheirLoadingPanelsAndTheFriendsTabAsksForALogin) {
  Home();
  GameOver(5, 1.0f);
  Frames(30);
  const std::string b = "PageAchievement/Boards/";
  EXPECT_TRUE(Shown(b + "ParentListFriend/PanelFBLogin"));
  EXPECT_FALSE(Shown(b + "ParentListFriend/PanelLoadingA"));
  EXPECT_EQ(TextAt(b + "ParentListFriend/PanelFBLogin/TextNoteBonus"), "GET 10000 COINS IMMEDIATELY");
  // Without a social network the login button says so for a second.
  TapOn(b + "ParentListFriend/PanelFBLogin/ButtonLogin");
  EXPECT_EQ(TextAt(b + "ParentListFriend/PanelFBLogin/TextNoteBonus"), "Log in is not available right now");
  // The notice lasts about 60 frames; the five extra put the check past its end.
  Frames(65);
  EXPECT_EQ(TextAt(b + "ParentListFriend/PanelFBLogin/TextNoteBonus"), "GET 10000 COINS IMMEDIATELY");
  // The letters of the loading panels don't follow the order of the tabs (C, B, D), so each row
  // has to be matched to the scene by hand.
  const struct {
    const char* tab;
    const char* list;
    const char* loading;
  } tabs[] = {{"TabCountry", "ParentListCountry", "PanelLoadingC/TextLoadingC"},
              {"TabWorld", "ParentListWorld", "PanelLoadingB/TextLoadingB"},
              {"TabMultiplayer", "ParentListMultiplayer", "PanelLoadingD/TextLoadingD"}};
  for (const auto& t : tabs) {
    SCOPED_TRACE(t.tab);
    TapOn(std::string("PageAchievement/Tabs/") + t.tab);
    EXPECT_TRUE(Shown(b + t.list));
    EXPECT_FALSE(Shown(b + "ParentListFriend"));
    // A starts-with test: rfind from position 0 can match only at the very beginning, and whatever
    // follows the word is left open.
    EXPECT_EQ(TextAt(b + t.list + "/" + t.loading).rfind("Loading", 0), 0u);
  }
  TapOn("PageAchievement/Tabs/TabFriend");
  EXPECT_TRUE(Shown(b + "ParentListFriend"));
  EXPECT_FALSE(Shown(b + "ParentListMultiplayer"));
  EXPECT_FALSE(Shown(b + "ParentListCountry"));
  LeaveResults();
}

TEST_F(ResultsTest, ThreeBoxesTakeThreeTapsToOpenAndThreeToGoOnThenTheResults) {
  Home();
  GameOver(0, 1.0f, 3);
  ASSERT_TRUE(Shown("PageOpenBox"));
  EXPECT_FALSE(Shown(kResults));
  // The test doesn't fix which prize a box gives, so it adds up the five stocks a prize may raise.
  // The sum is taken after the game over, so nothing gained in the run itself counts as a prize.
  const int worth = Modules::totalCoin + Modules::totalKey + Modules::totalSkis + Modules::totalHeadStart +
                    Modules::totalScoreBooster;
  int taps = 0;
  // The counter shows the boxes still unopened, this one included: 3, 2, 1. Opening takes one off
  // at once, hence box - 1 after the first counted tap.
  for (int box = 3; box >= 1; --box) {
    SCOPED_TRACE(box);
    EXPECT_EQ(TextAt("PageOpenBox/TextStatus"), "Tap to open!");
    EXPECT_EQ(TextAt("PageOpenBox/Balances/TextBox"), std::to_string(box));
    EXPECT_FALSE(Shown("PageOpenBox/TextTitleItem"));
    Tap(Centre());
    ++taps;
    Tap(Centre());  // taps while it opens are not counted
    Frames(40);
    EXPECT_EQ(TextAt("PageOpenBox/TextStatus"), "Tap to continue");
    EXPECT_EQ(Modules::totalMysteryBox, box - 1);
    EXPECT_TRUE(Shown("PageOpenBox/TextTitleItem"));
    EXPECT_FALSE(TextAt("PageOpenBox/TextNoteItem").empty());
    EXPECT_TRUE(Shown("PageOpenBox/ContainItemBonus"));
    Frames(30);
    Tap(Centre());
    ++taps;
    Frames(2);
  }
  // Two counted taps a box, 3 x 2 = 6. That these are exactly enough shows in the next two checks:
  // the box page is gone and the results are up.
  EXPECT_EQ(taps, 6);
  EXPECT_FALSE(Shown("PageOpenBox"));
  EXPECT_TRUE(Shown(kResults));
  EXPECT_GT(Modules::totalCoin + Modules::totalKey + Modules::totalSkis + Modules::totalHeadStart +
                Modules::totalScoreBooster,
            worth)
      << "every box paid something";
  LeaveResults();

  // A box bought in the shop goes back to the shop.
  engine::GameObject* shop = world.Find("PageShopItem");
  // The shop is put in front by hand, without going through the menu. Passing it to Open is what
  // gives the box page somewhere to return to; Open hides it straight away, before a frame has
  // run.
  UiControl::SetActive(world.Find("MainGame"), false);
  UiControl::SetActive(shop, true);
  Modules::totalMysteryBox = 1;
  ASSERT_TRUE(PageOpenMysteryBox::Open("ShopItems", shop));
  EXPECT_FALSE(Shown("PageShopItem"));
  Frames(2);
  Tap(Centre());
  Frames(70);
  Tap(Centre());
  Frames(2);
  EXPECT_TRUE(Shown("PageShopItem"));
  EXPECT_FALSE(Shown("PageOpenBox"));
  EXPECT_FALSE(Shown(kResults));
}

TEST_F(ResultsTest, TheKeyDialogFillsItsBarOverFifteenSecondsAndAVideoPaysAKey) {
  Home();
  const int64_t t0 = 1'800'000'000;
  engine::Clock::SetFixedEpoch(t0);
  // The stamp takes the pinned clock's time, t0. Moving the clock on by 10 afterwards leaves 10 of
  // 15 seconds elapsed, the 2/3 expected of the bar.
  Modules::SaveNewDateTime("GetKey");
  Modules::totalKey = 2;
  engine::Clock::SetFixedEpoch(t0 + 10);
  const std::string box = "Dialogs/GetKeysBox";
  TapOn("MainGame/UI/UIMenu/ButtonKeyMenu");
  ASSERT_TRUE(Shown(box));
  EXPECT_EQ(TextAt(box + "/Frame/TextTitle"), "GET KEYS");
  EXPECT_NE(TextAt(box + "/Frame/TextInfo").find("KEYS"), std::string::npos);
  const auto* bar = world.Find(box + "/Frame/Bar/Fill")->GetComponent<engine::Image>();
  EXPECT_NEAR(bar->fillAmount, 2.0f / 3.0f, 1e-4f);
  EXPECT_EQ(TextAt(box + "/Frame/ButtonViewAds/TextStatus"), "Please wait!");
  TapOn(box + "/Frame/ButtonViewAds");
  Frames(3);
  EXPECT_FALSE(Shown(kAd)) << "the video is refused before the bar is full";
  // A refused tap must leave the stamp alone, or each early tap would start the wait over.
  EXPECT_EQ(Modules::LoadStampSeconds("GetKey"), t0);

  engine::Clock::SetFixedEpoch(t0 + 15);
  // The dialog stays open while the clock jumps, so it needs frames to notice; just over a
  // second's worth is given.
  Frames(61);
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
  EXPECT_EQ(TextAt(box + "/Frame/ButtonViewAds/TextStatus"), "WATCH VIDEO");
  TapOn(box + "/Frame/ButtonViewAds");
  // Checked before any further frames, while the video is not yet up: the stamp moves when the
  // request is made, not when the key is paid. That is why the button says to wait again once the
  // video is closed.
  EXPECT_EQ(Modules::LoadStampSeconds("GetKey"), t0 + 15) << "the wait starts again at once";
  Frames(2);
  ASSERT_TRUE(Shown(kAd));
  Frames(60 * 5 + 5);
  CloseAd();
  EXPECT_EQ(Modules::totalKey, 3);
  EXPECT_EQ(SaveLoadData::LoadData("SaveKey", true), "3");
  EXPECT_EQ(TextAt("MainGame/UI/UIMenu/ButtonKeyMenu/TextTotalKeys"), "3");
  EXPECT_EQ(TextAt(box + "/Frame/ButtonViewAds/TextStatus"), "Please wait!");

  // A clock set back before the stamp starts the wait again and keeps the keys.
  engine::Clock::SetFixedEpoch(t0 - 3600);
  Frames(61);
  EXPECT_EQ(Modules::totalKey, 3);
  EXPECT_EQ(SaveLoadData::LoadData("SaveKey", true), "3");
  EXPECT_EQ(Modules::LoadStampSeconds("GetKey"), t0 - 3600);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
  TapOn(box + "/Frame/ButtonClose");
  Frames(20);
  EXPECT_FALSE(Shown(box));

  // The hoverboard dialog is the same with its own stamp and texts.
  Modules::SaveNewDateTime("GetSkis");
  engine::Clock::SetFixedEpoch(t0);
  TapOn("MainGame/UI/UIMenu/ButtonSkisMenu");
  EXPECT_EQ(TextAt("Dialogs/GetSkisBox/Frame/TextTitle"), "GET HOVERBOARD");
  EXPECT_FLOAT_EQ(world.Find("Dialogs/GetSkisBox/Frame/Bar/Fill")->GetComponent<engine::Image>()->fillAmount, 1.0f);
}

TEST_F(ResultsTest, InterstitialsShowAtTheirFrequency) {
  // Each case gives the frequency and what successive game overs should show. With 2, the first
  // and third runs pass without an advertisement and the second and fourth bring one; with 1,
  // every run does.
  const struct {
    int every;
    std::vector<bool> shown;
  } cases[] = {{2, {false, true, false, true}}, {1, {true, true, true}}};
  Home();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.every);
    Modules::timeShowInterstitial = c.every;
    // The count of runs is carried from one game over to the next, so it restarts here to keep one
    // case from shifting the next.
    Modules::runTimeShowInterstitial = 0;
    for (bool want : c.shown) {
      GameOver(1, 1.0f);
      EXPECT_EQ(Shown(kAd), want);
      EXPECT_TRUE(Shown(kResults)) << "the results lie under the advertisement";
      LeaveResults();
    }
  }
}

TEST_F(ResultsTest, AFailedLoadPaysNothingAndTheNextRequestLoadsAgain) {
  Home();
  Modules::totalCoin = 0;
  // A copy, because the catalogue is emptied on the next line and has to be put back for the
  // retry.
  const platform::HouseAdCatalogue shipped = Ads().Catalogue();
  Ads().SetCatalogue({});  // no fill for anyone
  GameOver(50, 1.0f);
  Modules::runTimeShowInterstitial = 0;
  TapOn(kDouble);
  Frames(3);
  EXPECT_FALSE(Shown(kAd));
  EXPECT_EQ(ADSController::Instance()->rewardState, AdsState::Error);
  EXPECT_EQ(Modules::totalCoin, 50);
  // A failed load must not use up the offer: only a finished video does, so the same button leads
  // to the second request.
  EXPECT_TRUE(Usable(kDouble)) << "the player may try again";

  Ads().SetCatalogue(shipped);
  TapOn(kDouble);
  Frames(2);
  ASSERT_TRUE(Shown(kAd)) << "the retry loads and shows";
  Frames(60 * 5 + 5);
  CloseAd();
  // The 50 coins of the run plus the same 50 from the video; the failed attempt added nothing.
  EXPECT_EQ(Modules::totalCoin, 100);
}

TEST_F(ResultsTest, TheAdUnitsComeFromTheSettingsFile) {
  // The settings must be in place before the scene starts, since the controller takes its unit
  // names then. Resetting them right after Home shows that it keeps what it read. The text names
  // only the interstitial, so the rewarded unit stays at its default.
  GameSettings::Use(platform::Config::Parse("[ads]\ninterstitial = \"partner-interstitial\"\n", "zembrick.toml"));
  Home();
  GameSettings::Reset();
  ADSController* ads = ADSController::Instance();
  ASSERT_NE(ads, nullptr);
  EXPECT_EQ(ads->interstitialAndroid, "partner-interstitial");
  EXPECT_EQ(ads->rewardAndroid, "house-rewarded");
  Frames(2);
  EXPECT_EQ(ads->interstitialState, AdsState::Error) << "the house ads fill only their own units";
}

TEST_F(ResultsTest, TwoRequestsWhileAVideoLoadsMakeOneLoadAndTheLastRequesterHearsTheResult) {
  Home();
  GameOver(30, 1.0f);
  // Cleared after the game over, which has already paid the run's 30 coins, so the 30 at the end
  // can come only from the video.
  Modules::totalCoin = 0;
  int heard = 0;
  ADSController* ads = ADSController::Instance();
  // Both requests are made without a frame between them, so the second arrives while the first
  // load is still under way. The 100 would give away a call to this first callback.
  ads->RequestRewardBasedVideo(true, [&](bool) { heard += 100; });
  EXPECT_EQ(ads->rewardState, AdsState::Loading);
  PageAchievement::OfScene()->DoubleCoins();  // replaces the result step; no second load
  EXPECT_EQ(ads->rewardState, AdsState::Loading);
  Frames(2);
  ASSERT_TRUE(Shown(kAd));
  // Which creative was picked doesn't matter, so the impressions of all are summed; one in total
  // means a single video was shown for the two requests.
  int impressions = 0;
  for (const auto& c : Ads().Catalogue().creatives) impressions += Ads().Impressions(c.id);
  EXPECT_EQ(impressions, 1);
  Frames(60 * 5 + 5);
  CloseAd();
  EXPECT_EQ(heard, 0) << "the first requester was replaced";
  EXPECT_EQ(Modules::totalCoin, 30);
}

// The city is drawn only while the main page shows; every page of a run's
// end, and the shop reached from home, covers the screen with its own
// backdrop instead of showing an empty world.
TEST_F(ResultsTest, TheCityShowsOnlyWithTheMainPageAndThePagesBringTheirOwnBackdrops) {
  Home();
  engine::GameObject* city = Modules::poolTerrains.Get();
  ASSERT_NE(city, nullptr);
  EXPECT_TRUE(city->activeInHierarchy());
  // The image must be on the named object itself, be visible and have full alpha. A missing object
  // counts as not opaque, so a renamed backdrop fails the check.
  auto opaque = [&](const std::string& path) {
    const engine::GameObject* o = world.Find(path);
    const auto* image = o ? o->GetComponent<engine::Image>() : nullptr;
    return image && o->activeInHierarchy() && image->color.w >= 1.0f;
  };

  // A new best: the page's hero runs in on the page's own stage.
  Modules::totalScore = 10.0f;
  GameOver(3, 500.0f, 1);
  ASSERT_TRUE(Shown("PageHighScore"));
  EXPECT_FALSE(city->activeInHierarchy());
  EXPECT_TRUE(Shown("PageHighScore/Stage/Backdrop"));
  EXPECT_TRUE(Shown("PageHighScore/Stage/Floor"));
  TapOn("PageHighScore");
  Frames(2);
  ASSERT_TRUE(Shown("PageOpenBox"));
  EXPECT_FALSE(city->activeInHierarchy());
  EXPECT_TRUE(opaque("PageOpenBox/Back"));
  Tap(Centre());
  Frames(70);
  Tap(Centre());
  Frames(2);
  ASSERT_TRUE(Shown(kResults));
  EXPECT_FALSE(city->activeInHierarchy());
  EXPECT_TRUE(opaque("PageAchievement/Back"));
  LeaveResults();
  EXPECT_TRUE(city->activeInHierarchy()) << "home shows the street again";

  TapOn("MainGame/UI/UIMenu/ButtonShop");
  ASSERT_TRUE(Shown("PageShopItem"));
  EXPECT_FALSE(city->activeInHierarchy());
  EXPECT_TRUE(opaque("PageShopItem/Back"));
  TapOn("PageShopItem/BottomBar/ButtonHome");
  EXPECT_TRUE(city->activeInHierarchy());
  // A run from home streams the street as before.
  StartRun();
  Frames(30);
  EXPECT_TRUE(city->activeInHierarchy());
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
}
