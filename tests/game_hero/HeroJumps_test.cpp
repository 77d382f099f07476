// The jump and its hang, the roll and the fast drop, and what clips do to
// their durations.
#include "HeroFixture.h"

namespace {

using engine::Vec3;

// Checks how jumps, rolls, flights and falls run frame by frame, and how long their clips last.
// Most tests start a run, give the hero a move, then step the world until a flag or height changes
// and compare the frame count with the hero's own tuning. Moves passed true are queued in
// addMoreMove when they cannot start, 3 for a jump and 4 for a roll, and begin when the current
// one ends. Settings in Modules go in after StartRun or Reset, which would otherwise restore the
// defaults.
class HeroJumps : public HeroTest {
 protected:
  // Real seconds a clip lasts at a given factor: 1.05 s of clip with numSpeedAni 1 and factor 1.75
  // takes 0.6 s, or 36 frames. It knows nothing of the added speed or the cap that CallAniNew also
  // takes, so it fits clips played without them.
  float PlayingTime(const AniClip& clip, float speedFactor) const {
    return hero->ClipLength(clip) / (hero->numSpeedAni * speedFactor);
  }
  // May be null for a clip the player does not have, so callers check before using it.
  engine::AnimationState* State(const std::string& clip) const { return hero->aniHero->GetState(clip); }
};

// Follows one jump through rise, hang and fall, with a second jump queued on the way up.
TEST_F(HeroJumps, PlainJumpRisesHangsFallsAndLandsBackToRunning) {
  StartRun();
  // The height is measured from where the hero settled, not from an assumed zero.
  const float y0 = Pos().y;
  hero->MoveUp(true);
  EXPECT_EQ(hero->statusHero, StatusHero::jump);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::jumpNormal);
  EXPECT_FALSE(hero->doneJumpHero);
  EXPECT_FALSE(Body()->useGravity);
  EXPECT_FLOAT_EQ(hero->maxHeightJump, y0 + hero->jumpNormalHeight);
  EXPECT_FLOAT_EQ(hero->speedJump, hero->numSpeedAct * hero->speedJumpNormal);
  hero->MoveUp(true);  // no second jump in the air
  EXPECT_EQ(hero->addMoreMove, 3);

  const int rise = FramesUntil([&] { return Pos().y >= hero->maxHeightJump; });
  ASSERT_GT(rise, 0);
  EXPECT_EQ(hero->addMoreMove, 3);
  // The divisor grows 0.01 a frame, so the rise is a little slower than
  // height / start speed.
  EXPECT_GT(rise * kFrame, hero->jumpNormalHeight / hero->speedJump);
  EXPECT_LT(rise * kFrame, 1.5f * hero->jumpNormalHeight / hero->speedJump);

  const int hang = FramesUntil([&] { return hero->checkFalling; });
  // Timers are seen at frame ends, so each duration in these tests is allowed a frame or two
  // either way.
  EXPECT_NEAR(hang * kFrame, hero->timeFallNormal, 2 * kFrame);
  EXPECT_NEAR(Pos().y, y0 + hero->jumpNormalHeight, 1e-3f);
  EXPECT_TRUE(Body()->useGravity);

  // Landing replays the queued jump at once.
  const int fall = FramesUntil([&] { return hero->addMoreMove == 0; });
  // The -1 of a run that timed out would quietly shorten the sum below.
  ASSERT_GT(fall, 0);
  const float airtime = (rise + hang + fall) * kFrame;
  EXPECT_GT(airtime, 0.75f);
  EXPECT_LT(airtime, 1.1f);
  EXPECT_EQ(hero->statusHero, StatusHero::jump);  // the queued jump took off
  EXPECT_EQ(hero->addMoreMove, 0);
  EXPECT_LT(Pos().y, y0 + 0.5f);  // just off the ground again
}

