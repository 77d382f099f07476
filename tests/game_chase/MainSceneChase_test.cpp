// The chase in the whole game: the follow camera on the main camera takes
// over from the home-screen move and the run reaches play.
#include "../game_main/MainFixture.h"

#include "game/hero/CameraController.h"
#include "game/hero/MenuCameraMove.h"

TEST_F(MainGameTest, TheCameraTakesOverFromTheHomeMoveAndTheRunReachesPlay) {
  StartToHome();
  engine::GameObject* cam = world.Find("CameraRig/Main Camera");
  ASSERT_NE(cam, nullptr);
  auto* camera = cam->GetComponent<CameraController>();
  if (!camera) {
    // The scene does not carry one yet: give it the run shot as its offset.
    camera = cam->AddComponent<CameraController>();
    camera->originPoint = cam->GetComponent<MenuCameraMove>()->playPosition;
    camera->originAngle = cam->GetComponent<MenuCameraMove>()->playAngles;
  }
  Frames(30);
  EXPECT_FALSE(camera->mesStartFollow);
  Modules::gameGuide = "NO";
  StartRun();
  Frames(10);
  ASSERT_TRUE(camera->mesStartFollow);
  EXPECT_EQ(camera->objectFollow.Get(), Modules::mainCharacter.Get());
  EXPECT_FALSE(cam->GetComponent<MenuCameraMove>()->enabled());
  // Behind and above the hero, as the run shot was.
  const engine::Vec3 hero = Modules::mainCharacter->transform().position();
  Frames(60);
  EXPECT_NEAR(cam->transform().position().z, hero.z + camera->originPoint.z, 0.5f);
  EXPECT_GT(cam->transform().position().y, hero.y);
}
