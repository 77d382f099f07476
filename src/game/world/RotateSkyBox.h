#pragma once
// Turns the sky's clouds slowly about the vertical, only at the two higher
// effect levels (the lowest keeps the sky still).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

class RotateSkyBox : public engine::Component {
  ZEM_COMPONENT(RotateSkyBox)
  static void Declare(engine::TypeBuilder<RotateSkyBox>& t) {
    t.Field("myMatSky", &RotateSkyBox::myMatSky).Field("speed", &RotateSkyBox::speed);
  }
  engine::Ref<engine::Environment> myMatSky;  // the sky that turns
  float speed = 1.0f;                         // degrees per second of game time

  void OnUpdate() override;
};
