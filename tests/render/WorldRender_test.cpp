// The world renderer, drawn offscreen at 320x240 and read back.
#include "GlFixture.h"
#include "engine/anim/ParticleEmitter.h"

namespace {

// A camera at the origin looking along +z, an environment without fog
// unless asked, and `extra` objects.
std::string Scene(const std::string& extra, const std::string& env = R"("fog": false)") {
  return R"({"objects": [
    {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"name": "Env", "components": [{"type": "Environment", )" +
         env + R"(}]})" + (extra.empty() ? "" : ",\n" + extra) + "]}";
}

const char* kRedBoxAt5 =
    R"({"name": "Box", "position": [0, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "unlit", "color": [1, 0, 0, 1]}]})";

}  // namespace

TEST_F(GlTest, SceneIsNotBlankAndARedBoxAtTheCentreShowsRed) {
  Load(Scene(std::string(kRedBoxAt5) + R"(,
    {"name": "Ground", "position": [0, -2, 20], "components": [{"type": "MeshRenderer", "mesh": "plane", "size": [20, 1, 40], "color": [0.3, 0.6, 0.3, 1]}]})"));
  Draw();
  EXPECT_TRUE(IsRed(At(kW / 2, kH / 2)));
  // Sky above, lit ground below, the box between: several distinct colours.
  const Rgba top = At(kW / 2, kH - 2), bottom = At(kW / 2, 2), centre = At(kW / 2, kH / 2);
  EXPECT_FALSE(IsRed(top));
  EXPECT_FALSE(IsRed(bottom));
  EXPECT_NE(top.b, bottom.b);
  EXPECT_GT(top.r + top.g + top.b, 0);
  EXPECT_EQ(centre.a, 255);
}

TEST_F(GlTest, CurvedWorldMovesFarGeometryByItsBendNumbers) {
  struct Case {
    const char* bend;
    float dx, dy;  // expected sign of the move of the far box on screen
  } cases[] = {
      {R"("verticalBend": -3)", 0, -1},
      {R"("verticalBend": 3)", 0, 1},
      {R"("horizontalBend": 3)", 1, 0},
      {R"("verticalBend": -3, "verticalBias": 100)", 0, 0},  // the box lies before the bias: no bend
  };
  const std::string farBox =
      R"({"name": "Far", "position": [0, 0, 60], "components": [{"type": "MeshRenderer", "mesh": "box", "size": [4, 4, 4], "material": "unlit", "color": [1, 0, 0, 1]}]})";
  Load(Scene(farBox));
  Draw();
  float x0 = 0, y0 = 0;
  ASSERT_TRUE(RedCentroid(x0, y0));
  EXPECT_NEAR(x0, kW / 2.0f, 2.0f);
  EXPECT_NEAR(y0, kH / 2.0f, 2.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bend);
    engine::World w;
    content::DataLoader(w).LoadText(
        Scene(farBox + R"(, {"name": "Curve", "components": [{"type": "CurvedWorld", )" + std::string(c.bend) + "}]}"),
        "bend.json");
    Driver()->Draw(w);
    engine::GlRenderer::ReadPixels(kW, kH, pixels);
    float x = 0, y = 0;
    ASSERT_TRUE(RedCentroid(x, y));
    // 3 * 60^2 / 1000 = 10.8 units at 60 ahead: about 37 pixels here.
    if (c.dx == 0)
      EXPECT_NEAR(x, x0, 2.0f);
    else
      EXPECT_GT((x - x0) * c.dx, 20.0f);
    if (c.dy == 0)
      EXPECT_NEAR(y, y0, 2.0f);
    else
      EXPECT_GT((y - y0) * c.dy, 20.0f);
  }
}

TEST_F(GlTest, FogFadesFarObjectsToTheFogColourAndLeavesNearOnes) {
  Load(Scene(
      R"({"name": "Near", "position": [-1.2, 0, 5], "components": [{"type": "MeshRenderer", "material": "unlit", "color": [1, 0, 0, 1]}]},
    {"name": "Far", "position": [30, 0, 100], "scale": 30, "components": [{"type": "MeshRenderer", "material": "unlit", "color": [1, 0, 0, 1]}]})",
      R"("fog": true, "fogStart": 10, "fogEnd": 50, "fogColor": [0, 0, 1, 1], "skyHorizon": [0, 1, 0, 1], "skyTop": [0, 1, 0, 1])"));
  Draw();
  // The near box is at 5 units: before the fog starts.
  EXPECT_TRUE(IsRed(At(kW / 2 - 40, kH / 2)));
  // The far one, past the fog's end, is the fog colour.
  const Rgba far = At(kW / 2 + 60, kH / 2);
  EXPECT_LT(far.r, 10);
  EXPECT_GT(far.b, 245);
}

TEST_F(GlTest, BlobShadowIsDarkestAtItsCentre) {
  // Looking straight down on a white floor with a shadow disc on it.
  Load(R"({"objects": [
    {"name": "Cam", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
    {"name": "Env", "components": [{"type": "Environment", "fog": false}]},
    {"name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "plane", "size": [40, 1, 40], "material": "unlit"}]},
    {"name": "Shadow", "position": [0, 0.02, 0], "components": [{"type": "MeshRenderer", "mesh": "disc", "size": [4, 1, 4], "material": "shadow", "color": [0, 0, 0, 0.8]}]}]})");
  Draw();
  const Rgba centre = At(kW / 2, kH / 2), rim = At(kW / 2 + 22, kH / 2), outside = At(kW / 2 + 100, kH / 2);
  EXPECT_LT(centre.r, 80);
  EXPECT_GT(rim.r, centre.r);
  EXPECT_LT(rim.r, outside.r);
  EXPECT_GT(outside.r, 250);
}

TEST_F(GlTest, CameraWithTargetTextureDrawsIntoItAndNotOnTheScreen) {
  Load(Scene(std::string(kRedBoxAt5) + R"(,
    {"name": "LiveCam", "components": [{"type": "Camera", "targetTexture": "live", "targetWidth": 64, "targetHeight": 48}]})"));
  // Only the texture camera sees the box: the screen camera looks away.
  world.Find("Cam")->transform().SetLocalEulerAngles({0, 180, 0});
  Draw();
  EXPECT_FALSE(IsRed(At(kW / 2, kH / 2)));
  std::vector<uint8_t> tex;
  int w = 0, h = 0;
  ASSERT_TRUE(Driver()->renderer().ReadRenderTexture("live", tex, w, h));
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 48);
  const size_t c = (static_cast<size_t>(h / 2) * w + w / 2) * 4;
  EXPECT_GT(tex[c], 200);
  EXPECT_LT(tex[c + 1], 50);
  EXPECT_FALSE(Driver()->renderer().ReadRenderTexture("unknown", tex, w, h));
}

TEST_F(GlTest, EqualMeshAndMaterialDrawAsOneInstancedBatch) {
  std::string boxes;
  for (int i = 0; i < 50; ++i)
    boxes += R"({"name": "B", "position": [)" + std::to_string(i % 10 - 5) + ", " + std::to_string(i / 10 - 2) +
             R"(, 20], "components": [{"type": "MeshRenderer", "color": [0.5, 0.5, 0.5, 1]}]},
             {"name": "S", "position": [0, 0, 30], "components": [{"type": "MeshRenderer", "mesh": "sphere"}]},)";
  boxes += R"({"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer"}]})";
  Load(Scene(boxes));
  Draw();
  const engine::RenderStats& s = Driver()->renderer().Stats();
  EXPECT_EQ(s.instances, 100);
  // Sky, one draw for the 50 boxes, one for the 50 spheres.
  EXPECT_EQ(s.drawCalls, 3);
}

