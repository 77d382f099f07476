// The self-acting interface pieces where the scene places them, and the
// layout on a phone with a notch: the last booster's button shrinks away,
// the score-to-beat plate follows its caption and its loading mark goes once
// the picture is in, a passed rival's effect removes itself, and the home
// screen's controls keep clear of the covered edges.
#include "MainFixture.h"

#include <tuple>

#include "game/hero/HeroController.h"
#include "game/screens/ButtonItemBuy.h"
#include "game/world/TerrainController.h"

namespace {
constexpr const char* kPlay = "MainGame/UI/UIPlay";
}

TEST_F(MainGameTest, TheLastBoostersButtonShrinksAwayWhenUsed) {
  StartToHome();
  Modules::totalHeadStart = 1;
  Modules::gameGuide = "NO";
  StartRun();
  engine::GameObject* holder = world.Find(std::string(kPlay) + "/ContainButtonBuy");
  ASSERT_NE(holder, nullptr);
  engine::GameObject* button = nullptr;
  for (engine::Transform* child : holder->transform().children())
    if (child->gameObject()->GetComponent<ButtonItemBuy>()->codeItem == "headStart") button = child->gameObject();
  ASSERT_NE(button, nullptr);
  Frames(30);  // its opening pop
  EXPECT_NEAR(button->transform().localScale().x, 1.0f, 1e-3f);
  Modules::allowUseHoverbike = true;
  button->GetComponent<ButtonItemBuy>()->ClickButton();
  EXPECT_EQ(Modules::totalHeadStart, 0);
  Frames(6);
  EXPECT_TRUE(button->activeSelf());
  EXPECT_LT(button->transform().localScale().x, 1.0f);  // closing
  Frames(20);
  EXPECT_FALSE(button->activeSelf()) << "an empty booster button stays on screen";
}

TEST_F(MainGameTest, TheScoreToBeatPlateFollowsItsCaptionAndItsLoadingMarkLeavesWithThePicture) {
  StartToHome();
  StartRun();
  engine::GameObject* panel = world.Find(std::string(kPlay) + "/PanelHighScoreNow");
  ASSERT_NE(panel, nullptr);
  panel->SetActive(true);
  auto* avatar = world.Find(std::string(kPlay) + "/PanelHighScoreNow/Avatar")->GetComponent<engine::Image>();
  avatar->sprite.clear();
  engine::GameObject* mark = world.Find(std::string(kPlay) + "/PanelHighScoreNow/AvatarLoading");
  ASSERT_NE(mark, nullptr);
  mark->SetActive(true);
  engine::GameObject* caption = world.Find(std::string(kPlay) + "/PanelHighScoreNow/TextHighScore");
  auto* plate = panel->GetComponent<engine::RectTransform>();
  // A rival far ahead keeps the panel up; its caption is the rival's name.
  Modules::totalScoreNow = 1.0e9f;
  struct Case {
    const char* text;
    float width;
  };
  // Colour tags are not characters; a long name counts whole.
  for (const Case& c :
       {Case{"HIGH SCORE", 72 + 10 * 12}, Case{"ANNA", 72 + 4 * 12},
        Case{"<color=yellow>ANNA</color> KIM", 72 + 8 * 12}, Case{"ANNA-MARIA KOWALSKA", 72 + 19 * 12}, Case{"", 72}}) {
    UiControl::SetText(caption, c.text);
    Frames(2);
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_FLOAT_EQ(plate->sizeDelta.x, c.width) << c.text;
    // The caption keeps its margin to the plate's edge.
    EXPECT_FLOAT_EQ(plate->sizeDelta.x - caption->GetComponent<engine::RectTransform>()->sizeDelta.x, 60.0f);
  }
  // The points still to go stand under the caption, and leave with it once
  // the rival is passed: no stale count is left on the screen.
  const std::string toGo = std::string(kPlay) + "/PanelHighScoreNow/TextScoreToBeat";
  EXPECT_TRUE(Shown(toGo));
  EXPECT_EQ(TextAt(toGo), std::to_string(std::lround(Modules::totalScoreNow - Modules::scorePlayer)));
  Frames(10);
  EXPECT_TRUE(mark->activeSelf()) << "the picture is still on its way";
  avatar->sprite = "avatar";
  Frames(2);
  EXPECT_FALSE(mark->activeSelf());
  Modules::totalScoreNow = Modules::scorePlayer - 1.0f;
  Frames(2);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(Shown(toGo));
}

