/*
 * Checks the static game state and the helpers around it: number and time conversion, walks over
 * an object tree, the start and continuation of a run, and the reuse of point pop-ups. Modules and
 * GameHooks keep their state in static members, so the fixture puts them back around each of its
 * tests and supplies a new world. The scene tests place objects of that world in the references of
 * Modules, set values by hand, make the call and read the outcome from both sides. Destroyed
 * objects and timed pop-ups change only as the world is stepped, so those tests call Step before
 * looking.
 */
#include "game/base/Modules.h"
#include "game/base/GameHooks.h"
#include "game/base/GameTexts.h"

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

using engine::GameObject;

namespace {

// The world is a member, so it is still alive during TearDown. Modules drops its references to the
// world's objects there, before the world is destroyed with the fixture.
class ModulesTest : public ::testing::Test {
 protected:
  void SetUp() override { Modules::ResetToDefaults(); }
  void TearDown() override {
    Modules::ResetToDefaults();
    // One test binds lambdas that capture its local list by reference. If they stayed bound, a
    // later ResetGame would call them and write to a list that no longer exists.
    GameHooks::resetMissions = nullptr;
    GameHooks::resetChallenge = nullptr;
    GameHooks::reloadRivals = nullptr;
    GameHooks::resetCollectibles = nullptr;
  }
  // An object with a label, as the interface builds them.
  engine::Text* Label(const std::string& name, GameObject* parent = nullptr) {
    return world.CreateObject(name, parent)->AddComponent<engine::Text>();
  }
  engine::World world;
};

}  // namespace

TEST(ModulesUtilities, IntParseFastFoldsEveryCharacterAsADigit) {
  // The result is built as value * 10 + (character - '0') with no check for digits. In "1.5" the
  // point counts as -2, so 1 becomes 10 - 2 = 8 and then 80 + 5 = 85. In "-5" the minus sign
  // counts as -3, which gives -30 + 5 = -25. Callers must pass plain digits to get the number they
  // expect.
  const std::pair<const char*, int> cases[] = {{"", 0}, {"007", 7}, {"1.5", 85}, {"5000", 5000}, {"-5", -25}};
  for (const auto& [text, value] : cases) EXPECT_EQ(Modules::IntParseFast(text), value) << text;
}

TEST(ModulesUtilities, SecondsToTimePerFrameUsesTheFixedStep) {
  engine::World world;
  engine::Time::SetFixedDeltaTime(0.02f);
  EXPECT_EQ(Modules::SecondsToTimePerFrame(3), 150);
  EXPECT_EQ(Modules::SecondsToTimePerFrame(0), 0);
  // The precision matters as the result is rounded up. 3 / 0.03f is exactly 100 in float, but in
  // double it lies slightly above 100 and would round up to 101.
  engine::Time::SetFixedDeltaTime(0.03f);
  EXPECT_EQ(Modules::SecondsToTimePerFrame(3), 100);
  engine::Time::SetFixedDeltaTime(0.07f);
  EXPECT_EQ(Modules::SecondsToTimePerFrame(1), 15);  // 14.28... rounded up
}

TEST_F(ModulesTest, GetChildObjectSearchesDepthFirstBelowTheObject) {
  GameObject* root = world.CreateObject("X");
  GameObject* a = world.CreateObject("A", root);
  GameObject* deep = world.CreateObject("X", world.CreateObject("B", a));
  world.CreateObject("X", root);
  // Names need not be unique. The search goes down through A and B before it tries the root's
  // second child, so the deeper X wins over the nearer one. The root is itself called X and is not
  // returned, because the search starts below it.
  EXPECT_EQ(Modules::GetChildObject(root, "X"), deep);
  EXPECT_EQ(Modules::GetChildObject(a, "A"), nullptr);
  EXPECT_EQ(Modules::GetChildObject(nullptr, "X"), nullptr);
}

