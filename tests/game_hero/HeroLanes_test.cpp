// Lane changes, the command queue and the back move.
#include "HeroFixture.h"

namespace {

using engine::Vec3;

enum Cmd { L, R };

void Send(HeroController* h, Cmd c, bool queue) {
  if (c == L)
    h->MoveLeft(queue);
  else
    h->MoveRight(queue);
}

class HeroLanes : public HeroTest {
 protected:
  // Walks the hero into `lane` from the middle and waits until it stands.
  void GoToLane(int lane) {
    for (int i = 0; i < std::abs(lane); ++i) {
      Send(hero, lane < 0 ? L : R, false);
      ASSERT_GT(FramesUntil([&] { return hero->doneMoveLeftRight; }), 0);
    }
    Frames(20);
  }
};

struct LaneCase {
  int startLane;
  Cmd first;
  Cmd queued;
  int laneAfterFirst;
  int finalLane;
};

TEST_F(HeroLanes, ChangeFromEachLaneThenRunsTheQueuedCommandAtItsEnd) {
  const LaneCase cases[] = {
      {0, L, R, -1, 0},
      {0, R, L, 1, 0},
      {-1, R, R, 0, 1},
      {1, L, L, 0, -1},
      {-1, R, L, 0, -1},
      {1, L, R, 0, 1},
      // A queued move out of the edge lane it just reached is not replayed.
      {0, L, L, -1, -1},
      {0, R, R, 1, 1},
  };
  for (const LaneCase& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.startLane) + (c.first == L ? " left" : " right") + " then " +
                 (c.queued == L ? "left" : "right"));
    Reset();
    StartRun();
    GoToLane(c.startLane);
    ASSERT_EQ(hero->numberLaneOld, c.startLane);
    ASSERT_NEAR(Pos().x, 5.0f * c.startLane, 1e-4f);

    Send(hero, c.first, true);
    EXPECT_FALSE(hero->doneMoveLeftRight);
    EXPECT_EQ(hero->numberLaneNew, c.laneAfterFirst);
    EXPECT_FLOAT_EQ(hero->oldPointBefore.x, 5.0f * c.startLane);
    Frames(3);
    Send(hero, c.queued, true);  // refused while moving: queued
    EXPECT_EQ(hero->addMoreMove, c.queued == L ? 1 : 2);

    ASSERT_GT(FramesUntil([&] { return hero->numberLaneOld == c.laneAfterFirst; }), 0);
    const bool replayed = c.finalLane != c.laneAfterFirst;
    EXPECT_EQ(hero->mesStartMove, replayed);
    EXPECT_EQ(hero->addMoreMove, replayed ? 0 : (c.queued == L ? 1 : 2));
    ASSERT_GT(FramesUntil([&] { return hero->doneMoveLeftRight; }), -1);
    Frames(30);
    EXPECT_EQ(hero->numberLaneOld, c.finalLane);
    EXPECT_NEAR(Pos().x, 5.0f * c.finalLane, 1e-4f);
    EXPECT_NEAR(Pos().z, 0.0f, 1e-5f);
  }
}

TEST_F(HeroLanes, LaneChangeTakesItsDistanceOverItsSpeed) {
  StartRun();
  const float speed = hero->numSpeedAct * hero->speedMoveLeftRight;
  hero->MoveRight(false);
  EXPECT_FLOAT_EQ(hero->speedMove, speed);
  EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::moveNormalRight);
  const int frames = FramesUntil([&] { return hero->doneMoveLeftRight; });
  const float expected = 5.0f / speed;
  EXPECT_NEAR(frames * kFrame, expected, kFrame + 1e-4f);
  // The studio's feel: a lane in a fifth to a quarter of a second.
  EXPECT_GE(expected, 0.2f);
  EXPECT_LE(expected, 0.25f);
}