TEST_F(MainGameTest, APassedRivalsEffectOpensAndRemovesItself) {
  StartToHome();
  StartRun();
  auto* terrain = world.Find("CameraRig/Main Camera")->GetComponent<TerrainController>();
  ASSERT_NE(terrain, nullptr);
  engine::GameObject* holder = world.Find(std::string(kPlay) + "/ContainEffectAvatar");
  ASSERT_NE(holder, nullptr);
  // The effects are kept hidden under the holder and shown again.
  auto shown = [&] {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* child : holder->transform().children())
      if (child->gameObject()->activeSelf()) out.push_back(child->gameObject());
    return out;
  };
  const int kept = holder->transform().childCount();
  for (const char* rival : {"ANNA", "BORIS"}) {
    SCOPED_TRACE(rival);
    terrain->CreateEffectAvatar("avatar", rival);
    ASSERT_EQ(shown().size(), 1u);
    engine::GameObject* effect = shown()[0];
    EXPECT_EQ(holder->transform().children().back()->gameObject(), effect) << "drawn over the others";
    EXPECT_EQ(effect->FindDescendant("TextHighScore")->GetComponent<engine::Text>()->text, rival);
    EXPECT_NEAR(effect->transform().localScale().x, 1.0f, 1e-3f) << "starts as a fresh copy";
    Frames(15);
    EXPECT_GT(effect->transform().localScale().x, 1.1f);  // swelling
    Frames(60);
    EXPECT_TRUE(shown().empty());
  }
  EXPECT_EQ(holder->transform().childCount(), kept) << "the second rival's effect reused a kept one";
}

