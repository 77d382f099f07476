// The interface renderer: images with fills, pictures, pressed buttons, cached labels.
#include <unistd.h>

#include <filesystem>

#include "GlFixture.h"
#include "engine/backends/ImageIo.h"
#include "engine/backends/UiRenderer.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace {

// A canvas over a black camera-less screen, holding `children`.
std::string CanvasScene(const std::string& children) {
  // The "Filled" template lets a test copy an Image object and set only the fields it cares about.
  // The children are pasted in as they are, so they must be JSON objects parted by commas.
  return R"({"templates": [{"name": "Filled", "components": [{"type": "RectTransform"}, {"type": "Image"}]}],
    "objects": [{"name": "Env", "components": [{"type": "Environment", "skyHorizon": [0, 0, 0, 1]}]},
    {"name": "Canvas", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Canvas", "matchWidthOrHeight": 0}], "children": [)" +
         children + "]}]}";
}

// Has no braces, because it is pasted among the other fields of a RectTransform. Anchors from 0 to
// 1 with no extra size stretch the rectangle over the whole canvas.
const char* kFullRect = R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])";

}  // namespace

TEST_F(GlTest, ImageFillAmountsCutTheRectangle) {
  struct Case {
    const char* fill;
    // Each flag tells whether that half may be lit; a sample point is red only when both halves it
    // lies in are. Vertical at 0.5 lights the bottom half, so both lower points are red and the
    // upper one is not.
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
    // A new world for each case, so that the bar of the case before is not drawn underneath.
    engine::World w;
    content::DataLoader(w).LoadText(
        CanvasScene(R"({"name": "Bar", "copy": "Filled", "set": {"RectTransform": {)" + std::string(kFullRect) +
                    R"(}, "Image": {"type": "Filled", "color": [1, 0, 0, 1], )" + c.fill + "}}}"),
        "fill.json");
    Driver()->Draw(w);
    engine::GlRenderer::ReadPixels(kW, kH, pixels);
    // Rows count from the bottom, so kH / 4 lies in the lower half and 3 * kH / 4 in the upper.
    EXPECT_EQ(IsRed(At(kW / 4, kH / 4)), c.leftLit && c.bottomLit);
    EXPECT_EQ(IsRed(At(3 * kW / 4, kH / 4)), c.rightLit && c.bottomLit);
    EXPECT_EQ(IsRed(At(3 * kW / 4, 3 * kH / 4)), c.rightLit && c.topLit);
  }
}

TEST_F(GlTest, PictureNamedByASpriteComesFromThePictureFolderOnly) {
  // A red picture in the folder, and one beside it that no name may reach.
  namespace fs = std::filesystem;
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("zem_pictures_" + std::to_string(::getpid()));
  fs::create_directories(root / "icons");
  // Four opaque red pixels of four bytes each, for a 2x2 picture.
  const std::vector<uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  ASSERT_TRUE(engine::WritePngBottomUp((root / "icons" / "redIcon.png").string(), 2, 2, red));
  ASSERT_TRUE(engine::WritePngBottomUp((root / "outside.png").string(), 2, 2, red));
  engine::UiRenderer& ui = Driver()->ui();
  // Kept so that the end of the test can put the folder back for whoever draws with this renderer
  // next.
  const std::string keptDir = ui.spriteDir;
  ui.spriteDir = (root / "icons").string();
  std::vector<std::string> lines;
  // The sink writes to the local `lines` by reference, so it must be taken out again before this
  // function returns.
  engine::SetLogSink([&](std::string_view l) { lines.emplace_back(l); });

  // The image colour is white, so a red pixel proves that the picture was used and a white one
  // that it was not. "../outside" leads to a file that exists, so its white result comes from the
  // refusal and not from a missing file.
  struct Case {
    const char* sprite;
    bool pictured;
  } cases[] = {{"redIcon", true}, {"../outside", false}, {"./../outside", false}, {"..", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    engine::World w;
    content::DataLoader(w).LoadText(
        CanvasScene(R"({"name": "Pic", "copy": "Filled", "set": {"RectTransform": {)" + std::string(kFullRect) +
                    R"(}, "Image": {"color": [1, 1, 1, 1], "sprite": ")" + c.sprite + R"("}}})"),
        "picture.json");
    // The second frame asks for the same sprite again, which would show a message repeated per
    // frame.
    for (int frame = 0; frame < 2; ++frame) {
      Driver()->Draw(w);
      engine::GlRenderer::ReadPixels(kW, kH, pixels);
      const Rgba p = At(kW / 2, kH / 2);
      if (c.pictured)
        EXPECT_TRUE(IsRed(p));
      else  // the plain rectangle in the image's colour
        EXPECT_TRUE(p.r > 250 && p.g > 250 && p.b > 250);
    }
    // A refused name is told once, not every frame.
    long told = 0;
    // `lines` grows over all cases, so the name is matched with both its quotes: "../outside" in
    // quotes is not found in a line about "./../outside", nor ".." in a line about either.
    for (const std::string& l : lines) told += l.find(std::string("\"") + c.sprite + "\"") != std::string::npos;
    EXPECT_EQ(told, c.pictured ? 0 : 1);
  }
  engine::SetLogSink({});
  ui.spriteDir = keptDir;
  fs::remove_all(root);
}

TEST_F(GlTest, PressedButtonDrawsWithItsPressedTint) {
  // Not called again by name, but it is tied to the fixture's world and must live as long as the
  // steps below.
  engine::UiSystem ui(world);
  Load(CanvasScene(
      R"({"name": "Button", "components": [{"type": "RectTransform", )" + std::string(kFullRect) +
      R"(}, {"type": "Image", "color": [1, 1, 1, 1]}, {"type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1]}]})"));
  world.Step(1.0f / 60.0f);
  Draw();
  EXPECT_GT(At(kW / 2, kH / 2).r, 250);
  // Each change of the pointer takes the same order: a new input frame, the event, a step that
  // lets the interface react, then the drawing that shows it.
  engine::Input::BeginFrame();
  engine::Input::PointerPress({kW / 2.0f, kH / 2.0f});
  world.Step(1.0f / 60.0f);
  Draw();
  // Half of 255 is 127.5; the margin of 3 leaves room for rounding.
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
  // The counters cover the latest Draw only: they read 1, then 0, then 1 again over the draws of
  // this test.
  EXPECT_EQ(Driver()->renderer().Stats().textUploads, 1);
  // Rich text: the red word is drawn red, the number white.
  bool red = false, white = false;
  // Letters have gaps, so the whole middle row is scanned and one matching pixel is enough. The
  // green channel tells white from red, as both have a high red.
  for (int x = 0; x < kW; ++x) {
    red |= IsRed(At(x, kH / 2));
    white |= At(x, kH / 2).r > 240 && At(x, kH / 2).g > 240;
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(white);
  Draw();
  EXPECT_EQ(Driver()->renderer().Stats().textUploads, 0);
  // The hit shows that the label was drawn from the cache, and not merely left out.
  EXPECT_EQ(Driver()->renderer().Stats().textCacheHits, 1);
  text->text = "<color=red>SCORE</color> 121";
  Draw();
  EXPECT_EQ(Driver()->renderer().Stats().textUploads, 1);
  // A tint (a pressed button's label) does not make a new bitmap.
  text->tint = {0.5f, 0.5f, 0.5f, 1.0f};
  Draw();
  EXPECT_EQ(Driver()->renderer().Stats().textUploads, 0);
}
