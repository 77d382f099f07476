// Side hits and the chaser's catch, the run-ending hits with their clips and
// save-me delays, and head-on hits that a flight or the hoverboard absorbs.
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "game/GameHooksBind.h"
#include "game/base/GameHooks.h"
#include "game/screens/MessageSaveMe.h"
#include "game_crash/CrashFixture.h"

namespace {

// A plain block beside the hero's lane: no collision data, no hoverboard ride.
engine::GameObject* Block(engine::World& world, float x) {
  engine::GameObject* o = world.CreateObject("Block");
  o->SetLayerByName("QTR-Barrier");
  o->transform().SetPosition({x, 1.5f, 0.0f});
  // At 40 units long the box runs far ahead of and behind the hero, so a sideways move meets its
  // flank and not an end. Placed at x -5, its 3 unit width puts the near face at x -3.5.
  o->AddComponent<engine::BoxCollider>()->size = {3.0f, 3.0f, 40.0f};
  return o;
}

}  // namespace

TEST_F(CrashTest, SideHitsBringTheChaserNearAndItsCatchCostsTheRunOrTheHoverboard) {
  struct Case {
    const char* name;
    bool hoverboard;
    // The distance works as a countdown: 2 is far, 1 is near and 0 is caught. A side hit takes one
    // off, so from 2 the first hit leaves 1 and the second ends the run.
    int distanceAtStart;
    int hits;
    bool over;
    int distanceAfter;
  };
  const Case cases[] = {
      // A run starts with the chaser near: the first side hit is caught.
      {"first hit of a run", false, 1, 1, true, 0},
      {"one hit, chaser far", false, 2, 1, false, 1},
      {"two hits, chaser far", false, 2, 2, true, 0},
      // On the hoverboard the catch costs the board and sends the chaser far.
      {"caught on the hoverboard", true, 1, 1, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Modules keeps its state in statics, so each row starts again from Reset() before it places
    // its own block.
    Reset();
    Block(world, -5.0f);
    StartRun();
    // Set after StartRun(), so that the row's distance and hoverboard replace whatever the start
    // of a run put there.
    Modules::distanceEnemy = c.distanceAtStart;
    Modules::useSkis = c.hoverboard;
    for (int i = 0; i < c.hits; ++i) {
      // Read again for every hit, because the wait below looks for a change. In the two-hit row it
      // is 2 for the first pass and 1 for the second.
      const int before = Modules::distanceEnemy;
      hero->MoveLeft(false);
      ASSERT_GT(
          FramesUntil([&] { return Modules::distanceEnemy != before || Modules::statusGame != StatusGame::play; }, 60),
          0);
      // Entered when the hero survives a hit on foot, which is the step from 2 to 1. A catch
      // leaves play, and a hit on the hoverboard has no slowdown to check here.
      if (Modules::statusGame == StatusGame::play && Modules::distanceEnemy > 0 && !c.hoverboard) {
        // Slowed to a standstill, bounced back into the lane it came from.
        EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, Modules::speedSlowCollider);
        EXPECT_TRUE(hero->mesStartBack);
        // The bounce has to finish before the loop goes on, so that the second MoveLeft() of the
        // two-hit row starts from the middle lane again.
        ASSERT_GT(FramesUntil([&] { return hero->doneBackHero; }, 120), 0);
        EXPECT_NEAR(Pos().x, 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f);
        EXPECT_TRUE(hero->IsInvoking("UpdateFarEnemy"));
      }
    }
    EXPECT_EQ(Modules::statusGame == StatusGame::over, c.over);
    EXPECT_EQ(Modules::distanceEnemy, c.distanceAfter);
    if (c.over) {
      EXPECT_EQ(hero->statusHero, StatusHero::fallC);
      EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::dieCatch);
      EXPECT_EQ(hero_crash::Last().cause, "caught");
    } else {
      EXPECT_EQ(hero->statusHero, StatusHero::run);
    }
  }
}

