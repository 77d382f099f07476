// The first-run guide, the restart and the delayed calls it schedules, and the
// seven heroes as data.
#include <set>

#include "HeroFixture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameHooks.h"
#include "game/base/SaveLoadData.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// Extends the flat-road run of HeroTest with a small guide panel of text, arrow and icon, so that
// the tests can read what the hero's commands do to the first-run guide. A test starts a run, sets
// the guide's step in Modules, swipes or calls the hero, and compares the step, the prompt and the
// saved flag. The guide must be switched on after StartRun, because SetUp turns it off. Two
// further tests watch calls that a restart schedules, and the last one, on plain HeroTest, walks
// through the hero data files.
class HeroGuide : public HeroTest {
 protected:
  void SetUp() override {
    // The base goes first because it resets Modules and GameHooks, which would wipe the panel and
    // the text hook set below. Reset() calls this override too, so each fresh road gets new panel
    // objects and the old pointers are replaced.
    HeroTest::SetUp();
    panel = world.CreateObject("PanelGameGuide");
    text = world.CreateObject("TextGuide", panel);
    text->AddComponent<engine::Text>();
    arrow = world.CreateObject("ArrowGuide", panel);
    icon = world.CreateObject("IconItemBuy", panel);
    // Starts disabled, so that finding it enabled later proves the guide switched it on.
    icon->AddComponent<engine::Image>()->SetEnabled(false);
    Modules::panelGameGuide = panel;
    // Echoes the key, so "playSwipeUp" reads "<playSwipeUp>" and the checks depend on no language.
    GameHooks::localizedText = [](const std::string& name) { return "<" + name + ">"; };
  }
  std::string Prompt() const { return text->GetComponent<engine::Text>()->text; }
  float ArrowZ() const { return arrow->transform().localEulerAngles().z; }
  void WaitMoves() {
    // A step comes before the first check, so even an idle hero gives 1; -1 means 600 frames, or
    // ten seconds, were not enough. The ASSERT leaves this helper, not the calling test.
    ASSERT_GT(FramesUntil([&] { return hero->doneMoveLeftRight && hero->doneJumpHero && !hero->isDown; }), 0);
    Frames(10);
  }

  // The world owns these objects.
  GameObject* panel = nullptr;
  GameObject* text = nullptr;
  GameObject* arrow = nullptr;
  GameObject* icon = nullptr;
};

TEST_F(HeroGuide, EachAwaitedSwipeMovesThePromptOn) {
  StartRun();
  Modules::gameGuide = "YES";
  Modules::stepGuide = 0;

  // Out of order: the command still acts but the guide waits.
  hero->MoveRight(false);
  EXPECT_EQ(Modules::stepGuide, 0);
  WaitMoves();
  hero->MoveLeft(false);
  WaitMoves();

  // One row: the swipe, the step it must lead to, and the prompt and arrow angle in degrees shown
  // for the next swipe. From step 0, a left swipe gives step 1 and an arrow at 180 asking for the
  // right swipe.
  struct Step {
    std::function<void()> swipe;
    int next;
    const char* prompt;
    float arrow;  // < 0: hidden
  };
  const Step steps[] = {
      {[&] { hero->MoveLeft(false); }, 1, "<playSwipeRight>", 180.0f},
      {[&] { hero->MoveRight(false); }, 2, "<playSwipeUp>", 270.0f},
      {[&] { hero->MoveUp(false); }, 3, "<playSwipeDown>", 90.0f},
      {[&] { hero->MoveDown(false); }, 4, "<playUseHoverboard>", -1.0f},
  };
  // The rows share one run, so their order matters: each starts at the step the row before it
  // reached.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.prompt);
    s.swipe();
    EXPECT_EQ(Modules::stepGuide, s.next);
    EXPECT_EQ(Prompt(), s.prompt);
    if (s.arrow < 0.0f) {
      EXPECT_FALSE(arrow->activeSelf());
    } else {
      EXPECT_TRUE(arrow->activeSelf());
      EXPECT_NEAR(ArrowZ(), s.arrow, 1e-3f);
    }
    // The next swipe has to start from plain running, since a jump or roll still under way would
    // change what it does.
    WaitMoves();
  }
  // Swipes after step 3 leave the guide where it is.
  hero->MoveUp(false);
  EXPECT_EQ(Modules::stepGuide, 4);
  EXPECT_EQ(Prompt(), "<playUseHoverboard>");
}