TEST_F(ModulesTest, SetAllRendererSkipsNamedChildrenWithEverythingBelow) {
  GameObject* root = world.CreateObject("Hero");
  GameObject* body = world.CreateObject("Body", root);
  GameObject* stop = world.CreateObject("Board", root);
  GameObject* under = world.CreateObject("Wheel", stop);
  // A child without a renderer, which the walk has to pass over without failing.
  GameObject* plain = world.CreateObject("Empty", root);
  auto* r0 = root->AddComponent<engine::MeshRenderer>();
  auto* r1 = body->AddComponent<engine::MeshRenderer>();
  auto* r2 = stop->AddComponent<engine::MeshRenderer>();
  auto* r3 = under->AddComponent<engine::MeshRenderer>();
  (void)plain;
  // Naming "Board" also protects "Wheel" beneath it, although "Wheel" is not in the list: the walk
  // does not enter a skipped child.
  Modules::SetAllRenderer(root, {"Board"}, false);
  EXPECT_FALSE(r0->enabled());
  EXPECT_FALSE(r1->enabled());
  EXPECT_TRUE(r2->enabled());
  EXPECT_TRUE(r3->enabled());
  // With an empty list nothing is skipped, so the walk now reaches the wheel too.
  Modules::SetAllRenderer(root, {}, false);
  EXPECT_FALSE(r3->enabled());
}

TEST_F(ModulesTest, SetLayerWithAndWithoutChildren) {
  GameObject* root = world.CreateObject("R");
  GameObject* child = world.CreateObject("C", root);
  // With false only the object itself moves to the named layer, and the child stays on layer 0
  // until the call with true.
  Modules::SetLayer(root, "Hero", false);
  EXPECT_EQ(root->layer, engine::Layers::NameToLayer("Hero"));
  EXPECT_EQ(child->layer, 0);
  Modules::SetLayer(root, "Hero", true);
  EXPECT_EQ(child->layer, engine::Layers::NameToLayer("Hero"));
}

TEST_F(ModulesTest, ResetGameWithEveryReferenceEmptyPutsTheRunValuesBack) {
  // Each run value is set away from its starting value, so a reset that misses one shows up below.
  // No scene object is assigned, so ResetGame must also cope with empty references.
  Modules::statusGame = StatusGame::over;
  Modules::speedGame = 1.4f;
  Modules::coinPlayer = 88;
  Modules::xPointPlayer = 6;
  Modules::useMagnet = Modules::useBonus = true;
  Modules::allowUseHoverbike = false;
  Modules::timeSaveMe = 3;
  Modules::pitchCoin = 0.8f;
  Modules::startViewOnline = true;
  Modules::totalCoin = 1234;  // not a run value
  Modules::ResetGame();
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
  EXPECT_FLOAT_EQ(Modules::speedGame, 0.78f);
  EXPECT_EQ(Modules::coinPlayer, 0);
  EXPECT_EQ(Modules::xPointPlayer, 1);
  EXPECT_FALSE(Modules::useMagnet || Modules::useBonus);
  EXPECT_TRUE(Modules::allowUseHoverbike);
  EXPECT_EQ(Modules::timeSaveMe, 0);
  EXPECT_FLOAT_EQ(Modules::pitchCoin, 0.95f);
  EXPECT_FALSE(Modules::startViewOnline);
  EXPECT_EQ(Modules::totalCoin, 1234);
}

