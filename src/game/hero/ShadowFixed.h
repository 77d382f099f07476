#pragma once
// A blob shadow on whatever lies below: one ray straight down each frame,
// at most 50 units; the shadow sits on the hit, a little above it, and goes
// when nothing is below (high in a jump or a flight) or the bonus effect runs.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

class ShadowFixed : public engine::Component {
  ZEM_COMPONENT(ShadowFixed)
  static void Declare(engine::TypeBuilder<ShadowFixed>& t);

  engine::Ref<engine::GameObject> fakeShadow;    // the shadow's template
  engine::Ref<engine::GameObject> pointRaycast;  // where the ray starts
  std::vector<std::string> colliderAllow;        // layers the ray may hit
  engine::Ref<engine::GameObject> shadowShow;    // the live copy
  engine::RaycastHit hit;

  // Destroys the live shadow.
  void RemoveShadow();
  // Shows or hides the live shadow (nothing without one).
  void SetActiveShadow(bool value);

  void OnUpdate() override;
  void OnDestroy() override;

 private:
  uint32_t Mask() const;
};
