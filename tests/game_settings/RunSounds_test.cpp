// Sounds of a run heard through a logging device: footsteps at the stride
// while the hero runs, none at home or while paused; the banner sound each
// time a banner shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "SoundLog.h"
#include "game/hero/HeroController.h"
#include "game/presentation/PlayAudioOnEnable.h"
#include "game_main/MainFixture.h"
#include "platform/SoundFiles.h"

namespace {

class RunSoundsTest : public MainGameTest {
 protected:
  void TearDown() override {
    engine::Sound::SetClipSource({});
    MainGameTest::TearDown();
  }
};

TEST_F(RunSoundsTest, FootstepsFollowTheRunAndStopWhilePaused) {
  const std::string sounds = std::string(ZEM_TEST_BINARY_DIR) + "/sounds";
  if (!std::filesystem::is_directory(sounds)) GTEST_SKIP() << "no sounds in this build";
  platform::UseSoundFolder(sounds);
  StartToHome();
  SoundLog log;
  Frames(120);
  EXPECT_EQ(log.Count("audioFootstep"), 0) << "no steps on the home screen";
  StartRun();
  Frames(60);  // past the first-run guide's first prompt
  log.heard.clear();
  Frames(120);
  // Two seconds at speedGame 0.78 and a 0.3 s stride: five steps.
  const int steps = log.Count("audioFootstep");
  EXPECT_GE(steps, 4);
  EXPECT_LE(steps, 6);

  Page()->ButtonPauseGameClick();
  log.heard.clear();
  Frames(120);
  EXPECT_EQ(log.Count("audioFootstep"), 0) << "paused";
}

TEST_F(RunSoundsTest, ABannerPlaysTheBonusTextSoundEachTimeItShows) {
  StartToHome();
  SoundLog log;
  engine::GameObject* banner = world.Find("MainGame/UI/UIPlay/PanelTextEffectBonus");
  ASSERT_NE(banner, nullptr);
  ASSERT_NE(banner->GetComponent<PlayAudioOnEnable>(), nullptr);
  UiControl::SetActive(world.Find("MainGame/UI/UIPlay"), true);
  for (int i = 0; i < 2; ++i) {
    banner->SetActive(true);
    Frames(40);
    banner->SetActive(false);
    Frame();
  }
  EXPECT_EQ(log.Count("audioBonusText"), 2);
}

}  // namespace
