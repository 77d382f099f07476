// Obstacles on a placed segment: whether they show up, vehicles that start
// driving once in range and retire far behind, and the one horn check.
#include "engine/core/Time.h"
#include "game_crash/CrashFixture.h"

// Each case places a piece and an inactive stand-by next to it, then calls CallStart on the piece
// alone. The two home screen rows sit on either side of the limit: the fence reaches 0.3 towards
// the hero, so 30.3 puts its near edge at 30, hidden, and 31 puts it at 30.7, shown.
TEST_F(CrashTest, ObstaclesShowUpOrGiveWayAsTheStatusAndTheFlightAllow) {
  struct Case {
    const char* name;
    StatusGame status;
    const char* piece;
    float z;
    bool rocket, guide;
    // 100 keeps the piece, and 0 hands its place to objectOther.
    int percentShow;
    bool shown, otherShown;
  };
  const Case cases[] = {
      {"in play, always", StatusGame::play, "Fence", 10.0f, false, false, 100, true, false},
      {"home screen, near edge 30 ahead", StatusGame::menu, "Fence", 30.3f, false, false, 100, false, false},
      {"home screen, farther", StatusGame::menu, "Fence", 31.0f, false, false, 100, true, false},
      {"jetpack, a fence", StatusGame::play, "Fence", 50.0f, true, false, 100, false, false},
      {"jetpack, a train", StatusGame::play, "Train", 50.0f, true, false, 100, true, false},
      {"guide", StatusGame::play, "Fence", 50.0f, false, true, 100, false, false},
      {"gives way", StatusGame::play, "Fence", 50.0f, false, false, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    engine::GameObject* o = Place(c.piece, 0.0f, c.z);
    engine::GameObject* other = Place("BarrierHigh", 5.0f, c.z);
    // Switched off beforehand, so that finding it active later can only come from the piece giving
    // way.
    other->SetActive(false);
    auto* barrier = o->GetComponent<BarrierController>();
    barrier->percentShow = c.percentShow;
    barrier->objectOther = other;
    Modules::statusGame = c.status;
    Modules::useRocket = c.rocket;
    Modules::gameGuide = c.guide ? "YES" : "NO";
    barrier->CallStart();
    EXPECT_EQ(o->activeSelf(), c.shown);
    EXPECT_EQ(barrier->startNow, c.shown);
    EXPECT_EQ(other->activeSelf(), c.otherShown);
    // The stand-by must also have been started, though the test never calls its CallStart.
    EXPECT_EQ(other->GetComponent<BarrierController>()->startNow, c.otherShown);
  }
}

TEST_F(CrashTest, AMovingTrainStartsWithinRangeAndRetiresFarBehind) {
  Modules::statusGame = StatusGame::play;
  // The train is 20 long, so half of it puts the near edge at 115 when the centre is at 125.
  engine::GameObject* train = Place("TrainMoving", 5.0f, 125.0f);  // near edge 115 ahead
  auto* barrier = train->GetComponent<BarrierController>();
  barrier->CallStart();
  ASSERT_TRUE(barrier->startNow);
  const float worldSpeed = 15.0f;
  const auto nearEdge = [&] { return train->transform().position().z - 0.5f * barrier->lengthBarrier; };

  // Out of range it only rides along with the world.
  float z = train->transform().position().z;
  for (int i = 0; i < 30; ++i) Carry(train, worldSpeed);
  EXPECT_NEAR(train->transform().position().z, z - 30 * kFrame * worldSpeed, 1e-3f);

  // The condition itself moves the train, a frame's worth of world speed per check, until the near
  // edge is under 99. Any driving it does on the way is left out, because z is read again
  // afterwards.
  ASSERT_GT(FramesUntil([&] {
              train->transform().Translate({0.0f, 0.0f, -worldSpeed * kFrame});
              return nearEdge() < 99.0f;
            }),
            0);
  // In range it drives on its own: speedMove x speedGame more every physics step.
  z = train->transform().position().z;
  const float t0 = engine::Time::time();
  for (int i = 0; i < 60; ++i) Carry(train, worldSpeed);
  // Physics runs in whole steps while this quotient may be fractional, so the check below allows
  // one step's drive, 0.15 x speedGame, either way.
  const float steps = (engine::Time::time() - t0) / engine::Time::fixedDeltaTime();
  EXPECT_NEAR(z - train->transform().position().z, 60 * kFrame * worldSpeed + steps * 0.15f * Modules::speedGame,
              0.15f * Modules::speedGame + 1e-3f);

  // Gone once its near edge is its length, rangeHireBack and farMoreHide behind.
  const float gone = -barrier->lengthBarrier - Modules::rangeHireBack - barrier->farMoreHide;
  float lastSeen = 0.0f;
  // The limit of 2000 frames ends the loop even if the train never hides. lastSeen keeps the edge
  // from before the final move, which shows that the train went as it crossed the line and not
  // well after it.
  for (int i = 0; i < 2000 && train->activeSelf(); ++i) {
    lastSeen = nearEdge();
    Carry(train, worldSpeed);
  }
  EXPECT_FALSE(train->activeSelf());
  EXPECT_LE(nearEdge(), gone);
  EXPECT_GT(lastSeen, gone - 1.0f);
}

TEST_F(CrashTest, HornAndLightsFireOnceAndOnlyForAHeroInTheLane) {
  // The bus drives in lane 0, so the first round has the hero in its way and the second has him
  // one lane over.
  for (float heroX : {0.0f, 5.0f}) {
    SCOPED_TRACE(heroX);
    Reset();
    Modules::statusGame = StatusGame::play;
    engine::GameObject* hero = world.CreateObject("HeroStandIn");
    hero->transform().SetPosition({heroX, 0.0f, 0.0f});
    Modules::mainCharacter = hero;
    engine::GameObject* bus = Place("BusMoving", 0.0f, 90.0f);
    auto* barrier = bus->GetComponent<BarrierController>();
    engine::GameObject* lights = bus->transform().Find("Front")->gameObject();
    barrier->listLights = lights;
    barrier->CallStart();
    EXPECT_FALSE(lights->activeSelf());  // switched off at placement
    // statusPlay turns true in both rounds: it marks that the check was made, not that the lights
    // came on.
    ASSERT_GT(FramesUntil([&] {
                bus->transform().Translate({0.0f, 0.0f, -15.0f * kFrame});
                return barrier->statusPlay;
              }),
              0);
    EXPECT_LE(bus->transform().position().z, barrier->distancePlay);
    EXPECT_EQ(lights->activeSelf(), heroX == 0.0f);
    // The chance is spent: a hero moving into the lane later changes nothing.
    lights->SetActive(false);
    hero->transform().SetPosition({0.0f, 0.0f, 0.0f});
    for (int i = 0; i < 30; ++i) Carry(bus, 15.0f);
    EXPECT_FALSE(lights->activeSelf());
  }
}

TEST_F(CrashTest, ATunnelLocksTheHeadStartOverheadAndOutlastsARevival) {
  StartRun();
  engine::GameObject* tunnel = Place("Tunnel", 0.0f, 0.0f);
  // Set to true first, so that the false below is the work of CheckCeintBlock.
  Modules::allowUseHoverbike = true;
  hero->CheckCeintBlock();
  EXPECT_FALSE(Modules::allowUseHoverbike);
  // The ground found is the road at 0, not the tunnel's own structure.
  EXPECT_NEAR(hero->GetGroundNear(), 0.0f, 1e-3f);
  // A revival clears a fence but leaves the tunnel standing.
  engine::GameObject* fence = Place("Fence", 0.0f, 5.0f);
  // ClearForReborn is given each direct child, since that is where a piece keeps its parts, but
  // the result is read from the whole piece.
  for (engine::GameObject* o : {tunnel, fence})
    for (engine::Transform* part : o->transform().children()) BarrierInformation::ClearForReborn(*part->gameObject());
  EXPECT_TRUE(tunnel->activeSelf());
  EXPECT_FALSE(fence->activeSelf());
}
