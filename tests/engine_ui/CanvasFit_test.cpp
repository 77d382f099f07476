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

namespace {

// A notch of 50 px at the top and a home bar of 30 at the bottom of a
// 480 x 800 screen: the layout fits the 720 px between them, edge-placed and
// centred elements keep out of the covered bands, full stretches reach under.
TEST(CanvasFit, TheSafeAreaHoldsTheLayoutAndBackgroundsReachUnderTheNotch) {
  engine::World world;
  engine::GameObject* root = world.CreateObject("UI");
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->fitInside = true;
  auto add = [&](engine::GameObject* parent, const char* name, engine::Vec2 aMin, engine::Vec2 aMax,
                 engine::Vec2 size) {
    engine::GameObject* o = world.CreateObject(name);
    o->transform().SetParent(&parent->transform(), false);
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->anchorMin = aMin;
    rt->anchorMax = aMax;
    rt->pivot = (aMin + aMax) * 0.5f;
    rt->sizeDelta = size;
    return o;
  };
  engine::GameObject* back = add(root, "Back", {0, 0}, {1, 1}, {0, 0});
  engine::GameObject* topBar = add(back, "TopBar", {0, 1}, {1, 1}, {0, 60});
  engine::GameObject* corner = add(topBar, "Corner", {1, 1}, {1, 1}, {50, 50});
  engine::GameObject* middle = add(back, "Middle", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
  engine::GameObject* inset = add(back, "Inset", {0, 0}, {1, 1}, {-20, -20});
  // Rows hung off a zero-sized hub in the middle, and off one at the top edge.
  engine::GameObject* hub = add(back, "Hub", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  engine::GameObject* row = add(hub, "Row", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40});
  row->transform().SetLocalPosition({0, -300, 0});
  engine::GameObject* label = add(row, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 30});
  engine::GameObject* topHub = add(back, "TopHub", {0.5f, 1}, {0.5f, 1}, {0, 0});
  engine::GameObject* topRow = add(topHub, "TopRow", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40});
  topRow->transform().SetLocalPosition({0, -40, 0});

  const engine::ScreenInsets notch{50, 0, 30, 0};
  canvas->Rebuild(480, 800, notch);
  EXPECT_NEAR(canvas->LastScale(), 0.9f, 1e-4f);  // 720 / 800
  const float s = canvas->LastScale();
  auto rect = [&](engine::GameObject* o) { return canvas->ScreenRectOf(o); };
  EXPECT_NEAR(rect(back).min.y, 0.0f, 0.01f);  // under the home bar too
  EXPECT_NEAR(rect(back).max().y, 800.0f, 0.01f);
  EXPECT_NEAR(rect(topBar).max().y, 750.0f, 0.01f);  // below the notch
  EXPECT_NEAR(rect(topBar).size.x, 480.0f, 0.01f);   // full width, nothing covers the sides
  EXPECT_NEAR(rect(corner).max().y, 750.0f, 0.01f);
  EXPECT_NEAR(rect(corner).max().x, 480.0f, 0.01f);
  EXPECT_NEAR(rect(middle).center().y, 30.0f + 720.0f * 0.5f, 0.01f);
  EXPECT_NEAR(rect(inset).min.y, 30.0f + 10.0f * s, 0.01f);  // a margin counts from the safe edge
  EXPECT_NEAR(rect(inset).max().y, 750.0f - 10.0f * s, 0.01f);
  EXPECT_NEAR(rect(row).center().y, 30.0f + 360.0f - 300.0f * s, 0.01f);
  EXPECT_NEAR(rect(row).size.y, 40.0f * s, 0.01f);
  EXPECT_NEAR(rect(label).center().y, rect(row).center().y, 0.01f);
  EXPECT_NEAR(rect(topRow).center().y, 750.0f - 40.0f * s, 0.01f);

  // Without insets the same layout is as before.
  canvas->Rebuild(480, 800, {});
  EXPECT_NEAR(rect(corner).max().y, 800.0f, 0.01f);
  EXPECT_NEAR(rect(middle).center().y, 400.0f, 0.01f);
}

TEST(CanvasFit, AWideScreenGrowsTheInterfaceWithinItsLimit) {
  engine::World world;
  auto* canvas = world.CreateObject("UI")->AddComponent<engine::Canvas>();
  canvas->fitInside = true;
  canvas->wideGrowth = 1.3f;
  struct Case {
    int w, h;
    float scale;
  };
  // Portrait keeps the fit; a square, 16:9 and 21:9 grow by the limit (the
  // shorter side alone would give 1.67 times the fit).
  for (const Case& c : {Case{480, 800, 1.0f}, Case{720, 1280, 1.5f}, Case{1280, 720, 0.9f * 1.3f},
                        Case{1680, 720, 0.9f * 1.3f}, Case{800, 800, 1.3f}}) {
    canvas->Rebuild(c.w, c.h);
    EXPECT_NEAR(canvas->LastScale(), c.scale, 1e-3f) << c.w << "x" << c.h;
  }
}

TEST(ScreenInsets, ParsesFourPixelCountsOnly) {
  engine::ScreenInsets in;
  EXPECT_TRUE(engine::ScreenInsets::Parse("60,0,30.5,0", in));
  EXPECT_EQ(in, (engine::ScreenInsets{60, 0, 30.5f, 0}));
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "-1,0,0,0", "a,b,c,d", "1,2,3,4x", "nan,0,0,0"}) {
    engine::ScreenInsets keep{1, 2, 3, 4};
    EXPECT_FALSE(engine::ScreenInsets::Parse(bad, keep)) << bad;
    EXPECT_EQ(keep, (engine::ScreenInsets{1, 2, 3, 4})) << bad;
  }
}

}  // namespace
