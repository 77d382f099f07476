#pragma once
// A traffic light or a rail signal: its own renderer cycles red, green,
// yellow (when it has one) and red again, each phase lasting a random time.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class ChangeLightFence : public engine::Component {
  ZEM_COMPONENT(ChangeLightFence)
  static void Declare(engine::TypeBuilder<ChangeLightFence>& t);

  engine::Color lightRed{0.9f, 0.1f, 0.1f, 1.0f};
  engine::Color lightGreen{0.1f, 0.85f, 0.3f, 1.0f};
  engine::Color lightYellow{0.0f, 0.0f, 0.0f, 0.0f};  // fully transparent: the light has no yellow
  engine::Vec2 timeChange{5.0f, 10.0f};               // shortest and longest phase, seconds
  bool lightRedNow = true;
  bool lightYellowNow = false;

  bool HasYellow() const { return lightYellow.w > 0.0f; }
  void UpdateNewLight();

  void OnCreate() override;

 private:
  void Show(const engine::Color& c);
  // Its own draws: the city's lights never shift the game's random source.
  float Draw();
  uint32_t seed_ = 0;
};
