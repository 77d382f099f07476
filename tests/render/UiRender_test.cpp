// The interface renderer: images with fills, pressed buttons, cached labels.
#include "GlFixture.h"
#include "engine/backends/UiRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace {

// A canvas over a black camera-less screen, holding `children`.
std::string CanvasScene(const std::string& children) {
  return R"({"templates": [{"name": "Filled", "components": [{"type": "RectTransform"}, {"type": "Image"}]}],
    "objects": [{"name": "Env", "components": [{"type": "Environment", "skyHorizon": [0, 0, 0, 1]}]},
    {"name": "Canvas", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Canvas", "matchWidthOrHeight": 0}], "children": [)" +
         children + "]}]}";
}

const char* kFullRect = R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])";

}  // namespace

TEST_F(GlTest, ImageFillAmountsCutTheRectangle) {
  struct Case {
    const char* fill;
    bool leftLit, rightLit, topLit, bottomLit;
  } cases[] = {
      {R"("fillMethod": "Horizontal", "fillAmount": 0.5)", true, false, true, true},
      {R"("fillMethod": "Horizontal", "fillAmount": 0.5, "fillOrigin": 1)", false, true, true, true},
      {R"("fillMethod": "Vertical", "fillAmount": 0.5)", true, true, false, true},
      {R"("fillMethod": "Radial360", "fillAmount": 0.5)", false, true, true, true},  // top, clockwise: right half
      {R"("fillMethod": "Horizontal", "fillAmount": 0)", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    engine::World w;
    content::DataLoader(w).LoadText(
        CanvasScene(R"({"name": "Bar", "copy": "Filled", "set": {"RectTransform": {)" + std::string(kFullRect) +
                    R"(}, "Image": {"type": "Filled", "color": [1, 0, 0, 1], )" + c.fill + "}}}"),
        "fill.json");
    Driver()->Draw(w);
    engine::GlRenderer::ReadPixels(kW, kH, pixels);
    EXPECT_EQ(IsRed(At(kW / 4, kH / 4)), c.leftLit && c.bottomLit);
    EXPECT_EQ(IsRed(At(3 * kW / 4, kH / 4)), c.rightLit && c.bottomLit);
    EXPECT_EQ(IsRed(At(3 * kW / 4, 3 * kH / 4)), c.rightLit && c.topLit);
  }
}

TEST_F(GlTest, PressedButtonDrawsWithItsPressedTint) {
  engine::UiSystem ui(world);
  Load(CanvasScene(R"({"name": "Button", "components": [{"type": "RectTransform", )" + std::string(kFullRect) +
                   R"(}, {"type": "Image", "color": [1, 1, 1, 1]}, {"type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1]}]})"));
  world.Step(1.0f / 60.0f);
  Draw();
  EXPECT_GT(At(kW / 2, kH / 2).r, 250);
  engine::Input::BeginFrame();
  engine::Input::PointerPress({kW / 2.0f, kH / 2.0f});
  world.Step(1.0f / 60.0f);
  Draw();
  EXPECT_NEAR(At(kW / 2, kH / 2).r, 128, 3);
  engine::Input::BeginFrame();
  engine::Input::PointerRelease({kW / 2.0f, kH / 2.0f});
  world.Step(1.0f / 60.0f);
  Draw();
  EXPECT_GT(At(kW / 2, kH / 2).r, 250);
}

TEST_F(GlTest, UnchangedLabelIsRasterisedOnceAndAChangeRedrawsIt) {
  Load(CanvasScene(R"({"name": "Label", "components": [{"type": "RectTransform", )" + std::string(kFullRect) +
                   R"(}, {"type": "Text", "text": "<color=red>SCORE</color> 120", "fontSize": 40}]})"));
  auto* text = world.Find("Canvas/Label")->GetComponent<engine::Text>();
  ASSERT_NE(text, nullptr);
  Draw();
  EXPECT_EQ(Driver()->renderer().Stats().textUploads, 1);
  // Rich text: the red word is drawn red, the number white.
  bool red = false, white = false;
  for (int x = 0; x < kW; ++x) {
    red |= IsRed(At(x, kH / 2));
    white |= At(x, kH / 2).r > 240 && At(x, kH / 2).g > 240;
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(white);
  Draw();
  EXPECT_EQ(Driver()->renderer().Stats().textUploads, 0);
  EXPECT_EQ(Driver()->renderer().Stats().textCacheHits, 1);
  text->text = "<color=red>SCORE</color> 121";
  Draw();
  EXPECT_EQ(Driver()->renderer().Stats().textUploads, 1);
  // A tint (a pressed button's label) does not make a new bitmap.
  text->tint = {0.5f, 0.5f, 0.5f, 1.0f};
  Draw();
  EXPECT_EQ(Driver()->renderer().Stats().textUploads, 0);
}