TEST_F(HeroJumps, FinishedJumpClipHoldsItsPoseUntilLanding) {
  StartRun();
  hero->timeFallNormal = 1.5f;  // a long hang, so the clip ends well before the landing
  hero->MoveUp(false);
  // The jump may use either end of the clip list, so this finds out which one is playing. Should
  // it be neither, the ASSERT below stops the test instead of timing the wrong clip.
  const std::string clip = State(hero->aniJumpNormal[0]) && State(hero->aniJumpNormal[0])->playing
                               ? hero->aniJumpNormal[0]
                               : hero->aniJumpNormal.back();
  ASSERT_TRUE(hero->aniHero->IsPlaying(clip));
  // Jump clips play at 1.75 times the hero's clip speed.
  const float plays = PlayingTime(clip, 1.75f);
  ASSERT_GT(plays, 0.3f);
  // Without a name, IsPlaying asks about the whole player, so this waits until no clip runs.
  const int frames = FramesUntil([&] { return !hero->aniHero->IsPlaying(); });
  EXPECT_NEAR(frames * kFrame, plays, 2 * kFrame);
  Frames(5);
  ASSERT_FALSE(hero->doneJumpHero);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::jumpNormal);  // no return to running in the air
  ASSERT_GT(FramesUntil([&] { return hero->statusHero == StatusHero::run; }), 0);
  Frames(2);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::runNormal);
  EXPECT_TRUE(hero->aniHero->IsPlaying(hero->aniRunNormal));
}

TEST_F(HeroJumps, RollLastsItsClipAndHalvesTheBox) {
  StartRun();
  const Vec3 scale = Box()->transform().localScale();
  const Vec3 place = Box()->transform().localPosition();
  hero->MoveDown(true);
  EXPECT_TRUE(hero->isDown);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::downNormal);
  // Height and centre halve together, which keeps the feet in place: a box 2 high centred at 1
  // spans 0 to 2, and in the roll, 1 high at 0.5, it spans 0 to 1.
  EXPECT_FLOAT_EQ(Box()->transform().localScale().y, scale.y * 0.5f);
  EXPECT_FLOAT_EQ(Box()->transform().localPosition().y, place.y * 0.5f);
  EXPECT_FLOAT_EQ(Box()->transform().localScale().x, scale.x);
  hero->MoveDown(false);  // no roll within a roll
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::downNormal);

  const float plays = PlayingTime(hero->aniDownNormal[0], 1.0f);
  const int frames = FramesUntil([&] { return !hero->isDown; });
  ASSERT_GT(frames, 0);
  EXPECT_NEAR(frames * kFrame, plays, 2 * kFrame);
  EXPECT_FLOAT_EQ(Box()->transform().localScale().y, scale.y);
  EXPECT_FLOAT_EQ(Box()->transform().localPosition().y, place.y);
  EXPECT_EQ(hero->statusHero, StatusHero::run);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::runNormal);
}

// The levels' road is 0.2 thick, and a roll drives the hero down hard: at
// top speed that is more than half the road in one physics step.
TEST_F(HeroJumps, ARollAtTopSpeedOnTheThinRoadStaysOnIt) {
  engine::GameObject* road = world.Find("Ground");
  ASSERT_NE(road, nullptr);
  // Half of 0.2 is 0.1, so the top stays at height 0 like that of the thick ground. This comes
  // before StartRun, so the hero settles on the thin road.
  road->transform().SetPosition({0.0f, -0.1f, 0.0f});
  road->GetComponent<engine::BoxCollider>()->size = {40.0f, 0.2f, 400.0f};
  StartRun();
  for (const float speed : {1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(speed);
    Modules::speedGame = speed;
    hero->MoveDown(true);
    ASSERT_TRUE(hero->isDown);
    float lowest = hero->transform().position().y;
    FramesUntil([&] {
      // Sampled every frame, because a dip through the road that is corrected before the roll ends
      // would be missed by a single check afterwards.
      lowest = std::min(lowest, hero->transform().position().y);
      return !hero->isDown;
    });
    // Allows the feet to sink a quarter of the road's thickness.
    EXPECT_GT(lowest, -0.05f);
    EXPECT_GT(hero->transform().position().y, -0.05f);
  }
}

TEST_F(HeroJumps, RollQueuedDuringARollStartsAsTheFirstEnds) {
  StartRun();
  hero->MoveDown(false);
  hero->MoveDown(true);
  EXPECT_EQ(hero->addMoreMove, 4);
  const float plays = PlayingTime(hero->aniDownNormal[0], 1.0f);
  // The queue emptying marks the handover. isDown cannot, since the second roll has already set it
  // again by then.
  const int frames = FramesUntil([&] { return hero->addMoreMove == 0; });
  EXPECT_NEAR(frames * kFrame, plays, 2 * kFrame);
  EXPECT_TRUE(hero->isDown);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::downNormal);
}

