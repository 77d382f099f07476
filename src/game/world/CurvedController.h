#pragma once
// Sways the bent horizon while the hero runs: each of the curved world's
// four numbers drifts at a random rate (faster on a faster run) until it
// passes a bound, then takes a new rate. With the curved-world setting off
// its object is switched off at creation, and with it the bend.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class CurvedWorld;
}

class CurvedController : public engine::Component {
  ZEM_COMPONENT(CurvedController)
  static void Declare(engine::TypeBuilder<CurvedController>& t);

  float minXBend = 0.0f, maxXBend = 0.0f;
  float minYBend = 0.0f, maxYBend = 0.0f;
  float minXBias = 0.0f, maxXBias = 0.0f;
  float minYBias = 0.0f, maxYBias = 0.0f;
  engine::Vec2 speedXBend{-0.01f, 0.01f}, speedYBend{-0.01f, 0.01f};
  engine::Vec2 speedXBias{-0.01f, 0.01f}, speedYBias{-0.01f, 0.01f};
  bool mesRunXBend = false, mesRunYBend = false, mesRunXBias = false, mesRunYBias = false;
  float valueXBend = 0.0f, valueYBend = 0.0f, valueXBias = 0.0f, valueYBias = 0.0f;

  void OnCreate() override;
  void OnFixedUpdate() override;

 private:
  engine::CurvedWorld* curved_ = nullptr;
};
