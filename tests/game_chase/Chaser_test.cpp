// The chaser: its distance stages over a run, after side hits and at the
// catch, the echo of the hero's path, and its reaction clips at a run end.
#include "ChaseFixture.h"

namespace {
// A side hit as the hero's collision rules give it.
void SideHit() { Modules::distanceEnemy -= 1; }
}  // namespace

TEST_F(ChaseTest, RunStartsNearThenDropsBackAndASideHitBringsItBack) {
  MakeChaser();
  Modules::statusGame = StatusGame::play;
  chaser->ReStart(false);
  EXPECT_FLOAT_EQ(ChaserZ(), chaser->pointZNear);
  EXPECT_TRUE(ModelsShown());
  EXPECT_EQ(Playing(), "ChaserRun");

  // The hero's own delayed call, as its restart schedules it.
  heroCtl->Invoke("UpdateFarEnemy", static_cast<float>(Modules::timeFarEnemy));
  Seconds(4.9f);
  EXPECT_FLOAT_EQ(ChaserZ(), chaser->pointZNear);
  EXPECT_TRUE(sounds.empty());
  Seconds(0.2f);
  ASSERT_EQ(Modules::distanceEnemy, 2);
  EXPECT_EQ(Count("audioPoFar"), 1);
  // 15 x 0.78 = 11.7 units per second, taken at the start of the move.
  const float z0 = ChaserZ();
  Modules::speedGame = 1.5f;
  Seconds(1.0f);
  EXPECT_NEAR(z0 - ChaserZ(), 11.7f, 0.25f);
  EXPECT_TRUE(ModelsShown()) << "hidden only once it is far";
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(ChaserZ(), chaser->pointZFar);
  EXPECT_TRUE(ModelsHidden());
  EXPECT_EQ(Count("audioPoFar"), 1);

  // Far, then a side hit: near siren, shown at once, back to the near place.
  SideHit();
  Frame();
  EXPECT_EQ(Count("audioPoNear"), 1);
  EXPECT_TRUE(ModelsShown());
  Seconds(2.0f);
  EXPECT_FLOAT_EQ(ChaserZ(), chaser->pointZNear);
}

TEST_F(ChaseTest, ASideHitDuringTheRetreatTurnsItRoundFromWhereItIs) {
  MakeChaser();
  Modules::statusGame = StatusGame::play;
  chaser->ReStart(false);
  heroCtl->UpdateFarEnemy();
  Seconds(0.5f);
  const float mid = ChaserZ();
  ASSERT_LT(mid, chaser->pointZNear - 1.0f);
  ASSERT_GT(mid, chaser->pointZFar + 1.0f);
  SideHit();
  Frame();
  EXPECT_GT(ChaserZ(), mid);
  EXPECT_TRUE(ModelsShown());
  Seconds(1.0f);
  EXPECT_FLOAT_EQ(ChaserZ(), chaser->pointZNear);
  EXPECT_TRUE(ModelsShown());
  EXPECT_EQ(Count("audioPoFar"), 1);
  EXPECT_EQ(Count("audioPoNear"), 1);
}

TEST_F(ChaseTest, TheCatchPlacesItAtOnceWithoutMoveOrSirenAndItGrabs) {
  MakeChaser();
  Modules::statusGame = StatusGame::play;
  hero->transform().SetPosition({0.0f, 3.0f, 0.0f});
  chaser->ReStart(false);
  heroCtl->UpdateFarEnemy();
  Seconds(3.0f);
  ASSERT_TRUE(ModelsHidden());
  SideHit();
  Seconds(0.2f);
  const float x = chaser->transform().position().x;
  sounds.clear();
  // The second hit is the catch, as the hero's collision rules do it.
  SideHit();
  ASSERT_EQ(Modules::distanceEnemy, 0);
  chaser->SetNearFarPoint(false);
  heroCtl->statusHero = StatusHero::fallC;
  Modules::statusGame = StatusGame::over;
  EXPECT_FLOAT_EQ(ChaserZ(), chaser->pointZNear);
  EXPECT_FLOAT_EQ(chaser->transform().position().y, 3.0f);
  EXPECT_FLOAT_EQ(chaser->transform().position().x, x);
  Frame();
  EXPECT_FALSE(chaser->mesMoveNearFar);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(Playing(), "ChaserAttack");
  EXPECT_TRUE(chaser->overGame);
}