TEST_F(ModulesTest, ResetGameResetsTheSceneAndCallsTheLaterHooksInOrder) {
  // The hooks write their names to one list, which checks their order as well as the object each
  // receives: the rivals hook gets listResources and the collectibles hook gets poolOthers.
  std::vector<std::string> calls;
  GameHooks::resetMissions = [&] { calls.push_back("missions"); };
  GameHooks::resetChallenge = [&] { calls.push_back("challenge"); };
  GameHooks::reloadRivals = [&](GameObject& o) { calls.push_back("rivals:" + o.name); };
  GameHooks::resetCollectibles = [&](GameObject& o) { calls.push_back("collectibles:" + o.name); };

  Modules::listResources = world.CreateObject("Resources");
  Modules::poolOthers = world.CreateObject("PoolOthers");
  Modules::panelCrackGlass = world.CreateObject("Crack");
  Modules::panelBonus = world.CreateObject("Bonus");
  Modules::parentResultOnline = world.CreateObject("ResultOnline");
  GameObject* guide = world.CreateObject("Guide");
  // Modules is given only the panel, so ResetGame has to find the text, the arrow and the icon
  // beneath it. Each is put in a state the reset must change: the text hidden, the arrow turned by
  // 90 degrees and the icon enabled.
  Modules::panelGameGuide = guide;
  engine::Text* guideText = Label("TextGuide", guide);
  GameObject* hidden = guideText->gameObject();
  hidden->SetActive(false);
  GameObject* arrow = world.CreateObject("ArrowGuide", guide);
  arrow->transform().SetEulerAngles({0.0f, 0.0f, 90.0f});
  auto* icon = world.CreateObject("IconItemBuy", guide)->AddComponent<engine::Image>();
  GameObject* buttons = world.CreateObject("Buttons");
  Modules::containButtonBuy = buttons;
  world.CreateObject("B1", buttons);
  world.CreateObject("B2", buttons);
  engine::Text* xPoint = Label("XPoint");
  Modules::textXPointPlay = xPoint->gameObject();
  Modules::xPointPlayer = 4;

  // The table must be loaded before the reset, which writes the first guide text. Without it a
  // lookup returns the field's name instead of "Swipe left".
  GameTexts::LoadFolder(std::string(ZEM_SOURCE_CONTENT_DIR) + "/texts");
  Modules::ResetGame();
  world.Step(0.0f);  // destroys happen at the end of the frame

  EXPECT_EQ(calls, (std::vector<std::string>{"missions", "challenge", "rivals:Resources", "collectibles:PoolOthers"}));
  EXPECT_FALSE(Modules::panelCrackGlass->activeSelf());
  EXPECT_FALSE(Modules::panelBonus->activeSelf());
  EXPECT_FALSE(Modules::parentResultOnline->activeSelf());
  EXPECT_TRUE(hidden->activeSelf());
  EXPECT_EQ(guideText->text, "Swipe left");
  EXPECT_NEAR(glm::angle(arrow->transform().rotation()), 0.0f, 1e-5f);
  EXPECT_FALSE(icon->enabled());
  // The booster buttons are kept for the next run, hidden.
  ASSERT_EQ(buttons->transform().childCount(), 2);
  EXPECT_FALSE(buttons->transform().GetChild(0)->gameObject()->activeSelf());
  EXPECT_FALSE(buttons->transform().GetChild(1)->gameObject()->activeSelf());
  // Putting xPointPlayer back from 4 to 1 is not enough, the label has to be rewritten as well.
  EXPECT_EQ(xPoint->text, "x1");

  // With the tutorial done the guide panel is left as it is.
  guideText->text = "Jump";
  hidden->SetActive(false);
  // "NO" marks the tutorial as done. The same reset then leaves the hidden text, its wording and
  // stepGuide alone, where the first call showed the text and rewrote it.
  Modules::gameGuide = "NO";
  Modules::stepGuide = 2;
  Modules::ResetGame();
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_EQ(Modules::stepGuide, 2);
  EXPECT_EQ(guideText->text, "Jump");
}

TEST_F(ModulesTest, EachSaveMeCountsAndPutsTheChaserFarther) {
  Modules::panelCrackGlass = world.CreateObject("Crack");
  Modules::ResetGame();
  for (int i = 0; i < 2; ++i) {
    // RebornGame clears this state, so it is set up again in each round. The second round shows
    // that a run can be continued more than once.
    Modules::statusGame = StatusGame::over;
    Modules::useRocket = true;
    Modules::speedAddMoreUse = 2.0f;
    Modules::runGameOverEffect = true;
    Modules::panelCrackGlass->SetActive(true);
    Modules::RebornGame();
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_FALSE(Modules::useRocket);
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f);
    // The distance is 2 after both rounds, so it is set and does not add up from one save-me to
    // the next. Only timeSaveMe keeps counting.
    EXPECT_EQ(Modules::distanceEnemy, 2);
    EXPECT_FALSE(Modules::runGameOverEffect);
    EXPECT_FALSE(Modules::panelCrackGlass->activeSelf());
  }
  EXPECT_EQ(Modules::timeSaveMe, 2);  // the next save-me costs 2^2 = 4 keys
}