// The run keeps its starting distance of 1, from which the same hit without the guide is a catch,
// as the first row of the table above shows. The guide therefore has to hold back the countdown,
// the slowdown and the end of the run.
TEST_F(CrashTest, ASideHitDuringTheGuideChangesNothingButTheBounce) {
  Block(world, -5.0f);
  StartRun();
  Modules::gameGuide = "YES";
  hero->MoveLeft(false);
  // Waits for the bounce itself, as the distance is expected not to move and could not signal the
  // hit.
  ASSERT_GT(FramesUntil([&] { return hero->mesStartBack; }, 60), 0);
  EXPECT_EQ(Modules::distanceEnemy, 1);
  EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

// Unlike the plain block, which costs the hoverboard and sets the distance to 2, a bus starts a
// ride up its side. handleJumpSkisWall is 1 during the ride on the left and returns to 0 when it
// is over.
TEST_F(CrashTest, OnTheHoverboardASideOfABusIsRiddenUp) {
  Place("Bus", -5.0f, 0.0f);
  StartRun();
  Modules::useSkis = true;
  hero->MoveLeft(false);
  ASSERT_GT(FramesUntil([&] { return hero->handleJumpSkisWall != 0; }, 60), 0);
  EXPECT_EQ(hero->handleJumpSkisWall, 1);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::wallLeftSkis);
  EXPECT_TRUE(hero->mesStartJump);
  EXPECT_EQ(Modules::distanceEnemy, 1);  // no side hit
  // At the top of the ride the hero goes back to its lane.
  ASSERT_GT(
      FramesUntil([&] { return hero->doneBackHero && hero->handleJumpSkisWall == 0 && !hero->mesStartJump; }, 240), 0);
  EXPECT_NEAR(Pos().x, 0.0f, 1e-3f);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

// Calls ColliderWithBarrier() directly, so each kind of hit is tested without needing an obstacle
// that causes it.
TEST_F(CrashTest, RunEndingHitsPlayTheirClipAndOpenTheSaveMeAfterTheirDelay) {
  struct Case {
    TypeFalling kind;
    StatusHero status;
    TypeAniRun clip;
    float delay;
  };
  const Case cases[] = {
      {TypeFalling::front, StatusHero::fallA, TypeAniRun::dieFront, 1.0f},
      {TypeFalling::back, StatusHero::fallA, TypeAniRun::dieBack, 1.0f},
      {TypeFalling::backScene, StatusHero::fallB, TypeAniRun::dieBackScene, 2.0f},
      {TypeFalling::policeCatch, StatusHero::fallC, TypeAniRun::dieCatch, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TypeFallingName(c.kind));
    Reset();
    engine::GameObject* box = world.CreateObject("SaveMeBox");
    auto* offer = box->AddComponent<MessageSaveMe>();
    // Starts hidden, so that the moment it becomes active marks the opening of the offer.
    box->SetActive(false);
    BindGameHooks();
    Modules::mesSaveMeBox = box;
    std::vector<std::string> triggers;
    // Put in after BindGameHooks(), since an earlier assignment could be replaced by the binding.
    // The two recorders keep every trigger and every camera lag in the order they arrive.
    GameHooks::fireTrigger = [&](engine::GameObject&, const std::string& t) { triggers.push_back(t); };
    std::vector<float> lags;
    GameHooks::setTimeFollow = [&](float v) { lags.push_back(v); };
    StartRun();
    // Drops the lags set while the run started, so that front() below is the first one the hit
    // itself sets.
    lags.clear();
    // With the chaser far, the drop to 0 on policeCatch stands out from the other kinds, which
    // must leave the 2 alone.
    Modules::distanceEnemy = 2;

    hero->ColliderWithBarrier(c.kind);
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    EXPECT_EQ(hero->statusHero, c.status);
    EXPECT_EQ(hero->mesAniRunNow, c.clip);
    EXPECT_FALSE(hero->IsInvoking("UpdateFarEnemy"));  // every other pending call is gone
    EXPECT_EQ(Modules::distanceEnemy, c.kind == TypeFalling::policeCatch ? 0 : 2);
    // Compares two truths: backScene must set a lag of 0.01 first, and the other kinds must set
    // either none or a different first value.
    EXPECT_EQ(!lags.empty() && lags.front() == 0.01f, c.kind == TypeFalling::backScene);
    EXPECT_EQ(hero_crash::Last().cause, TypeFallingName(c.kind));

    const int frames = FramesUntil([&] { return box->activeSelf(); }, 300);
    // The delay can end between two frames, so the counted time may be off by up to one and a half
    // frames.
    EXPECT_NEAR(frames * kFrame, c.delay, 1.5f * kFrame);
    EXPECT_TRUE(offer->mesShow);
    EXPECT_EQ(triggers, std::vector<std::string>{"TriOpen"});
  }
}

// In a stopped race the hit is ignored altogether. On the bonus road the same front hit, which
// elsewhere gives dieFront and a finished run, leads to bonusEffect with the dieBack clip and no
// pending save-me.
TEST_F(CrashTest, ARunEndingHitDoesNothingInAStoppedRaceAndEndsTheBonusRoadInstead) {
  StartRun();
  Modules::statusGame = StatusGame::stop;
  hero->ColliderWithBarrier(TypeFalling::front);
  EXPECT_EQ(Modules::statusGame, StatusGame::stop);
  EXPECT_EQ(hero->statusHero, StatusHero::run);

  Modules::statusGame = StatusGame::play;
  Modules::useBonus = true;
  hero->ColliderWithBarrier(TypeFalling::front);
  EXPECT_EQ(Modules::statusGame, StatusGame::bonusEffect);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::dieBack);
  EXPECT_FALSE(hero->IsInvoking("ShowBoxSaveMe"));
}

