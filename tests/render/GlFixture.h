#pragma once
// One hidden 320x240 offscreen window shared by the GL tests of this
// program; tests skip when no GL ES 3.0 context can be made here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/backends/GlRenderer.h"
#include "engine/backends/SdlDriver.h"
#include "engine/core/Input.h"

struct Rgba {
  int r, g, b, a;
};

class GlTest : public ::testing::Test {
 public:
  static constexpr int kW = 320, kH = 240;

  static engine::SdlDriver* Driver(std::string* why = nullptr) {
    // Kept until the process ends: closing it at exit unloads Mesa's driver,
    // whose own blocks then look leaked to LeakSanitizer.
    static engine::SdlDriver* driver = nullptr;
    static bool tried = false;
    static std::string error;
    if (!tried) {
      tried = true;
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
      engine::DriverOptions o;
      o.window.width = kW;
      o.window.height = kH;
      o.window.hidden = true;
      o.window.vsync = false;
      o.sound = false;
      driver = engine::SdlDriver::Create(o, &error).release();
      engine::RegisterEngineTypes();
    }
    if (why) *why = error;
    return driver;
  }

 protected:
  void SetUp() override {
    std::string why;
    if (!Driver(&why)) GTEST_SKIP() << "no GL ES 3.0 context here: " << why;
    engine::Screen::SetSize(kW, kH);
    engine::Input::Reset();
  }

  void Load(const std::string& json) { content::DataLoader(world).LoadText(json, "test.json"); }

  // Draws the world and reads the frame back (rows bottom to top).
  void Draw() {
    Driver()->Draw(world);
    engine::GlRenderer::ReadPixels(kW, kH, pixels);
  }
  // x right, y up from the bottom-left corner.
  Rgba At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
  static bool IsRed(Rgba p) { return p.r > 200 && p.g < 50 && p.b < 50; }
  // Centre of the red pixels; false when there are none.
  bool RedCentroid(float& x, float& y) const {
    double sx = 0, sy = 0;
    long n = 0;
    for (int j = 0; j < kH; ++j)
      for (int i = 0; i < kW; ++i)
        if (IsRed(At(i, j))) sx += i, sy += j, ++n;
    if (!n) return false;
    x = static_cast<float>(sx / n);
    y = static_cast<float>(sy / n);
    return true;
  }

  engine::World world;
  std::vector<uint8_t> pixels;
};
