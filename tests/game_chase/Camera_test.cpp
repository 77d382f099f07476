// The follow camera: the hand-over from the home-screen moves, the lagged
// follow, the height rule under a roof, pointing at another object and the
// fixed shot.
#include "ChaseFixture.h"
#include "game/GameHooksBind.h"

#include "game/base/GameHooks.h"
#include "game/hero/MenuCameraMove.h"

#include <cmath>
#include <string>

#include "engine/core/Input.h"
#include "engine/render/Renderer.h"

namespace {
class CameraTest : public ChaseTest {
 protected:
  void SetUp() override {
    ChaseTest::SetUp();
    engine::TypeRegistry::Register<MenuCameraMove>();
    rig = world.CreateObject("CameraRig");
    world.BeginBatch();
    engine::GameObject* cam = world.CreateObject("Main Camera", rig);
    moves = cam->AddComponent<MenuCameraMove>();
    moves->playSeconds = 0.5f;
    camera = cam->AddComponent<CameraController>();
    camera->originPoint = moves->playPosition;
    camera->originAngle = moves->playAngles;
    world.EndBatch();
  }
  // Runs the home-screen play move and the hand-over.
  void HandOver() {
    moves->TriPlay();
    for (int i = 0; i < 120 && camera->objectFollow.Get() != Modules::mainCharacter.Get(); ++i) Frame();
    ASSERT_TRUE(camera->mesStartFollow);
    ASSERT_EQ(camera->objectFollow.Get(), Modules::mainCharacter.Get());
  }
  engine::Vec3 CamPos() const { return camera->transform().position(); }

  engine::GameObject* rig = nullptr;
  MenuCameraMove* moves = nullptr;
  CameraController* camera = nullptr;
};
}  // namespace

TEST_F(CameraTest, PollsOnTheHomeScreenAndTakesOverWhenThePlayMoveEnds) {
  Seconds(2.0f);
  EXPECT_FALSE(camera->mesStartFollow);
  EXPECT_TRUE(camera->IsInvoking("CheckDoneAnimation"));
  moves->TriPlay();
  Seconds(0.45f);
  EXPECT_FALSE(camera->mesStartFollow);
  // The move ends at 0.5 s; the next poll, at most 0.1 s later, takes over.
  Seconds(0.2f);
  ASSERT_TRUE(camera->mesStartFollow);
  EXPECT_EQ(camera->objectFollow.Get(), hero);
  EXPECT_FALSE(moves->enabled());
  EXPECT_EQ(camera->deltaPoint, camera->originPoint);
  EXPECT_EQ(camera->originDeltaPoint, camera->originPoint);
  EXPECT_EQ(camera->deltaAngle, camera->originAngle);
  EXPECT_FALSE(camera->IsInvoking());

  // Then it follows the hero with its lag: not there at once, there soon.
  hero->transform().SetPosition({5.0f, 0.0f, 0.0f});
  Frame();
  EXPECT_LT(CamPos().x, 2.5f);
  Seconds(1.5f);
  EXPECT_NEAR(CamPos().x, 5.0f + camera->originPoint.x, 0.02f);
  EXPECT_NEAR(CamPos().z, camera->originPoint.z, 0.02f);
  EXPECT_NEAR(camera->Angles().x, camera->originAngle.x, 0.05f);
}

TEST_F(CameraTest, BackToTheHomeScreenItHandsControlBackAndTakesOverAgain) {
  HandOver();
  world.Destroy(hero);
  Seconds(0.5f);
  const engine::Vec3 still = CamPos();
  Seconds(0.5f);
  EXPECT_EQ(CamPos(), still) << "a destroyed hero leaves the camera where it is";

  camera->CallStart();
  EXPECT_TRUE(moves->enabled());
  EXPECT_EQ(std::string(moves->State()), MenuCameraMove::kStateMenu);
  EXPECT_EQ(camera->deltaPoint, engine::Vec3(0.0f));
  EXPECT_FLOAT_EQ(camera->timeFollow, camera->originTimeFollow);
  // A new run with a new hero.
  engine::GameObject* next = world.CreateObject("Hero2");
  next->AddComponent<HeroController>()->onlyShowMenu = 1;
  Modules::mainCharacter = next;
  HandOver();
  EXPECT_EQ(camera->objectFollow.Get(), next);
}

TEST_F(CameraTest, UnderARoofTheCameraRisesByOnlyPartOfTheHerosHeight) {
  HandOver();
  Modules::statusGame = StatusGame::play;
  const float dy = camera->originPoint.y;
  const struct {
    float heroY;
    bool roof;  // allowUseHoverbike false: something is overhead
    float lowered;
  } cases[] = {
      {4.0f, true, 2.0f},     // (4 + 1) / 2.5
      {14.0f, true, 0.0f},    // at the top of the band the full height again
      {-3.0f, true, 0.0f},    // below -1 the base is -20.7, and -3 is past its band
      {-10.0f, true, 4.28f},  // (-10 + 20.7) / 2.5
      {4.0f, false, 0.0f},    // open sky
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heroY);
    Modules::allowUseHoverbike = !c.roof;
    hero->transform().SetPosition({0.0f, c.heroY, 0.0f});
    Seconds(3.0f);
    EXPECT_NEAR(CamPos().y, c.heroY + dy - c.lowered, 0.02f);
  }
  // Flights follow the full height even under a roof.
  Modules::allowUseHoverbike = false;
  Modules::useRocket = true;
  hero->transform().SetPosition({0.0f, 4.0f, 0.0f});
  Seconds(3.0f);
  EXPECT_NEAR(CamPos().y, 4.0f + dy, 0.02f);
}