TEST_F(HeroLanes, OutOfTheEdgeLaneOnlyOnAnOrdinaryRun) {
  StartRun();
  GoToLane(-1);
  // Ordinary run: the move aims outside the road; its side is what stops it.
  hero->MoveLeft(true);
  EXPECT_EQ(hero->numberLaneNew, -2);
  ASSERT_GT(FramesUntil([&] { return hero->doneMoveLeftRight; }), 0);
  EXPECT_NEAR(Pos().x, -10.0f, 1e-4f);
  EXPECT_EQ(Modules::statusGame, StatusGame::play);  // x = -10 is still inside

  struct Case {
    const char* name;
    std::function<void()> set;
  } blocked[] = {{"guide", [] { Modules::gameGuide = "YES"; }},
                 {"jetpack", [] { Modules::useRocket = true; }},
                 {"trampoline", [] { Modules::useJumper = true; }},
                 {"hoverbike", [] { Modules::useCable = true; }},
                 {"bonus road", [] { Modules::useBonus = true; }}};
  for (const Case& c : blocked) {
    SCOPED_TRACE(c.name);
    Reset();
    StartRun();
    GoToLane(1);
    c.set();
    Modules::stepGuide = 9;  // no step awaits this command
    hero->MoveRight(true);
    EXPECT_TRUE(hero->doneMoveLeftRight);
    EXPECT_EQ(hero->addMoreMove, 0);  // dropped, not queued
    hero->MoveLeft(true);             // inwards is fine
    EXPECT_FALSE(hero->doneMoveLeftRight);
  }
}

TEST_F(HeroLanes, QueueKeepsTheLastRefusedCommandOnlyWhenAsked) {
  StartRun();
  hero->MoveLeft(true);
  hero->MoveUp(false);
  EXPECT_EQ(hero->addMoreMove, 0);  // a jump is fine during a lane change
  EXPECT_FALSE(hero->doneJumpHero);
  hero->MoveRight(false);
  EXPECT_EQ(hero->addMoreMove, 0);
  hero->MoveRight(true);
  EXPECT_EQ(hero->addMoreMove, 2);
  hero->MoveLeft(true);
  EXPECT_EQ(hero->addMoreMove, 1);  // a later refusal replaces the earlier one
  hero->MoveUp(true);
  EXPECT_EQ(hero->addMoreMove, 3);

  Modules::statusGame = StatusGame::over;
  hero->MoveDown(true);
  EXPECT_EQ(hero->addMoreMove, 3);  // outside play every command is ignored
  EXPECT_FALSE(hero->isDown);
}

TEST_F(HeroLanes, BackMoveReturnsToTheLaneItCameFromWithoutChangingIt) {
  StartRun();
  hero->MoveRight(true);
  Frames(5);
  ASSERT_GT(Pos().x, 0.5f);
  // A side hit halfway: what the collision rules do.
  hero->BackHero(1.0f);
  hero->doneMoveLeftRight = hero->stopMoveLeftRight = true;
  EXPECT_EQ(hero->numberLaneOld, 0);
  EXPECT_EQ(hero->numberLaneNew, 0);
  EXPECT_EQ(hero->sightCheckBack, -1);
  hero->MoveLeft(true);  // refused while going back
  EXPECT_EQ(hero->addMoreMove, 1);

  const float x0 = Pos().x;
  const int frames = FramesUntil([&] { return hero->doneBackHero; });
  EXPECT_NEAR(frames * kFrame, x0 / (hero->numSpeedAct * hero->speedMoveBack), kFrame + 1e-4f);
  EXPECT_FLOAT_EQ(Pos().x, 0.0f);
  EXPECT_EQ(hero->numberLaneOld, 0);
  EXPECT_TRUE(hero->mesAniRunNow == TypeAniRun::seeSideLeft || hero->mesAniRunNow == TypeAniRun::seeSideRight);
  EXPECT_TRUE(Body()->useGravity);
}

TEST_F(HeroLanes, LeavingTheRoadSidewaysEndsTheRunOnce) {
  int gameOvers = 0, roomResets = 0;
  GameHooks::handleGameOver = [&] { ++gameOvers; };
  GameHooks::resetRoom = [&] { ++roomResets; };
  StartRun();
  Modules::startViewOnline = true;
  hero->MoveLeft(false);
  ASSERT_GT(FramesUntil([&] { return hero->doneMoveLeftRight; }), 0);
  hero->MoveLeft(false);
  ASSERT_GT(FramesUntil([&] { return hero->doneMoveLeftRight; }), 0);
  EXPECT_EQ(gameOvers, 0);
  hero->MoveLeft(false);  // towards x = -15
  ASSERT_GT(FramesUntil([&] { return Modules::statusGame == StatusGame::over; }), 0);
  Frames(30);
  EXPECT_EQ(gameOvers, 1);
  EXPECT_EQ(roomResets, 1);
  EXPECT_FALSE(Modules::startViewOnline);
}

}  // namespace
