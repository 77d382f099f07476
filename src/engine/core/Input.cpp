/*
 * Keeps one process-wide input record, plus the screen size and two sets of insets. BeginFrame
 * must run before the frame's events are fed in, because it clears the one-frame flags and typed
 * text that they set. Held keys, the held pointer, its position and the composition carry over.
 */
#include "engine/core/Input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {
int gWidth = 480, gHeight = 800;
ScreenInsets gDevice, gSimulated;
}  // namespace

InputState& Input::S() {
  static InputState s;
  return s;
}

void Input::BeginFrame() {
  InputState& s = S();
  s.pointerDown = s.pointerUp = false;
  s.pressed.fill(false);
  s.released.fill(false);
  s.typed.clear();
}

void Input::PointerPress(Vec2 p) {
  S().pointer = p;
  S().pointerDown = true;
  S().pointerHeld = true;
}

void Input::PointerMove(Vec2 p) { S().pointer = p; }

void Input::PointerRelease(Vec2 p) {
  S().pointer = p;
  S().pointerUp = true;
  S().pointerHeld = false;
}

// A repeated press of a key already held sets no new pressed flag, so auto-repeat gives one edge
// per hold.
void Input::KeyPress(Key k) {
  auto i = static_cast<size_t>(k);
  if (!S().held[i]) S().pressed[i] = true;
  S().held[i] = true;
}

void Input::KeyRelease(Key k) {
  auto i = static_cast<size_t>(k);
  S().held[i] = false;
  S().released[i] = true;
}

void Input::Reset() { S() = InputState{}; }

bool ScreenInsets::Parse(const std::string& text, ScreenInsets& out) {
  float v[4];
  int used = 0;
  // The %n stores how many characters were read and is not counted in the result, so "1,2,3,4x"
  // gives 4 matches but fails the length test.
  if (std::sscanf(text.c_str(), "%f,%f,%f,%f%n", &v[0], &v[1], &v[2], &v[3], &used) != 4 ||
      used != static_cast<int>(text.size()))
    return false;
  // %f also accepts "nan" and "inf", and a NaN would pass both range comparisons.
  for (float x : v)
    if (!std::isfinite(x) || x < 0.0f || x > 4096.0f) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
void Screen::SetSize(int w, int h) {
  gWidth = w;
  gHeight = h;
}
void Screen::SetDeviceInsets(const ScreenInsets& insets) { gDevice = insets; }
void Screen::SetSimulatedInsets(const ScreenInsets& insets) { gSimulated = insets; }
ScreenInsets Screen::safeInsets() {
  return {std::max(gDevice.top, gSimulated.top), std::max(gDevice.right, gSimulated.right),
          std::max(gDevice.bottom, gSimulated.bottom), std::max(gDevice.left, gSimulated.left)};
}

}  // namespace engine