TEST_F(CrashTest, AHeadOnHitKillsUnlessAFlightOrTheHoverboardTakesIt) {
  struct Case {
    const char* name;
    // Points at the Modules flag that takes the hit, or is null for a hero on foot. The address
    // also tells the hoverboard row apart in the last check.
    bool* flag;
    bool over;
  };
  const Case cases[] = {
      {"running", nullptr, true},
      {"jetpack", &Modules::useRocket, false},
      {"trampoline", &Modules::useJumper, false},
      {"hoverbike", &Modules::useCable, false},
      {"hoverboard", &Modules::useSkis, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    StartRun();
    engine::GameObject* fence = Place("Fence", 0.0f, 6.0f);
    if (c.flag) *c.flag = true;
    Modules::distanceEnemy = 1;
    // Brings the fence up to the hero for at most 60 steps and stops once the game leaves play, so
    // the checks of a fatal hit see the state right after it.
    for (int i = 0; i < 60 && Modules::statusGame == StatusGame::play; ++i) Carry(fence, 15.0f);
    EXPECT_EQ(Modules::statusGame == StatusGame::over, c.over);
    if (c.over) {
      EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::dieFront);
      EXPECT_EQ(hero_crash::Last().cause, "front");
    }
    // The hoverboard's crash clears the road and sends the chaser far.
    EXPECT_EQ(Modules::distanceEnemy, c.flag == &Modules::useSkis ? 2 : 1);
  }
}

TEST_F(CrashTest, StuckInsideABarrierOnTheWayBackEndsTheRun) {
  StartRun();
  engine::GameObject* block = Block(world, 0.0f);
  block->transform().SetPosition({0.0f, 0.0f, 0.0f});  // the hero's position lies inside it
  Frames(1);
  hero->GetCollWhenBack();
  // Without a collider in this list the way back would have nothing to be stuck in, and the end of
  // the run below would prove nothing about it.
  ASSERT_FALSE(hero->listCollCheck.empty());
  hero->BackHero(1.0f);
  Frames(1);
  EXPECT_EQ(Modules::statusGame, StatusGame::over);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::dieBackScene);
  EXPECT_FALSE(hero->mesStartBack);
}

// Follows the order of the effect: the hit sets the lag to 0.01 at once while the crack stays
// hidden, and when the clip is over the crack shows and the lag returns to what originTimeFollow
// gives.
TEST_F(CrashTest, AThrownBackHeroCracksTheScreenOnceItsClipHasPlayed) {
  engine::GameObject* crack = world.CreateObject("PanelCrackGlass");
  crack->SetActive(false);
  Modules::panelCrackGlass = crack;
  float lag = -1.0f;
  GameHooks::setTimeFollow = [&](float v) { lag = v; };
  // Differs from both 0.01 and the initial -1, so each stage can be told from the value of lag
  // alone.
  GameHooks::originTimeFollow = [] { return 0.25f; };
  StartRun();
  hero->ColliderWithBarrier(TypeFalling::backScene);
  EXPECT_FLOAT_EQ(lag, 0.01f);
  EXPECT_FALSE(crack->activeSelf());
  const float clip = hero->ClipLength(hero->aniDieBackScene);
  ASSERT_GT(clip, 0.0f);
  const int frames = FramesUntil([&] { return crack->activeSelf(); }, 600);
  ASSERT_GT(frames, 0);
  // The clip plays at numSpeedAni, so its real time is the length divided by that speed: 2 seconds
  // at speed 2 would take 1. Two frames of slack cover rounding to whole frames.
  EXPECT_GE(frames * kFrame, clip / (hero->numSpeedAni) - 2 * kFrame);
  EXPECT_FLOAT_EQ(lag, 0.25f);  // the camera's normal lag again
}

TEST_F(CrashTest, AStoppedRaceFreezesTheHeroAndNeverOffersTheSaveMe) {
  engine::GameObject* box = world.CreateObject("SaveMeBox");
  box->AddComponent<MessageSaveMe>();
  box->SetActive(false);
  Modules::mesSaveMeBox = box;
  StartRun();
  hero->ColliderWithBarrier(TypeFalling::front);
  hero->SetStopGame();
  EXPECT_EQ(Modules::statusGame, StatusGame::stop);
  EXPECT_EQ(hero->statusHero, StatusHero::fallB);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::idleMenu);
  // Asked without a name, this covers every pending call, including the save-me that the front hit
  // had scheduled.
  EXPECT_FALSE(hero->IsInvoking());
  // Called by hand to show that the stopped state itself refuses the offer, even if the call still
  // arrives.
  hero->ShowBoxSaveMe();
  EXPECT_FALSE(box->activeSelf());

  // A lost race leaves the room instead of offering the save-me.
  Modules::statusGame = StatusGame::over;
  // The status is over again, which would normally allow the offer, so it is the online flag that
  // turns the call into a single cancelRoom.
  Modules::startViewOnline = true;
  int cancelled = 0;
  GameHooks::cancelRoom = [&] { ++cancelled; };
  hero->ShowBoxSaveMe();
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(box->activeSelf());
}
