#pragma once
// Spins its object about its own z axis: the glow behind a gate or a box.
#include "engine/core/Component.h"

class RotateQuads : public engine::Component {
  ZEM_COMPONENT(RotateQuads)
  static void Declare(engine::TypeBuilder<RotateQuads>& t) { t.Field("speedRotate", &RotateQuads::speedRotate); }
  float speedRotate = 100.0f;  // degrees per second

  void OnFixedUpdate() override;
};
