// A camera keeps its vertical angle on wide screens and widens it on narrow
// ones, so a portrait phone still sees as much across as the setting asks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Renderer.h"

namespace {

float HorizontalDegrees(float verticalDegrees, float aspect) {
  const float half = verticalDegrees * 0.5f * 3.14159265f / 180.0f;
  return 2.0f * std::atan(std::tan(half) * aspect) * 180.0f / 3.14159265f;
}

}  // namespace

TEST(CameraFieldOfView, NarrowScreensWidenTheVerticalAngleToKeepTheHorizontalOne) {
  engine::Camera cam;
  cam.fieldOfView = 60.0f;
  cam.minHorizontalFieldOfView = 66.0f;
  const struct {
    float aspect;
    float vertical;  // < 0: only the horizontal angle is checked
  } cases[] = {
      {16.0f / 9.0f, 60.0f},  // landscape: already wider than 66 across
      {1.0f, -1.0f},          // square: widened
      {480.0f / 800.0f, -1.0f},
      {9.0f / 21.0f, -1.0f},
  };
  for (const auto& c : cases) {
    const float v = cam.VerticalFieldOfView(c.aspect);
    if (c.vertical > 0.0f) {
      EXPECT_FLOAT_EQ(v, c.vertical) << c.aspect;
    } else {
      EXPECT_GT(v, 60.0f) << c.aspect;
      EXPECT_NEAR(HorizontalDegrees(v, c.aspect), 66.0f, 0.01f) << c.aspect;
    }
  }
  // A sliver of a screen stays a perspective; no setting keeps the old angle.
  EXPECT_LE(cam.VerticalFieldOfView(0.001f), 170.0f);
  cam.minHorizontalFieldOfView = 0.0f;
  EXPECT_FLOAT_EQ(cam.VerticalFieldOfView(0.5f), 60.0f);
}