TEST_F(HeroJumps, SwipeUpDuringARollEndsItAndJumps) {
  StartRun();
  const float fullY = Box()->transform().localScale().y;
  hero->MoveDown(false);
  Frames(5);
  hero->MoveUp(false);
  EXPECT_FALSE(hero->isDown);
  // The full box must be back before the jump, or the hero would fly with the halved one.
  EXPECT_FLOAT_EQ(Box()->transform().localScale().y, fullY);
  EXPECT_TRUE(hero->mesStartJump);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::jumpNormal);
}

TEST_F(HeroJumps, SwipeDownDuringTheRiseCutsItAndDropsFast) {
  StartRun();
  hero->MoveUp(false);
  // A tenth of a second, which leaves the hero off the ground but still rising.
  Frames(6);
  const float y = Pos().y;
  ASSERT_GT(y, 0.5f);
  hero->MoveDown(false);
  EXPECT_FALSE(hero->mesStartJump);
  EXPECT_TRUE(hero->doneJumpHero);
  EXPECT_TRUE(hero->isDown);
  // The drop scales with the game speed: at speedGame 1.5 and numSpeedAct 1 it is 30 units a
  // second.
  EXPECT_FLOAT_EQ(Body()->velocity.y, -20.0f * Modules::speedGame * hero->numSpeedAct);
  EXPECT_TRUE(Body()->useGravity);
  Frames(2);  // at least one physics step
  EXPECT_LT(Pos().y, y);
  // Down in a few frames, and the roll goes on on the ground.
  ASSERT_GT(FramesUntil([&] { return Pos().y < 0.05f; }, 30), 0);
  // The roll began in the air, and touching the ground must not end it.
  EXPECT_TRUE(hero->isDown);
}

TEST_F(HeroJumps, JumpShoesUnderALowCeilingJumpPlainButStillResetTheirHang) {
  struct Case {
    const char* name;
    float ceilingBottom;  // above the take-off point; <= 0: none
    float expectedRise;
    // Used as a switch: above 0 expects the plain jump's speed, 0 that of the jump shoes. The
    // amount itself is not compared.
    float expectedSpeedFactor;
  };
  const Case cases[] = {
      {"open sky", 0.0f, 7.0f, 0.0f},
      {"high ceiling", 12.0f, 7.0f, 0.0f},
      {"low ceiling", 9.0f, 5.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.ceilingBottom > 0.0f) {
      engine::GameObject* roof = world.CreateObject("Roof");
      // The roof is 1 high, so its centre lies half a unit above the wanted underside: 9 puts it
      // at 9.5.
      roof->transform().SetPosition({0.0f, c.ceilingBottom + 0.5f, 0.0f});
      roof->AddComponent<engine::BoxCollider>()->size = {4.0f, 1.0f, 4.0f};
    }
    StartRun();
    Modules::usePower = true;
    // A stale count, planted so that zero after the jump proves the reset, in the low-ceiling case
    // too.
    hero->countTimeFallPower = 5.0f;
    const float y0 = Pos().y;
    hero->MoveUp(false);
    EXPECT_FLOAT_EQ(hero->countTimeFallPower, 0.0f);
    EXPECT_NEAR(hero->maxHeightJump - y0, c.expectedRise, 1e-4f);
    const float factor = c.expectedSpeedFactor > 0.0f ? hero->speedJumpNormal : hero->speedJumpPower;
    EXPECT_FLOAT_EQ(hero->speedJump, hero->numSpeedAct * factor);
    // The jump-shoes clip loops through the long hang.
    EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::jumpPower);
    EXPECT_EQ(State(hero->aniJumpPower[0])->wrapMode, engine::WrapMode::Loop);
  }
}

TEST_F(HeroJumps, JumpShoesHangLongerAtTheTop) {
  StartRun();
  Modules::usePower = true;
  hero->MoveUp(false);
  ASSERT_GT(FramesUntil([&] { return Pos().y >= hero->maxHeightJump; }), 0);
  const int hang = FramesUntil([&] { return hero->checkFalling; });
  // The two hang times add up. Each can round to a frame, hence the wider margin.
  EXPECT_NEAR(hang * kFrame, hero->timeFallPower + hero->timeFallNormal, 3 * kFrame);
}