TEST_F(ChaseTest, ReactionClipAtTheRunEndFollowsTheHerosFall) {
  const struct {
    StatusHero status;
    const char* clip;
  } cases[] = {{StatusHero::fallA, "ChaserStan"},
               {StatusHero::fallB, "ChaserStan"},
               {StatusHero::fallC, "ChaserAttack"},
               {StatusHero::run, "ChaserRun"}};
  MakeChaser();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    Modules::statusGame = StatusGame::play;
    heroCtl->statusHero = StatusHero::run;
    chaser->ReStart(false);
    Frame();
    heroCtl->statusHero = c.status;
    Modules::statusGame = StatusGame::over;
    Frame();
    EXPECT_EQ(Playing(), c.clip);
    // Any other status starts nothing and keeps looking.
    EXPECT_EQ(chaser->overGame, c.status != StatusHero::run);
  }
}

TEST_F(ChaseTest, TheEchoRepeatsTheHeroNineStepsLaterAndAfterACrashAimsAtItsOldLane) {
  MakeChaser();
  Modules::statusGame = StatusGame::play;
  chaser->ReStart(false);
  const float x0 = chaser->transform().position().x;
  // Exactly one physics step each, whatever the frame accumulator holds.
  auto step = [&] {
    const int64_t n = world.time().fixedStepCount;
    while (world.time().fixedStepCount == n) world.Step(0.005f);
  };
  for (int i = 0; i < 12; ++i) step();
  hero->transform().SetPosition({-5.0f, 0.0f, 0.0f});
  step();  // records the new x
  for (int i = 1; i <= 8; ++i) {
    step();
    EXPECT_FLOAT_EQ(chaser->pointNewEnemy.x, x0) << "step " << i;
  }
  step();  // nine steps after the recording
  EXPECT_FLOAT_EQ(chaser->pointNewEnemy.x, -5.0f + chaser->pointX);
  EXPECT_LE(chaser->stepHero.size(), static_cast<size_t>(chaser->timeDelayFollow));
  // The x closes in by 20 x frame time per frame.
  for (int i = 0; i < 20; ++i) step();
  EXPECT_NEAR(chaser->transform().position().x, -5.0f + chaser->pointX, 1e-3f);

  heroCtl->oldPointBefore = {5.0f, 0.0f, 0.0f};
  heroCtl->statusHero = StatusHero::fallA;
  Modules::statusGame = StatusGame::over;
  step();
  EXPECT_FLOAT_EQ(chaser->pointNewEnemy.x, 5.0f);
}

TEST_F(ChaseTest, AfterASaveMeItStaysFarAndHiddenAndTheBonusRoadKeepsItHidden) {
  MakeChaser();
  Modules::statusGame = StatusGame::play;
  chaser->ReStart(false);
  Modules::distanceEnemy = 2;  // the save-me puts it far
  chaser->ReStart(false);
  EXPECT_FLOAT_EQ(ChaserZ(), chaser->pointZFar);
  EXPECT_TRUE(ModelsHidden());
  Seconds(3.0f);
  EXPECT_TRUE(ModelsHidden());

  Modules::useBonus = true;
  SideHit();
  Seconds(2.5f);
  EXPECT_FLOAT_EQ(ChaserZ(), chaser->pointZNear) << "its steps and moves go on";
  EXPECT_TRUE(ModelsHidden());
}

TEST_F(ChaseTest, OnTheHomeScreenItIdlesAndDoesNotEcho) {
  MakeChaser();
  Frame();
  EXPECT_EQ(Playing(), "ChaserIdle");
  EXPECT_EQ(chaser->mesRunAniNow, StatusHero::idle);
  Seconds(1.0f);
  EXPECT_TRUE(chaser->stepHero.empty());
  // The start animation asks for its clips' lengths.
  EXPECT_GT(chaser->CallAniMenu(chaser->aniRun, 1.0f), 0.0f);
  EXPECT_EQ(chaser->CallAniMenu("NoSuchClip", 1.0f), 0.0f);
}