TEST_F(GlTest, ParticlesDrawAsSoftCameraFacingDots) {
  Load(Scene(
      R"({"name": "Sparks", "position": [0, 0, 5], "components": [{"type": "ParticleEmitter", "startSize": 1.5, "startColor": [1, 0, 0, 1], "speed": [0, 0]}]})"));
  auto* e = world.Find("Sparks")->GetComponent<engine::ParticleEmitter>();
  ASSERT_NE(e, nullptr);
  Draw();
  EXPECT_FALSE(IsRed(At(kW / 2, kH / 2)));
  e->Emit(1);
  Draw();
  EXPECT_TRUE(IsRed(At(kW / 2, kH / 2)));
  // Soft towards the rim: the corner of the quad stays background.
  EXPECT_FALSE(IsRed(At(kW / 2 + 40, kH / 2 + 40)));
}

TEST_F(GlTest, MeshesOutsideTheViewAreLeftOutUnlessTheBendBringsThemIn) {
  // Behind the camera, and 45 units up at 60 ahead (the view reaches 35).
  const std::string boxes =
      R"({"name": "Behind", "position": [0, 0, -20], "components": [{"type": "MeshRenderer", "material": "unlit", "color": [1, 0, 0, 1]}]},
         {"name": "High", "position": [0, 45, 60], "scale": 4, "components": [{"type": "MeshRenderer", "material": "unlit", "color": [1, 0, 0, 1]}]})";
  Load(Scene(boxes));
  Draw();
  EXPECT_EQ(Driver()->renderer().Stats().culled, 2);
  EXPECT_EQ(Driver()->renderer().Stats().instances, 0);
  // A vertical bend of -5 lowers 60 ahead by 18 units: the high box shows.
  engine::World w;
  content::DataLoader(w).LoadText(
      Scene(boxes + R"(, {"name": "Curve", "components": [{"type": "CurvedWorld", "verticalBend": -5}]})"),
      "bend.json");
  Driver()->Draw(w);
  engine::GlRenderer::ReadPixels(kW, kH, pixels);
  EXPECT_EQ(Driver()->renderer().Stats().culled, 1);
  float x = 0, y = 0;
  EXPECT_TRUE(RedCentroid(x, y));
}

TEST_F(GlTest, SkyCoversEveryPixelNothingElseCovers) {
  // Green above and at the horizon (the ground side is a little darker) and
  // no cloud: every pixel is green, so no cell of the sky's grid is missing.
  Load(Scene("", R"("fog": false, "skyTop": [0, 1, 0, 1], "skyHorizon": [0, 1, 0, 1], "clouds": 0)"));
  Draw();
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgba p = At(x, y);
      if (p.r > 3 || p.g < 200 || p.b > 3) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(GlTest, SkyRunsFromItsTopColourToTheHorizonWithCloudsOnlyNearTheHorizon) {
  // Looking level: the horizon is the middle row. Blue overhead, white at
  // the horizon, red clouds.
  Load(Scene(
      "",
      R"("fog": false, "skyTop": [0, 0, 1, 1], "skyHorizon": [1, 1, 1, 1], "clouds": 1, "cloudColor": [1, 0, 0, 1])"));
  Draw();
  auto cloudy = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kW; ++x) {
        const Rgba p = At(x, y);
        if (p.r > p.g + 80 && p.r > p.b + 80) ++n;
      }
    return n;
  };
  EXPECT_GT(cloudy(kH / 2 - 30, kH / 2 + 40), 0);
  EXPECT_EQ(cloudy(kH - 30, kH), 0);
  const Rgba top = At(kW / 2, kH - 1), horizon = At(kW / 2, kH / 2);
  EXPECT_GT(top.b, top.r + 100);
  EXPECT_GT(horizon.r + horizon.g, top.r + top.g + 100);
}