TEST_F(HeroJumps, FlightsClimbToTheirHeightAndNeverJumpOrRoll) {
  StartRun();
  // Puts the hero into the jetpack state by hand, then calls JumpHero directly to take off.
  Modules::useRocket = true;
  hero->typeAniRun = TypeAniRun::runRocket;
  std::vector<float> lags;
  GameHooks::setTimeFollow = [&](float v) { lags.push_back(v); };
  hero->JumpHero();
  EXPECT_TRUE(Body()->isKinematic);
  // The target is the flight height itself, with no take-off height added as in a plain jump.
  EXPECT_FLOAT_EQ(hero->maxHeightJump, hero->jumpRocketHeight);
  hero->MoveUp(true);
  hero->MoveDown(false);
  EXPECT_FALSE(hero->isDown);
  // The 3 is from the upward swipe, which was queued. The downward one, passed false, neither
  // rolls nor replaces it.
  EXPECT_EQ(hero->addMoreMove, 3);
  hero->MoveRight(false);  // lanes change in the air, with the flight's side clip
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::moveRocketRight);

  bool flightPanel = true;
  GameHooks::flightPanelShown = [&] { return flightPanel; };
  ASSERT_GT(FramesUntil([&] { return Pos().y >= hero->jumpRocketHeight; }), 0);
  ASSERT_FALSE(lags.empty());
  // At a height of 20 the lag would be about 0.4.
  EXPECT_NEAR(lags.back(), 0.02f * Pos().y, 0.05f);  // the camera lag grows with the height
  Frames(120);
  EXPECT_FALSE(hero->checkFalling);  // stays up while the jetpack panel shows
  EXPECT_TRUE(Modules::useRocket);
  flightPanel = false;
  // Hiding the panel is what ends the flight: the flag, the clip and the kinematic body all change
  // with the fall.
  ASSERT_GT(FramesUntil([&] { return hero->checkFalling; }), 0);
  EXPECT_FALSE(Modules::useRocket);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::fallRocket);
  EXPECT_FALSE(Body()->isKinematic);
}

TEST_F(HeroJumps, RunningOffARoofFallsOnlyWhenTheGroundIsFar) {
  for (float roofTop : {8.0f, 3.0f}) {
    SCOPED_TRACE(roofTop);
    Reset();
    engine::GameObject* roof = world.CreateObject("Roof");
    roof->transform().SetPosition({0.0f, roofTop - 0.5f, 0.0f});
    roof->AddComponent<engine::BoxCollider>()->size = {6.0f, 1.0f, 10.0f};
    StartRun("001", roofTop);
    ASSERT_NEAR(Pos().y, roofTop, 0.05f);
    // The hero has to be registered as standing on this roof before it moves away, or the test
    // would not be about leaving it.
    ASSERT_EQ(hero->checkEnterExitCol, roof->InstanceId());
    // The world streams towards the hero until the roof is behind it.
    bool fell = false;
    for (int i = 0; i < 120 && Pos().y > 0.05f; ++i) {
      // A third of a unit a frame. The roof reaches 5 units past the hero, so its edge passes him
      // after about 15 frames.
      roof->transform().Translate({0.0f, 0.0f, -20.0f * kFrame});
      Frames(1);
      // Kept once seen, because landing clears the flag again.
      fell = fell || hero->checkFalling;
    }
    // The road is at 0, so this sum is the probe's height above it. With a probe 1 unit up, the
    // roof at 8 gives 9 and a fall, the one at 3 gives 4 and none.
    const bool far = roofTop + hero->pointCheckRay->transform().localPosition().y > 5.5f;
    EXPECT_EQ(fell, far);
    ASSERT_GT(FramesUntil([&] { return Pos().y < 0.05f && !hero->checkFalling; }), 0);
    EXPECT_EQ(hero->statusHero, StatusHero::run);
  }
}