TEST_F(MainGameTest, TheHomeScreensControlsKeepClearOfANotch) {
  StartToHome();
  struct Case {
    int w, h;
    engine::ScreenInsets notch;
  };
  for (const Case& c : {Case{480, 800, {50, 0, 30, 0}}, Case{720, 1280, {75, 0, 45, 0}},
                        Case{1280, 720, {0, 45, 0, 75}}, Case{1680, 720, {0, 0, 0, 0}}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    engine::Screen::SetSize(c.w, c.h);
    engine::Screen::SetSimulatedInsets(c.notch);
    Frame();
    engine::Canvas* canvas = world.Find("MainGame/UI")->GetComponent<engine::Canvas>();
    canvas->Rebuild();
    int controls = 0;
    for (const engine::UiNode& n : canvas->Nodes()) {
      if (!n.selectable || !n.graphic) continue;
      // The tap-anywhere area spans the screen on purpose.
      if (n.rect.size.x >= c.w * 0.9f && n.rect.size.y >= c.h * 0.9f) continue;
      ++controls;
      EXPECT_GE(n.rect.min.x, c.notch.left - 0.5f) << n.object->name;
      EXPECT_GE(n.rect.min.y, c.notch.bottom - 0.5f) << n.object->name;
      EXPECT_LE(n.rect.max().x, c.w - c.notch.right + 0.5f) << n.object->name;
      EXPECT_LE(n.rect.max().y, c.h - c.notch.top + 0.5f) << n.object->name;
    }
    EXPECT_GE(controls, 8);
  }
  engine::Screen::SetSimulatedInsets({});
  engine::Screen::SetSize(480, 800);
}

// The two flights without a countdown panel show their picture while they
// last: the trampoline's through its jump, the balloon's through its flight.
TEST_F(MainGameTest, TheTrampolineAndTheBalloonShowTheirPicturesWhileTheirFlightsLast) {
  StartToHome();
  Modules::gameGuide = "NO";
  const std::string badges = std::string(kPlay) + "/FlightBadges/";
  EXPECT_FALSE(Shown(badges + "BadgeTrampoline"));
  EXPECT_FALSE(Shown(badges + "BadgeBalloon"));
  StartRun();
  Frames(10);
  engine::GameObject* h = Modules::mainCharacter.Get();
  auto* hero = h->GetComponent<HeroController>();
  hero->RunFunctionItem(TypeItems::trampoline, h->transform().position().x, false);
  Frames(2);
  EXPECT_TRUE(Shown(badges + "BadgeTrampoline"));
  EXPECT_FALSE(Shown(badges + "BadgeBalloon"));
  EXPECT_EQ(world.Find(badges + "BadgeTrampoline/Icon")->GetComponent<engine::Image>()->sprite, "trampoline");
  for (int i = 0; i < 60 * 10 && Modules::useJumper; ++i) Frame();
  ASSERT_FALSE(Modules::useJumper);
  Frames(1);
  EXPECT_FALSE(Shown(badges + "BadgeTrampoline")) << "gone when the jump is over";

  for (int i = 0; i < 60 * 5 && !hero->doneJumpHero; ++i) Frame();
  hero->RunFunctionItem(TypeItems::balloon, h->transform().position().x, false);
  Frames(2);
  ASSERT_EQ(Modules::statusGame, StatusGame::flyScene);
  EXPECT_TRUE(Shown(badges + "BadgeBalloon"));
  EXPECT_FALSE(Shown(badges + "BadgeTrampoline"));
  EXPECT_EQ(world.Find(badges + "BadgeBalloon/Icon")->GetComponent<engine::Image>()->sprite, "balloon");
}

// On a landscape screen the results page puts its score beside the boards;
// on a portrait one they stay stacked, the boards under the score.
TEST_F(MainGameTest, TheResultsPageSpreadsIntoTwoColumnsOnALandscapeScreen) {
  StartToHome();
  Modules::gameGuide = "NO";
  Modules::bonusFirst = 1;
  StartRun();
  Modules::statusGame = StatusGame::over;
  Modules::HandleGameOver();
  Frames(2);
  ASSERT_TRUE(Shown("PageAchievement"));
  engine::GameObject* page = world.Find("PageAchievement");
  auto* canvas = page->GetComponent<engine::Canvas>();
  for (const auto& [w, h, wide] :
       {std::tuple{480, 800, false}, std::tuple{1280, 720, true}, std::tuple{720, 1280, false}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine::Screen::SetSize(w, h);
    Frames(1);
    canvas->Rebuild(w, h);
    const engine::UiRect score = canvas->ScreenRectOf(world.Find("PageAchievement/Score"));
    const engine::UiRect board = canvas->ScreenRectOf(world.Find("PageAchievement/Boards/ParentListFriend"));
    const engine::UiRect tab = canvas->ScreenRectOf(world.Find("PageAchievement/Tabs/TabCountry"));
    ASSERT_GT(score.size.x, 0.0f);
    ASSERT_GT(board.size.x, 0.0f);
    // Everything on the screen, and the tabs above their board.
    for (const engine::UiRect& r : {score, board, tab}) {
      EXPECT_GE(r.min.x, 0.0f);
      EXPECT_LE(r.max().x, static_cast<float>(w));
      EXPECT_GE(r.min.y, 0.0f);
      EXPECT_LE(r.max().y, static_cast<float>(h));
    }
    EXPECT_GE(tab.min.y, board.max().y - 1.0f);
    if (wide) {
      EXPECT_LE(score.max().x, board.min.x) << "score left of the boards";
      EXPECT_GT(board.size.y, score.size.y) << "the board takes the column's height";
    } else {
      EXPECT_GE(score.min.y, tab.max().y) << "score above the tabs";
    }
  }
}

// The shop and the hero page on a landscape screen: the shop lists its goods
// and its upgrades side by side under their headings (no tabs to switch), the
// hero page puts its display beside its controls; turned back to portrait
// both are the single column with tabs again.
TEST_F(MainGameTest, TheShopAndTheHeroPageSpreadOutOnALandscapeScreen) {
  StartToHome();
  engine::Screen::SetSize(1280, 720);
  TapOn("MainGame/UI/UIMenu/ButtonShop");
  Frames(2);
  const std::string col = "PageShopItem/Column/";
  auto* shop = world.Find("PageShopItem")->GetComponent<engine::Canvas>();
  auto rect = [&](engine::Canvas* c, const std::string& path) {
    c->Rebuild(engine::Screen::width(), engine::Screen::height());
    return c->ScreenRectOf(world.Find(path));
  };
  EXPECT_TRUE(Shown(col + "PanelBuyItem/Heading"));
  EXPECT_EQ(TextAt(col + "PanelBuyItem/Heading"), "BUY ITEMS");
  EXPECT_EQ(TextAt(col + "PanelUpgrades/Heading"), "UPGRADES");
  EXPECT_FALSE(Shown(col + "PanelBuyItem/Tabs"));
  EXPECT_FALSE(Shown(col + "PanelUpgrades/Tabs"));
  const engine::UiRect goods = rect(shop, col + "PanelBuyItem/Scroll");
  const engine::UiRect upgrades = rect(shop, col + "PanelUpgrades/Scroll");
  ASSERT_GT(goods.size.x, 0.0f);
  ASSERT_GT(upgrades.size.x, 0.0f);
  EXPECT_LE(goods.max().x, upgrades.min.x) << "the goods left of the upgrades";
  EXPECT_NEAR(goods.min.y, upgrades.min.y, 1.0f);
  EXPECT_GE(goods.min.x, 0.0f);
  EXPECT_LE(upgrades.max().x, 1280.0f);

  engine::Screen::SetSize(480, 800);
  Frames(2);
  EXPECT_TRUE(Shown(col + "PanelBuyItem/Tabs"));
  EXPECT_FALSE(Shown(col + "PanelBuyItem/Heading"));
  TapOn(col + "PanelBuyItem/Tabs/TabUpgrades");
  EXPECT_FALSE(Shown(col + "PanelBuyItem"));
  EXPECT_TRUE(Shown(col + "PanelUpgrades/Tabs"));
  // Turned to landscape again, the goods come back beside the upgrades.
  engine::Screen::SetSize(1280, 720);
  Frames(2);
  EXPECT_TRUE(Shown(col + "PanelBuyItem/Scroll"));
  EXPECT_TRUE(Shown(col + "PanelUpgrades/Scroll"));
  TapOn("PageShopItem/BottomBar/ButtonHome");
  Frames(2);

  TapOn("MainGame/UI/UIMenu/ButtonHero");
  Frames(2);
  auto* heroes = world.Find("PageHeroConstruct")->GetComponent<engine::Canvas>();
  const std::string panel = "PageHeroConstruct/Column/PanelBuyHero/";
  const engine::UiRect display = rect(heroes, "PageHeroConstruct/Display");
  for (const char* part : {"Tabs", "Info", "ButtonCoin", "Row"}) {
    SCOPED_TRACE(part);
    const engine::UiRect r = rect(heroes, panel + part);
    ASSERT_GT(r.size.x, 0.0f);
    EXPECT_GE(r.min.x, display.max().x) << "beside the display, not over it";
    EXPECT_LE(r.max().x, 1280.0f);
  }
  engine::Screen::SetSize(480, 800);
  Frames(2);
  const engine::UiRect tallDisplay = rect(heroes, "PageHeroConstruct/Display");
  EXPECT_GE(rect(heroes, panel + "Tabs").min.y, tallDisplay.max().y - 1.0f) << "tabs above the display";
  EXPECT_LE(rect(heroes, panel + "Row").max().y, tallDisplay.min.y + 1.0f) << "thumbnails under it";
}
