// Falls and probes: walking off a train roof, the ground under the middle
// lane that the saved terrain keeps, and the trap floor of the bonus road.
#include <algorithm>

#include "engine/physics/Collider.h"
#include "game/world/BonusRoadDown.h"
#include "game_crash/CrashFixture.h"

TEST_F(CrashTest, WalkingOffARoofFallsOnlyWhenTheGroundIsMoreThanFiveAndAHalfBelow) {
  // Train roofs stand at 3.5; raised by 2 the probe point is 6.7 above the road.
  for (float raise : {0.0f, 2.0f}) {
    // The probe point sits 1.2 above the hero's feet. On the normal roof it is 4.7 above the road,
    // within 5.5, so no fall is flagged; raised by 2 it is 6.7 and one is.
    SCOPED_TRACE(raise);
    Reset();
    engine::GameObject* train = Place("Train", 0.0f, 0.0f);
    train->transform().SetPosition({0.0f, raise, 0.0f});
    StartRun("001", 3.5f + raise);
    ASSERT_NEAR(Pos().y, 3.5f + raise, 0.05f);
    ASSERT_EQ(Modules::statusGame, StatusGame::play);
    bool fell = false;
    // The flag may be cleared on landing, so it is collected in every frame instead of being read
    // once at the end.
    for (int i = 0; i < 150 && Pos().y > 0.05f; ++i) {
      Carry(train, 15.0f);
      fell = fell || hero->checkFalling;
    }
    const float probe = 3.5f + raise + hero->pointCheckRay->transform().localPosition().y;
    EXPECT_EQ(fell, probe > 5.5f);
    // Either way the hero must reach the road with the flag down and the run still going.
    ASSERT_GT(FramesUntil([&] { return Pos().y < 0.05f && !hero->checkFalling; }), 0);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
  }
}