TEST_F(HeroJumps, ClipSpeedsFollowTheTable) {
  StartRun();
  struct Case {
    TypeAniRun type;
    const AniClip* clip;
    bool loop;
    float more, add, max;
    float speed;
  };
  Modules::moreSpeedAni = 0.5f;
  Modules::maxSpeedAni = 1.75f;
  const float a = hero->numSpeedAni;
  // In these rows the speed is a times more, plus add, cut at max; a negative max means no cap.
  // With a at 1.5 the run clip would reach 2.0 and is held at 1.75.
  const Case cases[] = {
      {TypeAniRun::runNormal, &hero->aniRunNormal, true, 1.0f, 0.5f, 1.75f, std::min(a + 0.5f, 1.75f)},
      {TypeAniRun::moveNormalLeft, &hero->aniLeftNormal, false, 0.75f, 0.0f, -1.0f, 0.75f * a},
      {TypeAniRun::dieFront, &hero->aniDieFront, false, 1.0f, 0.0f, -1.0f, a},
      {TypeAniRun::idleMenu, &hero->aniIdleMenu, true, 1.0f, 0.0f, 1.0f, std::min(a, 1.0f)},
  };
  for (const Case& c : cases) {
    hero->CallAniNew(*c.clip, c.type, c.loop, c.more, c.add, c.max);
    engine::AnimationState* s = State(*c.clip);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(hero->mesAniRunNow, c.type);
    EXPECT_FLOAT_EQ(s->speed, c.speed);
    EXPECT_EQ(s->wrapMode, c.loop ? engine::WrapMode::Loop : engine::WrapMode::Once);
    EXPECT_TRUE(s->playing);
  }
  // A missing clip changes nothing, not even the clip now playing.
  hero->CallAniNew("NoSuchClip", TypeAniRun::dieBack, false, 1.0f, 0.0f, -1.0f);
  // The type is still that of the table's last row, so adding a row there changes this line.
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::idleMenu);
  // CallAniMenu returns how long the clip will play, so 3 s of clip at speed 2 gives 1.5, and a
  // clip that is not there gives 0.
  EXPECT_FLOAT_EQ(hero->CallAniMenu(hero->aniOhNoMenu, 2.0f, false), hero->ClipLength(hero->aniOhNoMenu) / 2.0f);
  EXPECT_FLOAT_EQ(hero->CallAniMenu("NoSuchClip", 1.0f, false), 0.0f);
}

TEST_F(HeroJumps, HeroWithoutAPlayerStillMovesAndPlaysNothing) {
  engine::GameObject* bare = world.CreateObject("BareHero");
  bare->AddComponent<engine::Rigidbody>();
  engine::GameObject* box = world.CreateObject("Box", bare);
  box->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
  box->transform().SetLocalScale({1.0f, 2.0f, 0.8f});
  box->AddComponent<engine::BoxCollider>();
  // The fixture's pointer now names the bare hero, so Pos() and Body() read from it.
  hero = bare->AddComponent<HeroController>();
  hero->myCollider = box;
  // No data file fills in the tuning here, so the lane speed is given by hand.
  hero->speedMoveLeftRight = 10.0f;
  Frames(10);
  Modules::statusGame = StatusGame::play;
  hero->ReStart();
  EXPECT_FLOAT_EQ(hero->CallAniMenu(hero->aniIdleMenu, 1.0f, true), 0.0f);
  hero->MoveLeft(false);
  // With no clip to play, the type stays as the restart left it even though the hero is changing
  // lanes.
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::runNormal);
  ASSERT_GT(FramesUntil([&] { return hero->doneMoveLeftRight; }), 0);
  EXPECT_NEAR(Pos().x, -5.0f, 1e-4f);
  hero->MoveDown(false);
  EXPECT_TRUE(hero->isDown);
  EXPECT_FLOAT_EQ(box->transform().localScale().y, 1.0f);
  // With no roll clip to end it, the roll lasts until the next move.
  Frames(30);
  EXPECT_TRUE(hero->isDown);
  hero->MoveRight(false);
  EXPECT_FALSE(hero->isDown);
  EXPECT_FLOAT_EQ(box->transform().localScale().y, 2.0f);
}

TEST_F(HeroJumps, DisplayCopyNeverMovesOrEndsARun) {
  int gameOvers = 0;
  GameHooks::handleGameOver = [&] { ++gameOvers; };
  StartRun();
  // StartRun passed 0 for a playing hero; 2 turns the same object into a display copy without body
  // or box.
  hero->SetupShowMenu(2);
  Frames(1);
  EXPECT_EQ(Body(), nullptr);
  EXPECT_FALSE(hero->myCollider);
  // Far from any lane, so a lane change, or a restart that puts the hero back at x 0, would show
  // at once.
  hero->transform().SetPosition({30.0f, 0.0f, 0.0f});
  hero->MoveLeft(false);
  hero->ReStart();
  Frames(10);
  EXPECT_FLOAT_EQ(Pos().x, 30.0f);
  EXPECT_EQ(gameOvers, 0);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  // Its clips must still play, since showing them is what is left for such a copy to do.
  EXPECT_GT(hero->CallAniMenu(hero->aniIdleMenu, 1.0f, true), 0.0f);
}

}  // namespace