TEST_F(CameraTest, FixedShotHoldsThenFollowsWithTheNewLagAndAnotherObjectSkipsTheHeightRule) {
  HandOver();
  Modules::statusGame = StatusGame::play;
  const engine::Vec3 shot(0.0f, 19.5f, -5.5f);
  camera->SetPointAngle(shot, {25.0f, 0.0f, 0.0f}, Modules::timeShowChest, 1.0f);
  hero->transform().SetPosition({5.0f, 2.0f, 0.0f});
  Seconds(1.4f);
  EXPECT_EQ(CamPos(), shot);
  EXPECT_NEAR(camera->Angles().x, 25.0f, 1e-4f);
  Seconds(0.2f);
  EXPECT_TRUE(camera->allowFollow);
  EXPECT_FLOAT_EQ(camera->timeFollow, 1.0f);
  EXPECT_NE(CamPos(), shot);
  camera->ResetTimeFollow();
  EXPECT_FLOAT_EQ(camera->timeFollow, 0.25f);

  // A gate point: plain offsets, whatever is overhead.
  Modules::allowUseHoverbike = false;
  engine::GameObject* gate = world.CreateObject("Gate");
  gate->transform().SetPosition({0.0f, 4.0f, 30.0f});
  camera->SetObjectFollow(gate);
  Seconds(3.0f);
  EXPECT_NEAR(CamPos().y, 4.0f + camera->originPoint.y, 0.02f);
  EXPECT_NEAR(CamPos().z, 30.0f + camera->originPoint.z, 0.02f);
}

TEST_F(CameraTest, TheHerosLinksReachTheCamera) {
  BindGameHooks();
  HandOver();
  ASSERT_TRUE(GameHooks::setTimeFollow);
  GameHooks::setTimeFollow(0.01f);
  EXPECT_FLOAT_EQ(camera->timeFollow, 0.01f);
  GameHooks::resetTimeFollow();
  EXPECT_FLOAT_EQ(camera->timeFollow, 0.25f);
  EXPECT_FLOAT_EQ(GameHooks::originTimeFollow(), 0.25f);
  GameHooks::lowerCameraPitch(100.0f);
  EXPECT_FLOAT_EQ(camera->Angles().x, 0.0f) << "never below 0";
}

TEST_F(CameraTest, ALongLagStillKeepsTheHeroWithinTheHeightLimit) {
  HandOver();
  Modules::useJumper = true;  // a flight: the full height is followed
  camera->maxLagHeight = 2.0f;
  camera->timeFollow = 3.0f;  // a flight's lag grows with the height
  Seconds(1.0f);
  const float rest = CamPos().y - camera->deltaPoint.y;
  // Up 12 units in a few frames, then down again as fast.
  for (int i = 1; i <= 6; ++i) {
    hero->transform().SetPosition({0.0f, 2.0f * static_cast<float>(i), 0.0f});
    Frame();
    EXPECT_LE(hero->transform().position().y - (CamPos().y - camera->deltaPoint.y), 2.0f + 1e-3f);
  }
  for (int i = 5; i >= 0; --i) {
    hero->transform().SetPosition({0.0f, 2.0f * static_cast<float>(i), 0.0f});
    Frame();
    EXPECT_LE((CamPos().y - camera->deltaPoint.y) - hero->transform().position().y, 2.0f + 1e-3f);
  }
  EXPECT_NEAR(rest, 0.0f, 0.05f);
}

TEST_F(CameraTest, TheFrameLimitsTurnThePitchSoTheHeroStaysOnScreenOnEveryShape) {
  engine::Camera* lens = camera->gameObject()->AddComponent<engine::Camera>();
  lens->fieldOfView = 60.0f;
  lens->minHorizontalFieldOfView = 78.0f;
  BindGameHooks();
  HandOver();
  camera->frameTop = 0.5f;
  camera->frameBottom = -0.85f;
  Modules::statusGame = StatusGame::flyScene;    // full height followed, as on a balloon
  camera->UpdateDeltaPoint({0.0f, 6.0f, 0.0f});  // far above the hero
  const struct { int w, h; } shapes[] = {{480, 800}, {1280, 720}, {2560, 1080}, {1080, 2520}};
  // The hero's feet and head on screen, from -1 (bottom) to 1 (top), after a climb's tilt.
  auto climb = [&](int w, int h) {
    engine::Screen::SetSize(w, h);
    for (int i = 0; i < 30; ++i) {
      GameHooks::lowerCameraPitch(5.0f);  // a flight's climb tilts the camera up to the horizon
      Frame();
    }
    const float tanHalf = std::tan(lens->VerticalFieldOfView(static_cast<float>(w) / h) * 0.5f * 3.14159265f / 180.0f);
    const engine::Vec3 eye = CamPos(), feet = hero->transform().position();
    const float pitch = camera->Angles().x * 3.14159265f / 180.0f;
    auto screenY = [&](float y) { return std::tan(std::atan2(y - eye.y, feet.z - eye.z) + pitch) / tanHalf; };
    return std::pair<float, float>(screenY(feet.y), screenY(feet.y + camera->heroHeight));
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    const auto [feet, head] = climb(s.w, s.h);
    EXPECT_GE(feet, -0.85f - 1e-3f);
    EXPECT_LE(head, 0.5f + 1e-3f);
  }
  // Without limits the same climb leaves the hero below the bottom edge of a wide screen.
  camera->frameTop = camera->frameBottom = 0.0f;
  EXPECT_LT(climb(1280, 720).second, -1.0f);
}
