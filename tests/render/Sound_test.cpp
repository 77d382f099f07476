// Synthesised clips, the sound players and the SDL_mixer device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/backends/SdlSoundDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/sound/AudioSource.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundSynth.h"

using engine::SoundSynth;

TEST(SoundSynth, EveryClipTheGameNamesIsAudibleBoundedAndRepeatable) {
  const char* named[] = {
      "audioBackgrond",   "audioRoadBonus",   "audioButton",      "audioTapPlay",    "audioOpenBox",
      "audioSwipeMove",   "audioSwipeUp",     "audioSwipeDown",   "audioUpSkis",     "audioCollider",
      "audioColliderDie", "audioSurprise",    "audioShowMessage", "audioRocket",     "audioCable",
      "audioTrapoline",   "audioBrokenGlass", "audioParReborn",   "audioParColSkis", "audioBonusText",
      "audioEatBonusBox", "audioPoStart",     "audioPoNear",      "audioPoFar",      "EatCoin"};
  // The list and the synthesiser must agree in number, so a clip added to ClipNames without a line
  // here fails.
  EXPECT_EQ(SoundSynth::ClipNames().size(), std::size(named));
  for (const char* n : named) {
    SCOPED_TRACE(n);
    const engine::AudioClip c = SoundSynth::Make(n);
    ASSERT_GT(c.samples.size(), 1000u);
    double energy = 0, peak = 0;
    for (float s : c.samples) {
      // This has to come before the peak: std::max(peak, NaN) keeps the old peak, so a NaN sample
      // would slip past the bound below.
      ASSERT_TRUE(std::isfinite(s));
      peak = std::max(peak, static_cast<double>(std::fabs(s)));
      energy += static_cast<double>(s) * s;
    }
    EXPECT_LE(peak, 1.0);
    // The root mean square measures the whole clip, so one loud click in a long silence is not
    // enough to pass.
    EXPECT_GT(std::sqrt(energy / c.samples.size()), 0.01);  // not silence
    // Samples are compared exactly, so any noise in a clip must come out the same on each call.
    EXPECT_EQ(SoundSynth::Make(n).samples, c.samples);
  }
  EXPECT_TRUE(SoundSynth::Make("noSuchClip").samples.empty());
}

TEST(SoundSynth, MusicLoopsAreWholeBarsAndJoinWithoutAJump) {
  for (const char* n : {"audioBackgrond", "audioRoadBonus"}) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(SoundSynth::IsLoop(n));
    const engine::AudioClip c = SoundSynth::Make(n);
    // 4 bars of 4 beats: 8 s at 120 bpm, 6.4 s at 150 bpm.
    EXPECT_NEAR(c.length(), std::string(n) == "audioBackgrond" ? 8.0f : 6.4f, 0.001f);
    // The step over the seam is no bigger than the music's usual steps.
    double maxStep = 0;
    for (size_t i = 1; i < c.samples.size(); ++i)
      maxStep = std::max(maxStep, static_cast<double>(std::fabs(c.samples[i] - c.samples[i - 1])));
    // When the loop restarts, the last sample is followed by the first. With a largest inner step
    // of 0.1, ends of 0.02 and -0.05 differ by 0.07 and pass.
    EXPECT_LE(std::fabs(c.samples.front() - c.samples.back()), maxStep);
  }
  EXPECT_FALSE(SoundSynth::IsLoop("audioButton"));
}

TEST(AudioSource, PlaysForTheClipLengthOverPitchAndUnknownClipsAreErrors) {
  engine::World world;
  engine::GameObject* o = world.CreateObject("Player");
  auto* src = o->AddComponent<engine::AudioSource>();
  src->clip = "EatCoin";
  src->pitch = 0.75f;
  // A lower pitch plays longer: a 0.3 s clip at 0.75 lasts 0.4 s, or 24 frames at 60 per second.
  const float length = engine::Sound::Clip("EatCoin")->length() / 0.75f;
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  const int frames = static_cast<int>(length * 60.0f);
  // One frame short of the end the source must still play; the two steps after the check carry it
  // past the end even when the frame count was rounded down. For 24 frames that is 23 steps, then
  // 25.
  for (int i = 0; i < frames - 1; ++i) world.Step(1.0f / 60.0f);
  EXPECT_TRUE(src->isPlaying());
  world.Step(1.0f / 60.0f);
  world.Step(1.0f / 60.0f);
  EXPECT_FALSE(src->isPlaying());
  src->loop = true;
  src->Play();
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 60.0f);
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  // Setting an unknown name is accepted; the error comes from Play.
  src->clip = "audioNothing";
  EXPECT_THROW(src->Play(), engine::UsageError);
}

TEST(SdlSoundDevice, WithoutADeviceItStaysSilentAndSaysSoOnce) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::vector<std::string> lines;
  engine::SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
  {
    // The inner block destroys the device while the sink is still in place, so anything logged on
    // closing would also count towards the single line expected.
    engine::SdlSoundDevice dev;
    EXPECT_FALSE(dev.Open());
    EXPECT_EQ(dev.Play(*engine::Sound::Clip("audioButton"), 1.0f, 1.0f, false), 0);
    dev.Stop(0);
  }
  // The sink holds a reference to the local lines, so it must be removed before the test returns.
  engine::SetLogSink({});
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("running silent"), std::string::npos);
}

TEST(SdlSoundDevice, PlaysPitchedAndLoopedVoicesOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::SdlSoundDevice dev;
  const bool open = dev.Open();
  // The variable belongs to the whole process, so it is cleared before the skip below can leave
  // the test; later tests then don't inherit the dummy driver.
  unsetenv("SDL_AUDIODRIVER");
  if (!open) GTEST_SKIP() << "SDL has no dummy audio driver here";
  const engine::AudioClip* coin = engine::Sound::Clip("EatCoin");
  const int a = dev.Play(*coin, 1.0f, 0.75f, false);
  // The same clip is started again at another pitch without stopping the first, and each voice
  // must get its own handle. Handles are above 0, since 0 means nothing was played.
  const int b = dev.Play(*coin, 1.0f, 0.79f, false);
  const int music = dev.Play(*engine::Sound::Clip("audioBackgrond"), 0.5f, 1.0f, true);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
  EXPECT_GT(music, 0);
  EXPECT_NE(a, b);
  dev.SetVolume(music, 0.2f);
  dev.Stop(music);
  dev.Stop(music);  // twice is harmless
}
