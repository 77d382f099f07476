// The small self-acting interface components: the growing label backing, the
// vertex gradient (a flat mesh included), the random idle flourish on the
// home page, the self-hiding loading mark, the one-shot panel, the terrain
// shown only with its page, and the race result's colours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/anim/Animated.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/presentation/AutoDisableMe.h"
#include "game/presentation/AutoScaleUILabel.h"
#include "game/presentation/CallAniRandom.h"
#include "game/presentation/CheckActiveMain.h"
#include "game/presentation/ColorBGWinLose.h"
#include "game/presentation/Gradient.h"
#include "game/presentation/RunEffectPanel.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::UiVertex;
using engine::Vec2;

// Notes the frame time each time the flourish's state ends.
class FlourishProbe : public engine::Component {
  // Registering the routine by name lets the animator state's "onEnd": "Played" in the JSON below
  // reach this method.
  ZEM_COMPONENT(FlourishProbe)
  static void Declare(engine::TypeBuilder<FlourishProbe>& t) { t.Routine("Played", &FlourishProbe::Played); }
  void Played() { times.push_back(engine::Time::time()); }
  std::vector<float> times;
};

class InterfaceBehaviourTest : public ::testing::Test {
 protected:
  // Modules, GameHooks, the type registry and the random generator are static and outlive a test,
  // so they are set up anew here. The types must be registered before Load, which finds components
  // by their type names, and the fixed seed makes the random pauses repeat from run to run.
  void SetUp() override {
    Modules::ResetToDefaults();
    GameHooks::Reset();
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    engine::TypeRegistry::Register<FlourishProbe>();
    engine::Random::Seed(7);
  }
  void TearDown() override { GameHooks::Reset(); }
  // Gives back the first root object only; at(0) throws when the text holds no objects, so a bad
  // scene fails at once.
  GameObject* Load(const std::string& json) {
    return content::DataLoader(world).LoadText(json, "test.json").objects.at(0);
  }
  // Rounds to the nearest whole number of 1/60 s frames: 1.1 s gives 66 steps, and 0.04 s (2.4
  // frames) gives 2.
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) world.Step(1.0f / 60.0f);
  }
  engine::World world;
  // Declared after the world because it is built on it: members are destroyed in reverse order, so
  // the world outlives it.
  engine::AnimationSystem animation{world};
};

TEST_F(InterfaceBehaviourTest, LabelBackingFollowsTheTextLengthInCharacters) {
  GameObject* root =
      Load(R"({"objects": [{"name": "Plate", "components": [{"type": "RectTransform", "sizeDelta": [150, 40]}],
    "children": [{"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [130, 40]},
      {"type": "Text", "text": ""}, {"type": "AutoScaleUILabel", "background": {"ref": "Plate"}}]}]}]})");
  GameObject* label = root->transform().children()[0]->gameObject();
  auto* back = root->GetComponent<engine::RectTransform>();
  auto* text = label->GetComponent<engine::Text>();
  // The widths follow 100 plus 7 per visible character: ten digits give 170, and the six Cyrillic
  // letters give 142, where their 12 UTF-8 bytes would give 184. The tagged text counts as two
  // characters, hence 114.
  struct Case {
    const char* text;
    float width;
  };
  // Characters, not bytes; markup is not counted.
  for (const Case& c :
       {Case{"", 100.0f}, Case{"0123456789", 170.0f}, Case{"Привет", 142.0f}, Case{"<color=red>12</color>", 114.0f}}) {
    text->text = c.text;
    Seconds(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(back->sizeDelta.x, c.width) << c.text;
    // The label stays 20 narrower than its backing, and the height keeps the 40 set in the JSON.
    EXPECT_FLOAT_EQ(label->GetComponent<engine::RectTransform>()->sizeDelta.x, c.width - 20.0f) << c.text;
    EXPECT_FLOAT_EQ(back->sizeDelta.y, 40.0f);
  }
}