// With no head starts the guide closes itself after the hoverboard call; with two it goes on to
// ask for one. Both paths reach step 5.
TEST_F(HeroGuide, HoverboardCallEndsTheGuideOrHandsItToTheHeadStart) {
  for (int headStarts : {0, 2}) {
    SCOPED_TRACE(headStarts);
    // Has to precede the settings below, because it puts Modules back to defaults.
    Reset();
    StartRun();
    Modules::gameGuide = "YES";
    Modules::stepGuide = 4;
    Modules::totalHeadStart = headStarts;
    Modules::allowUseHoverbike = false;
    Modules::dataMissionsUse = "1;2;3;4;5;6";
    GameObject* missions = world.CreateObject("PanelMissions");
    missions->SetActive(false);
    Modules::panelMissions = missions;
    int missionFills = 0;
    GameHooks::updateValueMissions = [&] { ++missionFills; };

    hero->StepGuideSkis();
    EXPECT_EQ(Modules::stepGuide, 5);
    if (headStarts == 0) {
      EXPECT_EQ(Prompt(), "<playBeginMove>");
      EXPECT_EQ(Modules::gameGuide, "NO");
      EXPECT_EQ(SaveLoadData::LoadData("SaveGameGuide", true), "NO");
      // 55 frames are 0.92 s, just short of the delay; the next 10 bring it to 1.08 s, just past
      // it.
      Frames(55);
      EXPECT_TRUE(panel->activeSelf());
      Frames(10);  // "RemoveGuide" one second later
      EXPECT_FALSE(panel->activeSelf());
      EXPECT_TRUE(missions->activeSelf());
      EXPECT_EQ(missionFills, 1);
    } else {
      EXPECT_EQ(Prompt(), "<playUseHoverbike>");
      EXPECT_EQ(Modules::gameGuide, "YES");
      EXPECT_TRUE(Modules::allowUseHoverbike);
      EXPECT_TRUE(icon->GetComponent<engine::Image>()->enabled());
      // Two seconds, twice the delay of the other path, so a removal scheduled here by mistake
      // would have shown.
      Frames(120);
      EXPECT_TRUE(panel->activeSelf());
    }
    hero->StepGuideSkis();  // only once
    EXPECT_EQ(Modules::stepGuide, 5);
  }
}

// Restarts in the middle of a lane change, with a roll asked for and a call pending, so leftovers
// of any of the three would show.
TEST_F(HeroGuide, RestartPutsTheHeroBackAndReschedulesItsCalls) {
  StartRun();
  hero->MoveRight(false);
  Frames(5);
  hero->MoveDown(true);
  // Scheduled by hand, to tell the calls a restart cancels from the two it sets up itself.
  hero->Invoke("RemoveGuide", 0.5f);
  Modules::distanceEnemy = 0;
  hero->ReStart();
  EXPECT_FALSE(hero->IsInvoking("RemoveGuide"));
  EXPECT_TRUE(hero->IsInvoking("UpdateFarEnemy"));
  EXPECT_TRUE(hero->IsInvoking("CheckCeintBlock"));
  EXPECT_FLOAT_EQ(Pos().x, 0.0f);
  EXPECT_EQ(hero->numberLaneOld, 0);
  EXPECT_FALSE(hero->isDown);
  EXPECT_TRUE(hero->doneMoveLeftRight);
  EXPECT_EQ(hero->statusHero, StatusHero::run);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::runNormal);
  Frames(1);
  EXPECT_FLOAT_EQ(Pos().x, 0.0f);  // the interrupted lane change does not go on

  // The chaser drops back one step after timeFarEnemy seconds, never past 2.
  Frames(60 * Modules::timeFarEnemy + 2);
  EXPECT_EQ(Modules::distanceEnemy, 1);
  // The first call takes the distance from 1 to 2 and the second must leave it there.
  hero->UpdateFarEnemy();
  hero->UpdateFarEnemy();
  EXPECT_EQ(Modules::distanceEnemy, 2);
}

TEST_F(HeroGuide, CeilingProbeLocksTheHeadStartUnderSolidThings) {
  StartRun();
  // Set against the expected result, so that the probe itself has to turn it on. The 40 frames,
  // two thirds of a second, leave it time to run.
  Modules::allowUseHoverbike = false;
  Frames(40);
  EXPECT_TRUE(Modules::allowUseHoverbike);  // open sky
  GameObject* bridge = world.CreateObject("Bridge");
  bridge->SetLayerByName("QTR-Barrier");
  // The box is 1 high, so its underside is at 7.5, and it reaches 3 units before and behind the
  // hero.
  bridge->transform().SetPosition({0.0f, 8.0f, 0.0f});
  bridge->AddComponent<engine::BoxCollider>()->size = {20.0f, 1.0f, 6.0f};
  Frames(40);
  EXPECT_FALSE(Modules::allowUseHoverbike);
  bridge->SetLayerByName("Default");  // scenery overhead changes nothing
  Frames(40);
  // False is left over from the bridge as a barrier. A probe that took the Default layer for open
  // sky would have set it to true again.
  EXPECT_FALSE(Modules::allowUseHoverbike);
}

// ---- the seven heroes -----------------------------------------------------

