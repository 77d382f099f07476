#include "engine/core/Input.h"

namespace engine {
namespace {
int gWidth = 480, gHeight = 800;
}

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

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
void Screen::SetSize(int w, int h) {
  gWidth = w;
  gHeight = h;
}

}  // namespace engine
