// Touch arithmetic of the main screen on a bare page: thresholds scale with
// the screen, ties count as vertical, one command per press, and two taps
// make a double tap only within 0.25 s.
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "game/GameHooksBind.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/screens/PageMainGame.h"

using engine::Vec2;

namespace {

class SwipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Modules::ResetToDefaults();
    BindGameHooks();
    engine::Screen::SetSize(1080, 1920);
    page = world.CreateObject("Main Camera")->AddComponent<PageMainGame>();
    world.Step(1.0f / 60.0f);
  }
  void TearDown() override {
    engine::Screen::SetSize(480, 800);
    Modules::ResetToDefaults();
    GameHooks::Reset();
  }
  // The direction one press with this drag gives ("" for none).
  std::string Drag(Vec2 delta) {
    const Vec2 start{540.0f, 960.0f};
    page->InputButtonUp();
    page->PressAt(start);
    page->HoldAt(start + delta);
    return page->oldSwipe;
  }
  void Wait(float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += 0.01f) world.Step(0.01f);
  }
  engine::World world;
  PageMainGame* page = nullptr;
};

}  // namespace

TEST_F(SwipeTest, ThresholdsScaleToTheScreenAndTiesCountAsVertical) {
  // Sensitivity 60 takes 2 off the scene's 50: 48 reference pixels, which is
  // 108 px across and 115.2 px up a 1080 x 1920 screen.
  ASSERT_FLOAT_EQ(page->minSwipeDistX, 48.0f);
  ASSERT_FLOAT_EQ(page->minSwipeDistY, 48.0f);
  const struct {
    Vec2 delta;
    const char* direction;
  } cases[] = {
      {{108.0f, 0.0f}, ""},     {{108.5f, 0.0f}, "right"},    {{-108.5f, 10.0f}, "left"},
      {{0.0f, 115.1f}, ""},     {{0.0f, 115.5f}, "up"},       {{0.0f, -115.5f}, "down"},
      {{120.0f, 120.0f}, "up"}, {{-120.0f, -120.0f}, "down"},  // dx == dy is vertical
      {{112.0f, 112.0f}, ""},                                  // vertical, and short of 115.2
      {{0.0f, 0.0f}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Drag(c.delta), c.direction) << c.delta.x << ", " << c.delta.y;
}

TEST_F(SwipeTest, OnePressGivesAtMostOneCommand) {
  const Vec2 start{540.0f, 960.0f};
  page->PressAt(start);
  for (int i = 0; i < 30; ++i) page->HoldAt(start);  // holding still
  EXPECT_EQ(page->oldSwipe, "");
  EXPECT_TRUE(page->firstSwipe);

  page->HoldAt(start + Vec2(200.0f, 0.0f));
  EXPECT_EQ(page->oldSwipe, "right");
  EXPECT_FALSE(page->firstSwipe);
  page->HoldAt(start + Vec2(-400.0f, 0.0f));  // further on, back the other way
  page->HoldAt(start + Vec2(0.0f, 600.0f));
  EXPECT_EQ(page->oldSwipe, "right");

  page->InputButtonUp();
  EXPECT_EQ(page->oldSwipe, "");
  page->PressAt(start);
  page->HoldAt(start + Vec2(0.0f, -300.0f));
  EXPECT_EQ(page->oldSwipe, "down");
}

TEST_F(SwipeTest, SecondTapWithinAQuarterSecondIsADoubleTap) {
  const Vec2 p{300.0f, 500.0f};
  const Vec2 none{-1000.0f, -1000.0f};
  // 0.2 s apart at the same point: the second tap is used up as a double tap.
  page->PressAt(p);
  page->InputButtonUp();
  Wait(0.2f);
  page->PressAt(p);
  EXPECT_EQ(page->oldTap, none);

  Wait(1.0f);
  // 0.3 s apart: the first tap has expired, the second starts a new pair.
  page->PressAt(p);
  Wait(0.3f);
  EXPECT_EQ(page->oldTap, none);
  page->PressAt(p);
  EXPECT_EQ(page->oldTap, p);

  Wait(1.0f);
  // Within the radius (10 px at 480 wide is 22.5 px at 1080) still counts.
  page->PressAt(p);
  page->PressAt(p + Vec2(22.0f, 0.0f));
  EXPECT_EQ(page->oldTap, none);
  page->PressAt(p);
  page->PressAt(p + Vec2(23.0f, 0.0f));
  EXPECT_EQ(page->oldTap, p + Vec2(23.0f, 0.0f));
}

TEST_F(SwipeTest, ALaterTapGetsItsOwnQuarterSecond) {
  // A far second tap restarts the window; the first tap's reset must not
  // cut the new one short.
  const Vec2 a{100.0f, 100.0f}, b{800.0f, 1500.0f};
  page->PressAt(a);
  Wait(0.2f);
  page->PressAt(b);
  Wait(0.1f);  // 0.3 s after a, 0.1 s after b
  page->PressAt(b);
  EXPECT_EQ(page->oldTap, Vec2(-1000.0f, -1000.0f));
}
