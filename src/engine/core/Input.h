#pragma once
// Raw input of the current frame, filled by the driver before the frame's
// input phase: one pointer (mouse or first finger), keys and the back key.
// Touch-area and button events are built on this by the interface model.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class Key : uint8_t { None, Left, Right, Up, Down, W, A, S, D, Space, Enter, Escape, Back, F1, F2, F3, P, Count };

struct InputState {
  bool pointerDown = false;  // went down this frame
  bool pointerHeld = false;  // is down now
  bool pointerUp = false;    // went up this frame
  Vec2 pointer{0.0f};        // pixels, origin bottom-left
  std::array<bool, static_cast<size_t>(Key::Count)> held{};
  std::array<bool, static_cast<size_t>(Key::Count)> pressed{};
  std::array<bool, static_cast<size_t>(Key::Count)> released{};
  std::vector<uint32_t> typed;  // text typed this frame, code points
  // Text an input method is composing (UTF-8), not typed yet: shown in the
  // focused field until the method commits it as typed text. Kept across frames.
  std::string composition;
  // A text field has the focus: the driver turns the device's text input
  // (and its on-screen keyboard or input method) on while this is set.
  bool textInputWanted = false;
};

// Static view for game code, like the device input of a phone.
class Input {
 public:
  static bool GetMouseButtonDown() { return S().pointerDown; }
  static bool GetMouseButton() { return S().pointerHeld; }
  static bool GetMouseButtonUp() { return S().pointerUp; }
  static Vec2 mousePosition() { return S().pointer; }
  static bool GetKeyDown(Key k) { return S().pressed[static_cast<size_t>(k)]; }
  static bool GetKey(Key k) { return S().held[static_cast<size_t>(k)]; }
  static bool GetKeyUp(Key k) { return S().released[static_cast<size_t>(k)]; }

  // Driver side: start a frame (clears the edge flags), then feed events.
  static void BeginFrame();
  static void PointerPress(Vec2 pixels);
  static void PointerMove(Vec2 pixels);
  static void PointerRelease(Vec2 pixels);
  static void KeyPress(Key k);
  static void KeyRelease(Key k);
  static void Reset();
  static InputState& S();
};

// How far each edge of the screen is covered (a phone's notch, rounded
// corners, a home bar), in pixels.
struct ScreenInsets {
  float top = 0.0f, right = 0.0f, bottom = 0.0f, left = 0.0f;
  bool operator==(const ScreenInsets&) const = default;
  // "T,R,B,L" in pixels, each a number >= 0; false (out untouched) otherwise.
  static bool Parse(const std::string& text, ScreenInsets& out);
};

// Size of the screen (or the headless frame) in pixels, and its safe area.
class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int w, int h);
  // The device's insets, told by the backend each frame (zero where the
  // platform has none), and simulated ones from the settings so a notch can
  // be tried on any screen. The safe insets are the larger of the two per edge.
  static void SetDeviceInsets(const ScreenInsets& insets);
  static void SetSimulatedInsets(const ScreenInsets& insets);
  static ScreenInsets safeInsets();
};

}  // namespace engine
