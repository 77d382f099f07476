#pragma once
// Closes the fog in as the hero rises on the balloon, so the city below
// fades out before the scene under it is switched, and fades the backdrop
// with it. Enabled by the hero for the flight, reset and disabled on landing.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
class Environment;
}

class ChangeHeightFog : public engine::Component {
  ZEM_COMPONENT(ChangeHeightFog)
  static void Declare(engine::TypeBuilder<ChangeHeightFog>& t);

  float maxHeight = 50.0f;
  engine::Vec2 fogOrigin{70.0f, 130.0f};  // fog start and end on the ground
  engine::Vec2 fogMinValue{0.0f, 30.0f};  // nearest start and end, at maxHeight and above
  engine::Ref<engine::Environment> environment;
  engine::Ref<engine::GameObject> matBGFakeCity;  // the backdrop: its renderers' opacity follows the fog
  engine::Color colorOrigin{1.0f, 1.0f, 1.0f, 1.0f};

  // Fog and backdrop back to their ground values.
  void ResetValue();
  // The fog for the hero at `height` (what each physics step applies).
  void ApplyHeight(float height);

  void OnFixedUpdate() override;

 private:
  void SetBackdropAlpha(float alpha);
};