TEST_F(InterfaceBehaviourTest, GradientBlendsAlongItsAxisAndAFlatMeshGetsTheMiddle) {
  GameObject* g = world.CreateObject("Plate");
  auto* gradient = g->AddComponent<Gradient>();
  const Color white{1.0f}, black{0.0f, 0.0f, 0.0f, 1.0f};
  // Corners of a 40 by 40 square: vertices 0 and 1 share the low y, 0 and 2 the low x, so the
  // colours show which axis was used.
  auto quad = [] { return std::vector<UiVertex>{{{10, 20}}, {{50, 20}}, {{10, 60}}, {{50, 60}}}; };
  std::vector<UiVertex> v = quad();
  // Run on the defaults: the blend goes along y, with black at y = 20 and white at y = 60.
  gradient->ModifyMesh(v);
  EXPECT_EQ(v[0].color, black);
  EXPECT_EQ(v[1].color, black);
  EXPECT_EQ(v[2].color, white);
  EXPECT_EQ(v[3].color, white);

  gradient->GradientType = GradientAxis::Horizontal;
  // With half an offset the far edge, x = 50, comes out midway between white and black, while the
  // near edge stays at black instead of running past it.
  gradient->Offset = 0.5f;
  v = quad();
  gradient->ModifyMesh(v);
  EXPECT_EQ(v[0].color, black);
  EXPECT_EQ(v[1].color, Color(0.5f, 0.5f, 0.5f, 1.0f)) << "the offset moves the blend towards the end colour";

  // A mesh with one coordinate along the axis: no division by zero.
  gradient->Offset = 0.0f;
  gradient->StartColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
  gradient->EndColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
  // The axis is still horizontal and both points have x = 30, so the span is zero. Halfway from
  // red to blue is (0.5, 0, 0.5).
  std::vector<UiVertex> flat{{{30, 20}}, {{30, 60}}};
  gradient->ModifyMesh(flat);
  for (const UiVertex& p : flat) {
    EXPECT_FALSE(std::isnan(p.color.x));
    EXPECT_EQ(p.color, Color(0.5f, 0.0f, 0.5f, 1.0f));
  }
  std::vector<UiVertex> none;
  gradient->ModifyMesh(none);
  EXPECT_TRUE(none.empty());
}

TEST_F(InterfaceBehaviourTest, FlourishPlaysAtRandomPausesOnlyWhileTheHomePageShows) {
  // TriPlay starts Wave, and the end of its 0.05 s calls the probe on the same object, so a noted
  // time means one flourish played through.
  GameObject* home = Load(R"({"objects": [{"name": "Home", "children": [{"name": "Sign", "components": [
      {"type": "FlourishProbe"},
      {"type": "Animator", "states": [{"name": "Idle", "loop": true, "length": 1},
                                      {"name": "Wave", "length": 0.05, "onEnd": "Played"}],
       "transitions": [{"trigger": "TriPlay", "to": "Wave"}]},
      {"type": "CallAniRandom", "myAnimator": {"ref": "Home/Sign"}}]}]}]})");
  Modules::containMainGame = home;
  auto* probe = home->transform().children()[0]->gameObject()->GetComponent<FlourishProbe>();
  Seconds(60.0f);
  ASSERT_GE(probe->times.size(), 12u);
  for (size_t i = 1; i < probe->times.size(); ++i) {
    // Both times carry the same 0.05 s of Wave, which cancels out and leaves the pause between two
    // starts. The 0.03 s margin, just under two frames, absorbs the rounding to whole frames.
    const float pause = probe->times[i] - probe->times[i - 1];
    EXPECT_GE(pause, 1.0f - 0.03f);
    EXPECT_LE(pause, 5.0f + 0.03f);
  }
  // Another page covers the home page: the chain goes on, nothing plays.
  GameObject* page = world.CreateObject("Page");
  // Home is the sign's own parent, so hiding it would hide the sign too. A separate page turns the
  // condition off while the sign stays active.
  Modules::containMainGame = page;
  page->SetActive(false);
  const size_t before = probe->times.size();
  Seconds(30.0f);
  EXPECT_EQ(probe->times.size(), before);
  // Nothing restarts the component here, so new flourishes prove that its chain kept running
  // through the 30 silent seconds. Ten seconds hold two of the longest pauses.
  page->SetActive(true);
  Seconds(10.0f);
  EXPECT_GT(probe->times.size(), before);
}