TEST_F(HeroTest, SevenHeroesWithTheirOwnLookTuningAndClips) {
  // Sets drop duplicates, so seven entries at the end mean that no two heroes share a look.
  std::set<std::string> looks;
  std::set<int> notes;
  for (int i = 1; i <= 7; ++i) {
    const std::string code = "00" + std::to_string(i);
    SCOPED_TRACE(code);
    Reset();
    StartRun(code);
    EXPECT_EQ(hero->idHero, code);
    notes.insert(hero->noteHero);

    // Every clip field names a clip of the hero's own player.
    for (const AniClip* c : {&hero->aniIdleMenu,           &hero->aniActionMenu,
                             &hero->aniOhNoMenu,           &hero->aniRunNormal,
                             &hero->aniRunMagnet,          &hero->aniRunSkis,
                             &hero->aniRunSkisMagnet,      &hero->aniRunRocket,
                             &hero->aniRunRocketMagnet,    &hero->aniRunCable,
                             &hero->aniRunCableMagnet,     &hero->aniRunJumper,
                             &hero->aniRunBonus,           &hero->aniFallNormal,
                             &hero->aniFallMagnet,         &hero->aniFallSkis,
                             &hero->aniFallSkisMagnet,     &hero->aniFallRocket,
                             &hero->aniFallCable,          &hero->aniFallJumper,
                             &hero->aniLeftNormal,         &hero->aniLeftMagnet,
                             &hero->aniLeftSkis,           &hero->aniLeftSkisMagnet,
                             &hero->aniLeftRocket,         &hero->aniLeftRocketMagnet,
                             &hero->aniRightNormal,        &hero->aniRightMagnet,
                             &hero->aniRightSkis,          &hero->aniRightSkisMagnet,
                             &hero->aniRightRocket,        &hero->aniRightRocketMagnet,
                             &hero->aniCallSkis,           &hero->aniMoveUp,
                             &hero->aniMoveDown,           &hero->aniDriver,
                             &hero->aniSideLeft,           &hero->aniSideRight,
                             &hero->aniLeftSkisWall,       &hero->aniRightSkisWall,
                             &hero->aniLeftSkisWallMagnet, &hero->aniRightSkisWallMagnet,
                             &hero->aniDieFront,           &hero->aniDieBack,
                             &hero->aniDieBackScene,       &hero->aniDieCatch}) {
      EXPECT_GT(hero->ClipLength(*c), 0.0f) << *c;
    }
    for (const AniClipList* list :
         {&hero->aniJumpNormal, &hero->aniJumpPower, &hero->aniJumpMagnet, &hero->aniJumpMagnetPower,
          &hero->aniJumpSkis, &hero->aniJumpSkisPower, &hero->aniJumpSkisMagnet, &hero->aniJumpSkisMagnetPower,
          &hero->aniLeftCable, &hero->aniLeftCableMagnet, &hero->aniRightCable, &hero->aniRightCableMagnet,
          &hero->aniDownNormal, &hero->aniDownMagnet, &hero->aniDownSkis, &hero->aniDownSkisMagnet}) {
      // An empty list would let the loop below pass without checking a clip.
      ASSERT_FALSE(list->empty());
      for (const AniClip& c : *list) EXPECT_GT(hero->ClipLength(c), 0.0f) << c;
    }
    // A side-move clip outlasts its lane change, so the run clip comes back
    // after the hero has arrived.
    const float lane = hero->moveLeftRight / (hero->numSpeedAct * hero->speedMoveLeftRight);
    // The time is distance over speed: a lane of 5 units at 20 to 25 units a second takes 0.25 to
    // 0.2 s, or 15 to 12 frames.
    EXPECT_GE(lane, 0.2f);
    EXPECT_LE(lane, 0.25f);
    // Side clips play at 0.75 of the hero's clip speed, which stretches them: 0.6 s of clip at
    // numSpeedAni 1 lasts 0.8 s.
    EXPECT_GT(hero->ClipLength(hero->aniLeftNormal) / (0.75f * hero->numSpeedAni), lane);
    // The home-screen decorations are there to hide.
    EXPECT_FALSE(hero->listObjectHide.empty());
    for (const GameObjectRef& deco : hero->listObjectHide) EXPECT_TRUE(deco);

    // Its look: the colours of its meshes and their count.
    std::vector<engine::MeshRenderer*> meshes;
    hero->gameObject()->GetComponentsInChildren(meshes, true);
    // The count leads the string, so heroes with the same colours but a different number of meshes
    // still differ.
    std::string look = std::to_string(meshes.size());
    for (auto* m : meshes)
      look += ";" + std::to_string(m->color.x) + "," + std::to_string(m->color.y) + "," + std::to_string(m->color.z);
    looks.insert(look);

    // And it runs: a lane change and a jump on its own tuning.
    hero->MoveLeft(false);
    ASSERT_GT(FramesUntil([&] { return hero->doneMoveLeftRight; }), 0);
    EXPECT_NEAR(Pos().x, -5.0f, 1e-4f);
    hero->MoveUp(false);
    ASSERT_GT(FramesUntil([&] { return hero->doneJumpHero; }, 120), 0);
    EXPECT_EQ(hero->statusHero, StatusHero::run);
  }
  EXPECT_EQ(looks.size(), 7u);
  EXPECT_EQ(notes, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
