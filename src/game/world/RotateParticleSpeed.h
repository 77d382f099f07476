#pragma once
// Turns the flight's speed lines to suit the screen: a portrait screen sees
// them come in at a steeper angle than a landscape one.
#include "engine/core/Component.h"

class RotateParticleSpeed : public engine::Component {
  ZEM_COMPONENT(RotateParticleSpeed)
  static void Declare(engine::TypeBuilder<RotateParticleSpeed>& t) {
    t.Field("numChange", &RotateParticleSpeed::numChange);
  }
  float numChange = 15.0f;

  // The turn about y, degrees, for a screen of this size.
  static float AngleFor(int width, int height, float numChange);
  void OnUpdate() override;
};
