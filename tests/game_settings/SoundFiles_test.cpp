// The sound files the build makes: every clip the game plays has one, it
// decodes to a sound of a sensible length and level, the music loops join
// without a click, and the game takes its clips from the folder first.
#include "platform/SoundFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundSynth.h"
#include "platform/TempDir.h"

namespace {

const std::string kSounds = std::string(ZEM_TEST_BINARY_DIR) + "/sounds";

std::vector<std::string> GameClips() {
  std::vector<std::string> names = engine::SoundSynth::ClipNames();
  for (const char* extra : {"audioFootstep", "audioHorn", "audioTrain"}) names.push_back(extra);
  return names;
}

float Peak(const engine::AudioClip& c) {
  float m = 0.0f;
  for (float v : c.samples) m = std::max(m, std::fabs(v));
  return m;
}

class SoundFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(kSounds))
      GTEST_SKIP() << "no sounds in this build (fluidsynth, a GM sound font or sox missing)";
  }
  void TearDown() override { engine::Sound::SetClipSource({}); }
};

TEST_F(SoundFilesTest, EveryClipHasAFileOfASensibleLengthAndLevel) {
  for (const std::string& name : GameClips()) {
    SCOPED_TRACE(name);
    engine::AudioClip clip;
    ASSERT_TRUE(platform::LoadOggClip(kSounds + "/" + name + ".ogg", clip));
    const bool music = engine::SoundSynth::IsLoop(name);
    EXPECT_GT(clip.length(), music ? 20.0f : 0.05f);
    EXPECT_LT(clip.length(), music ? 120.0f : 3.0f);
    EXPECT_GT(Peak(clip), 0.2f) << "audible";
    EXPECT_LE(Peak(clip), 1.0f);
  }
}

TEST_F(SoundFilesTest, TheMusicLoopsJoinWithoutAJump) {
  for (const char* name : {"audioBackgrond", "audioRoadBonus"}) {
    SCOPED_TRACE(name);
    engine::AudioClip clip;
    ASSERT_TRUE(platform::LoadOggClip(kSounds + "/" + name + ".ogg", clip));
    // The step from the last sample to the first is no bigger than the
    // steps inside the music.
    float inner = 0.0f;
    for (size_t i = 1; i < clip.samples.size(); ++i)
      inner = std::max(inner, std::fabs(clip.samples[i] - clip.samples[i - 1]));
    EXPECT_LE(std::fabs(clip.samples.front() - clip.samples.back()), inner);
  }
}

TEST_F(SoundFilesTest, TheGameTakesItsClipsFromTheFolderAndFallsBackToTheBuiltInOnes) {
  TempDir dir;
  std::filesystem::copy_file(kSounds + "/EatCoin.ogg", dir.File("EatCoin.ogg"));
  { std::ofstream(dir.File("audioButton.ogg")) << "not a sound"; }
  platform::UseSoundFolder(dir.path.string());
  engine::AudioClip fromFile;
  ASSERT_TRUE(platform::LoadOggClip(dir.File("EatCoin.ogg"), fromFile));
  const engine::AudioClip* coin = engine::Sound::Clip("EatCoin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->samples.size(), fromFile.samples.size());
  EXPECT_EQ(coin->sampleRate, fromFile.sampleRate);
  // A broken file and a missing one: the built-in clip plays instead.
  const engine::AudioClip* button = engine::Sound::Clip("audioButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->samples.size(), engine::SoundSynth::Make("audioButton").samples.size());
  EXPECT_NE(engine::Sound::Clip("audioTapPlay"), nullptr);
  EXPECT_EQ(engine::Sound::Clip("noSuchClip"), nullptr);
}

}  // namespace
