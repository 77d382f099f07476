#include "engine/app/ScreenCapture.h"

#include <cstring>
#include <utility>

namespace engine {

namespace {

struct State {
  ScreenCapture::Reader reader;
  std::vector<ScreenCapture::Done> waiting;
};

State& S() {
  static State s;
  return s;
}

// Answers everyone waiting; a new request made by an answer waits for the next frame.
void Answer(const ScreenCapture::Picture* picture) {
  std::vector<ScreenCapture::Done> done = std::move(S().waiting);
  S().waiting.clear();
  for (auto& d : done)
    if (d) d(picture);
}

}  // namespace

void ScreenCapture::Request(Done done) {
  if (!done) return;
  if (!S().reader) return done(nullptr);
  S().waiting.push_back(std::move(done));
}

bool ScreenCapture::Waiting() { return !S().waiting.empty(); }

void ScreenCapture::SetReader(Reader reader) {
  S().reader = std::move(reader);
  if (!S().reader) Answer(nullptr);
}

bool ScreenCapture::HasReader() { return static_cast<bool>(S().reader); }

void ScreenCapture::FrameDrawn() {
  if (S().waiting.empty() || !S().reader) return;
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!S().reader(rgba, w, h) || w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4)
    return Answer(nullptr);
  Picture p;
  p.width = w;
  p.height = h;
  p.rgb.resize(static_cast<size_t>(w) * h * 3);
  // Bottom-up RGBA to top-down RGB: the alpha of the screen means nothing.
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = rgba.data() + static_cast<size_t>(h - 1 - y) * w * 4;
    uint8_t* dst = p.rgb.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x, src += 4, dst += 3) std::memcpy(dst, src, 3);
  }
  Answer(&p);
}

}  // namespace engine
