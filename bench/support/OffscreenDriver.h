// The benchmarks' one offscreen window: made at the first call, at the size
// of that call, with no vsync or sound so that only drawing is timed.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/backends/SdlDriver.h"

inline engine::SdlDriver* OffscreenDriver(int width, int height, std::string& error) {
  static std::unique_ptr<engine::SdlDriver> d;
  if (!d) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::DriverOptions o;
    o.window.width = width;
    o.window.height = height;
    o.window.hidden = true;
    o.window.vsync = false;
    o.sound = false;
    d = engine::SdlDriver::Create(o, &error);
  }
  return d.get();
}
