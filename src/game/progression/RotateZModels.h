#pragma once
// Turns a hoverboard thumbnail about its own z axis while its entry is the
// chosen one; stopped, it returns to the angles it was shown at.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class RotateZModels : public engine::Component {
  ZEM_COMPONENT(RotateZModels)
  static void Declare(engine::TypeBuilder<RotateZModels>& t) {
    t.Field("speedRotate", &RotateZModels::speedRotate)
        .Field("startStatus", &RotateZModels::startStatus)
        .Field("originAngle", &RotateZModels::originAngle);
  }
  float speedRotate = 100.0f;  // degrees per second
  bool startStatus = false;
  engine::Vec3 originAngle{0.0f};  // Euler degrees

  void StartRotate() { startStatus = true; }
  void StopRotate();
  void OnFixedUpdate() override;
};
