// One-shot sounds from the pooled players: the rising coin pitch, the 0.1 s
// limit, the pool running full, and sound effects off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundLog.h"
#include "engine/EngineTypes.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/sound/AudioSource.h"
#include "game/base/Modules.h"

namespace {

// Plays clips through Modules at chosen moments and compares what reaches the sound device with
// the expected pitch, volume and count. Players fills the shared pool, At sets the clock by hand,
// and SoundLog records each sound that really starts. A call that is dropped therefore leaves no
// entry in the log, while its effect on the coin pitch can still be read from Modules.
class CoinPitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterEngineTypes();
    Modules::ResetToDefaults();
    world.Step(0.0f);  // makes this world the current one
  }
  // Runs while world still exists: the fixture's members are destroyed after TearDown, but the
  // static Modules state lives on into the next test.
  void TearDown() override { Modules::ResetToDefaults(); }

  // The count limits how many sounds can overlap: with one player, a second sound finds none free
  // until the first ends.
  void Players(int n) {
    for (int i = 0; i < n; ++i) {
      engine::GameObject* o = world.CreateObject("Sound" + std::to_string(i));
      o->AddComponent<engine::AudioSource>();
      Modules::audioSource.push_back(o);
    }
  }
  static void At(double seconds) {
    engine::Time::State().time = seconds;
    engine::Time::State().unscaledTime = seconds;
  }

  engine::World world;
  SoundLog log;
};

TEST_F(CoinPitchTest, CoinsOfAStreakRiseInPitchAtMostOneSoundPerTenthAndAPauseStartsAgain) {
  Players(6);
  // A streak starts at 0.75 and each further coin adds 0.04, so the sixth reaches the cap: 0.75 +
  // 5 * 0.04 = 0.95.
  const struct {
    double at;
    bool heard;
    float pitch;  // Modules::pitchCoin afterwards
  } coins[] = {
      {1.0, true, 0.75f},
      {1.2, true, 0.79f},
      {1.4, true, 0.83f},
      {1.6, true, 0.87f},
      {1.8, true, 0.91f},
      {2.0, true, 0.95f},
      {2.2, true, 0.95f},
      {2.4, true, 0.95f},
      {2.45, false, 0.95f},  // 0.05 s after a coin sound:
                             // silent, the pitch stays
      {3.0, true, 0.75f},    // 0.55 s after the last coin: a new streak
      {3.2, true, 0.79f},
      {3.25, false, 0.79f},
  };
  for (const auto& c : coins) {
    SCOPED_TRACE(c.at);
    const size_t before = log.heard.size();
    At(c.at);
    Modules::PlayAudioClipFree("EatCoin", true);
    EXPECT_NEAR(Modules::pitchCoin, c.pitch, 1e-5f);
    ASSERT_EQ(log.heard.size(), before + (c.heard ? 1 : 0));
    if (c.heard) EXPECT_NEAR(log.heard.back().pitch, c.pitch, 1e-5f);
  }
}

TEST_F(CoinPitchTest, AFullPoolDropsTheSoundButTheCoinStillMovesThePitch) {
  Players(1);
  At(1.0);
  Modules::PlayAudioClipFree("audioRocket", false);  // 1.6 s long: the one player is busy
  Modules::PlayAudioClipFree("EatCoin", true);
  At(1.2);
  Modules::PlayAudioClipFree("EatCoin", true);
  EXPECT_EQ(log.Count("EatCoin"), 0);
  EXPECT_NEAR(Modules::pitchCoin, 0.79f, 1e-5f);
  // The streak cannot be timed from this value: measured from 0, the coin at 1.2 would follow a
  // long pause and restart at 0.75, yet the pitch rose to 0.79.
  EXPECT_EQ(Modules::oldTimePlayCoin, 0.0f) << "no coin sound started";
  At(3.0);  // the rocket has ended
  Modules::PlayAudioClipFree("audioButton", false);
  ASSERT_EQ(log.heard.size(), 2u);
  EXPECT_EQ(log.heard.back().pitch, 1.0f) << "ordinary sounds play at their own pitch";
}

TEST_F(CoinPitchTest, WithSoundEffectsOffNothingPlaysButTheMusicStillLoops) {
  Players(3);
  engine::GameObject* camera = world.CreateObject("Main Camera");
  Modules::volumeAction = 0;
  At(1.0);
  for (const char* clip : {"audioButton", "EatCoin", "audioShowMessage"}) Modules::PlayAudioClipFree(clip, false);
  Modules::PlayAudioClipFree("EatCoin", true);
  EXPECT_TRUE(log.heard.empty());

  Modules::volumeBackground = 0;  // music off: it keeps looping, silently
  Modules::PlayAudioClipLoop("audioBackgrond", camera);
  ASSERT_EQ(log.heard.size(), 1u);
  EXPECT_TRUE(log.heard[0].loop);
  EXPECT_EQ(log.heard[0].volume, 0.0f);
  Modules::volumeBackground = 1;
  Modules::PlayAudioClipLoop("audioBackgrond", camera);
  EXPECT_GT(log.heard.back().volume, 0.0f);
  std::vector<engine::AudioSource*> players;
  camera->GetComponentsInChildren(players, true);
  // The camera was created without a player, so the first loop call adds one and the second must
  // reuse it.
  EXPECT_EQ(players.size(), 1u) << "one player, restarted";
}

}  // namespace