TEST_F(InterfaceBehaviourTest, LoadingMarkHidesInTheFirstStepAfterAnyPicture) {
  GameObject* avatar = world.CreateObject("Avatar");
  auto* image = avatar->AddComponent<engine::Image>();
  GameObject* mark = world.CreateObject("Loading");
  mark->AddComponent<AutoDisableMe>()->imageCheck = image;
  Seconds(0.5f);
  EXPECT_TRUE(mark->activeSelf());
  image->sprite = "avatar";  // the placeholder counts
  // Two frames at 1/60 s, enough for the mark to notice the sprite.
  Seconds(0.04f);
  EXPECT_FALSE(mark->activeSelf());
}

TEST_F(InterfaceBehaviourTest, OneShotPanelOpensAndHidesItselfEachTimeAndTerrainFollowsItsPage) {
  GameObject* panel = Load(R"({"objects": [{"name": "Effect", "components": [
      {"type": "Animator", "states": [{"name": "Hidden"}, {"name": "Open"}, {"name": "Close"}],
       "transitions": [{"trigger": "TriOpen", "to": "Open"}, {"trigger": "TriClose", "to": "Close"}]},
      {"type": "RunEffectPanel", "timeRun": 1.1}]}]})");
  auto* animator = panel->GetComponent<engine::Animator>();
  Seconds(0.1f);
  EXPECT_EQ(animator->CurrentStateName(), "Open");
  panel->GetComponent<RunEffectPanel>()->CallClose();
  Seconds(0.1f);
  EXPECT_EQ(animator->CurrentStateName(), "Close");
  // Adds up to 1.2 s since opening, past the 1.1 s of timeRun; the early CallClose does not stop
  // the panel from being hidden.
  Seconds(1.0f);
  EXPECT_FALSE(panel->activeSelf()) << "hidden 1.1 s after it opened";
  // Shown again, it opens again and keeps its full time.
  panel->SetActive(true);
  Seconds(0.1f);
  EXPECT_EQ(animator->CurrentStateName(), "Open");
  // One second after the second opening the panel must still show, so its time is counted afresh;
  // the next 0.2 s carries it past 1.1 s.
  Seconds(0.9f);
  EXPECT_TRUE(panel->activeSelf());
  Seconds(0.2f);
  EXPECT_FALSE(panel->activeSelf());

  GameObject* pool = world.CreateObject("PoolTerrains");
  Modules::poolTerrains = pool;
  GameObject* page = world.CreateObject("Main");
  page->AddComponent<CheckActiveMain>();
  // No world step follows, so the terrain must switch within SetActive itself and not in a later
  // update. The pool is set in Modules beforehand for that reason.
  page->SetActive(false);
  EXPECT_FALSE(pool->activeSelf());
  page->SetActive(true);
  EXPECT_TRUE(pool->activeSelf());
}

TEST_F(InterfaceBehaviourTest, RaceResultTakesTheWinOrLoseColours) {
  GameObject* stage = world.CreateObject("Stage");
  auto* back = stage->AddComponent<engine::Image>();
  auto* glow = world.CreateObject("Glow")->AddComponent<engine::Image>();
  auto* colours = stage->AddComponent<ColorBGWinLose>();
  colours->matBackground = back;
  colours->matGlow = glow;
  colours->SetColor(true);
  // The expected colours are read from the component's own fields, so the test checks which colour
  // goes to which image and holds for any palette.
  EXPECT_EQ(back->color, colours->winBackground);
  EXPECT_EQ(glow->color, colours->winGlow);
  // Called on the same component after a win, so the losing colours must replace the winning ones
  // on both images.
  colours->SetColor(false);
  EXPECT_EQ(back->color, colours->loseBackground);
  EXPECT_EQ(glow->color, colours->loseGlow);
}

}  // namespace
