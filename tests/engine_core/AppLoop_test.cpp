/*
 * Runs a world through engine::AppLoop without a window and checks what ends a run, which frame
 * sees scripted input, and that a fixed clock converts between epoch seconds and local date-time.
 */
#include "engine/app/AppLoop.h"

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Input.h"

namespace {

class Quitter : public engine::Component {
  ZEM_COMPONENT(Quitter)
  int updates = 0;
  void OnUpdate() override {
    if (++updates == 10) engine::AppLoop::RequestQuit();
  }
};

TEST(AppLoopTest, HeadlessRunsSimulatedSecondsFramesOrUntilQuit) {
  engine::World world;
  engine::HeadlessDriver driver;
  engine::AppLoop loop(world, driver);
  // The limits are frames, then seconds, and a negative one is off. 5 s in 300 frames is 1/60 s
  // each, and 250 physics steps of 0.02 s.
  auto r = loop.Run({-1, 5.0});
  EXPECT_EQ(r.frames, 300);
  EXPECT_NEAR(world.time().time, 5.0, 1e-4);
  EXPECT_EQ(world.time().fixedStepCount, 250);

  r = loop.Run({7, -1.0});
  // Counts this run alone, not 307.
  EXPECT_EQ(r.frames, 7);

  world.CreateObject("Q")->AddComponent<Quitter>();
  r = loop.Run({1000, -1.0});
  EXPECT_TRUE(r.quitRequested);
  // The frame that asks to quit is finished and counted.
  EXPECT_EQ(r.frames, 10);
}

TEST(AppLoopTest, ScriptedInputIsSeenByThatFrameOnly) {
  engine::World world;
  engine::HeadlessDriver driver;
  std::vector<int64_t> downFrames;
  driver.onInput = [](int64_t frame) {
    if (frame == 3) engine::Input::PointerPress({10, 20});
    if (frame == 5) engine::Input::PointerRelease({10, 20});
  };
  engine::AppLoop loop(world, driver);
  loop.afterFrame = [&](engine::World& w) {
    // frameCount has already moved on when afterFrame runs, so one less is the number onInput got.
    if (engine::Input::GetMouseButtonDown()) downFrames.push_back(w.time().frameCount - 1);
  };
  loop.Run({8, -1.0});
  EXPECT_EQ(downFrames, (std::vector<int64_t>{3}));
  EXPECT_FALSE(engine::Input::GetMouseButton());
  engine::Input::Reset();
}

TEST(ClockTest, FixedClockRoundTripsLocalDateTime) {
  const engine::DateTime t{2026, 12, 23, 23, 59, 58};
  engine::Clock::SetFixed(t);
  EXPECT_TRUE(engine::Clock::IsFixed());
  EXPECT_EQ(engine::Clock::Now(), t);
  engine::Clock::SetFixedEpoch(engine::Clock::NowEpoch() + 3);  // past midnight
  EXPECT_EQ(engine::Clock::Now().day, 24);
  EXPECT_EQ(engine::Clock::Now().hour, 0);
  engine::Clock::Release();
  EXPECT_FALSE(engine::Clock::IsFixed());
}

}  // namespace