TEST_F(ModulesTest, ShowPanelEffectAddPointShowsATimedCopyUnderTheParentAndReusesIt) {
  GameObject* panel = world.CreateTemplate("AddPoint");
  Label("TextXPoint", panel);
  Modules::panelEffectAddPoint = panel;
  GameObject* parent = world.CreateObject("Container");
  // With the parent away from the origin, local and world positions differ. This shows that the
  // position passed in is taken relative to the parent.
  parent->transform().SetPosition({100.0f, 0.0f, 0.0f});

  Modules::ShowPanelEffectAddPoint(5, {1.0f, 2.0f, 3.0f}, parent, 0.5f);
  ASSERT_EQ(parent->transform().childCount(), 1);
  GameObject* copy = parent->transform().GetChild(0)->gameObject();
  EXPECT_EQ(copy->name, "AddPoint(Clone)");
  EXPECT_EQ(copy->transform().localPosition(), engine::Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(copy->FindDescendant("TextXPoint")->GetComponent<engine::Text>()->text, "+5");

  // Hidden when its time is up, and shown again by the next call instead of a new copy.
  for (int i = 0; i < 9; ++i) world.Step(0.05f);
  // Nine steps of 0.05 make 0.45 s, short of the 0.5 s asked for, and three more make 0.60 s.
  // Neither check falls on the limit itself, where rounding could tip it.
  EXPECT_TRUE(copy->activeSelf());
  for (int i = 0; i < 3; ++i) world.Step(0.05f);
  EXPECT_FALSE(copy->activeSelf());
  GameObject* other = world.CreateObject("Other");
  Modules::ShowPanelEffectAddPoint(12, {4.0f, 0.0f, 0.0f}, other, 0.3f);
  ASSERT_EQ(other->transform().childCount(), 1);
  // The hidden copy is moved to the new parent, not duplicated, so its position and text must be
  // set afresh or it would still show "+5" at the old place.
  EXPECT_EQ(other->transform().GetChild(0)->gameObject(), copy);
  EXPECT_EQ(parent->transform().childCount(), 0);
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_EQ(copy->transform().localPosition(), engine::Vec3(4.0f, 0.0f, 0.0f));
  EXPECT_EQ(copy->FindDescendant("TextXPoint")->GetComponent<engine::Text>()->text, "+12");
  // One still showing is never taken: a second call at once makes a second copy.
  Modules::ShowPanelEffectAddPoint(3, {}, other, 0.3f);
  EXPECT_EQ(other->transform().childCount(), 2);

  Modules::panelEffectAddPoint.Reset();
  Modules::ShowPanelEffectAddPoint(5, {}, parent, 0.5f);  // nothing to copy: skipped
  EXPECT_EQ(parent->transform().childCount(), 0);
}

// Takes one or more values of each kind: numbers, a list, a vector, an enum, strings and an object
// reference.
TEST_F(ModulesTest, ResetToDefaultsPutsEveryKindOfValueBack) {
  Modules::totalKey = 1;
  Modules::listHeroUnlock = {"001", "004"};
  Modules::timeUseSkis = {1.0f, 1.0f};
  Modules::statusGame = StatusGame::stop;
  Modules::fbName = "Mai";
  Modules::SetServiceAddresses("https://scores.example", "https://links.example");
  // The hero stays alive in the world throughout, so the empty reference at the end comes from the
  // reset and not from the object being destroyed.
  Modules::mainCharacter = world.CreateObject("Hero");
  Modules::ResetToDefaults();
  EXPECT_EQ(Modules::totalKey, 10);
  EXPECT_EQ(Modules::listHeroUnlock, (StringList{"001"}));
  EXPECT_EQ(Modules::timeUseSkis, engine::Vec2(10.0f, 12.0f));
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
  EXPECT_EQ(Modules::fbName, "Null");
  EXPECT_EQ(Modules::linkPost, std::string(Modules::kScoreServiceBase) + "/PostScoreZR.php");
  EXPECT_FALSE(Modules::mainCharacter);
}
