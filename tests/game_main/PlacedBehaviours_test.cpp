// The self-acting interface pieces where the scene places them, and the
// layout on a phone with a notch: the last booster's button shrinks away,
// the score-to-beat plate follows its caption and its loading mark goes once
// the picture is in, a passed rival's effect removes itself, and the home
// screen's controls keep clear of the covered edges.
#include "MainFixture.h"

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
  Frames(10);
  EXPECT_TRUE(mark->activeSelf()) << "the picture is still on its way";
  avatar->sprite = "avatar";
  Frames(2);
  EXPECT_FALSE(mark->activeSelf());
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