TEST_F(CrashTest, GroundNearLooksThroughWhatARevivalClearsAndIsZeroOverAGap) {
  StartRun();
  // Hold the hero where it is and take the road away.
  Body()->isKinematic = true;
  Body()->useGravity = false;
  // Without the fixture's road, the pieces placed below are the only ground a probe can find.
  world.Destroy(world.Find("Ground"));
  Frames(1);
  // The box is 1 high and centred half a unit under `top`, so its upper face lies exactly at
  // `top`.
  const auto terrain = [&](float x, float top) {
    engine::GameObject* o = world.CreateObject("Terrain");
    o->SetLayerByName("QTR-Terrain");
    o->transform().SetPosition({x, top - 0.5f, 0.0f});
    o->AddComponent<engine::BoxCollider>()->size = {4.0f, 1.0f, 20.0f};
    return o;
  };
  struct Case {
    const char* name;
    float terrainX;     // the terrain piece under lane x; none when 99
    const char* piece;  // an obstacle in the middle lane, or none
    bool neverDestroy;
    float expected;
  };
  // The terrain lies at -0.3 rather than 0 so that finding it differs from the 0 returned over a
  // gap. The gap rows put it in the lane at 5, leaving nothing under the hero. A fence marked
  // neverDestroy counts as ground itself, giving 1.025.
  const Case cases[] = {
      {"road under the middle lane", 0.0f, nullptr, false, -0.3f},
      {"a fence over the road", 0.0f, "Fence", false, -0.3f},
      {"a fixed structure", 0.0f, "Fence", true, 1.025f},
      {"a gap", 5.0f, nullptr, false, 0.0f},
      {"a fence over a gap", 5.0f, "Fence", false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* ground = terrain(c.terrainX, -0.3f);
    engine::GameObject* piece = c.piece ? Place(c.piece, 0.0f, 0.0f) : nullptr;
    if (piece && c.neverDestroy) {
      // The flag belongs to the BarrierInformation components in the piece's hierarchy, inactive
      // ones included, so all of them are set.
      std::vector<BarrierInformation*> infos;
      piece->GetComponentsInChildren(infos, true);
      for (BarrierInformation* i : infos) i->neverDestroy = true;
    }
    EXPECT_NEAR(hero->GetGroundNear(), c.expected, 1e-3f);
    world.Destroy(ground);
    if (piece) world.Destroy(piece);
    Frames(1);
  }
}

TEST_F(CrashTest, ATrapPieceDipsSpringsBackWaitsAndDropsAwayUnderTheHero) {
  StartRun();
  engine::GameObject* piece = world.CreateObject("RoadPiece");
  piece->SetLayerByName("QTR-Terrain");
  // Placed at 20, well away from the hero, so the piece is set off only by the contacts handed to
  // it here.
  piece->transform().SetPosition({20.0f, -0.5f, 0.0f});
  piece->AddComponent<engine::BoxCollider>()->size = {4.0f, 1.0f, 4.0f};
  auto* trap = piece->AddComponent<BonusRoadDown>();
  // The piece is its own parentTran, so the object that moves is the one measured.
  trap->parentTran = piece;
  Frames(1);

  // Only the hero's body sets it off.
  engine::GameObject* stranger = world.CreateObject("Stranger");
  auto* strangerBox = stranger->AddComponent<engine::BoxCollider>();
  engine::Collision touch;
  touch.other = stranger;
  touch.otherCollider = strangerBox;
  trap->OnContactBegin(touch);
  EXPECT_FALSE(trap->statusRun);
  touch.other = Box();
  touch.otherCollider = Box()->GetComponent<engine::BoxCollider>();
  trap->OnContactBegin(touch);
  ASSERT_TRUE(trap->statusRun);

  // The piece's centre rests at -0.5; adding 0.5 makes its resting height 0.
  const auto y = [&] { return piece->transform().position().y + 0.5f; };
  // The flags are followed in order: startRunEnd turns true at the bottom of the dip, near -3.2,
  // and false again once the piece is back at 0.
  ASSERT_GT(FramesUntil([&] { return trap->startRunEnd; }), 0);
  EXPECT_NEAR(y(), -3.2f, 0.3f);
  ASSERT_GT(FramesUntil([&] { return !trap->startRunEnd; }), 0);
  EXPECT_NEAR(y(), 0.0f, 0.3f);
  EXPECT_FALSE(trap->GetStatusTrap());
  // The pause before the drop lies between 0.1 and 0.5 seconds. As it is counted in whole frames,
  // one frame less and two more are allowed.
  const int wait = FramesUntil([&] { return trap->GetStatusTrap(); });
  EXPECT_GE(wait * kFrame, 0.1f - kFrame);
  EXPECT_LE(wait * kFrame, 0.5f + 2 * kFrame);
  // GetStatusTrap stays true for the length of the drop and turns false near -140.
  ASSERT_GT(FramesUntil([&] { return !trap->GetStatusTrap(); }, 200), 0);
  EXPECT_NEAR(y(), -140.0f, 3.0f);

  // Shown again, it is ready to be stepped on again.
  piece->SetActive(false);
  piece->SetActive(true);
  EXPECT_FALSE(trap->statusRun);
  EXPECT_FALSE(trap->startRunStart || trap->startRunEnd || trap->startRunTrap);
}

TEST_F(CrashTest, AFallingTrapPieceIsNoGroundHoweverNear) {
  StartRun();
  auto* trap = world.Find("Ground")->AddComponent<BonusRoadDown>();
  // Confirms that the road counts as ground first. No frame runs before the second check, so the
  // road has not moved and only StartTrap can account for the change.
  EXPECT_TRUE(hero->CheckNearGround(5.5f));
  trap->StartTrap();
  EXPECT_FALSE(hero->CheckNearGround(5.5f));
}

TEST_F(CrashTest, ARampInTheLaneLeadsUpOntoTheTrainRoofAndOffItsEnd) {
  StartRun();
  engine::GameObject* ramp = Place("RampTrain", 0.0f, 25.0f);
  float highest = 0.0f;
  // Stops early if the run ends, so a crash into the ramp fails the status check below instead of
  // being carried on.
  for (int i = 0; i < 200 && Modules::statusGame == StatusGame::play; ++i) {
    Carry(ramp, 15.0f);
    highest = std::max(highest, Pos().y);
    // The ramp does the moving; the hero must be lifted by it without being pushed back along the
    // road.
    EXPECT_NEAR(Pos().z, 0.0f, 1e-3f);
  }
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  EXPECT_NEAR(highest, 3.5f, 0.05f);  // the roof
  EXPECT_LT(Pos().y, 0.05f);          // and down again behind it
}
