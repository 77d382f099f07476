// A canvas that fits its reference layout inside the screen: from a 9:21
// phone to a 21:9 monitor the whole 480 x 800 layout shows, and the canvas
// only grows (never shrinks) past it on the long side.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace {

TEST(CanvasFit, TheReferenceLayoutFitsEveryShape) {
  engine::World world;
  auto* canvas = world.CreateObject("UI")->AddComponent<engine::Canvas>();
  canvas->fitInside = true;
  canvas->matchWidthOrHeight = 1.0f;  // unused when fitting inside
  struct Case {
    int w, h;
    float scale;
  };
  for (const Case& c : {Case{480, 800, 1.0f}, Case{720, 1280, 1.5f}, Case{480, 1120, 1.0f}, Case{1280, 720, 0.9f},
                        Case{1120, 480, 0.6f}, Case{1440, 3360, 3.0f}}) {
    canvas->Rebuild(c.w, c.h);
    EXPECT_NEAR(canvas->LastScale(), c.scale, 1e-4f) << c.w << "x" << c.h;
    EXPECT_GE(canvas->CanvasSize().x, 480.0f - 0.01f) << c.w << "x" << c.h;
    EXPECT_GE(canvas->CanvasSize().y, 800.0f - 0.01f) << c.w << "x" << c.h;
  }
}

}  // namespace
