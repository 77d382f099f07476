#pragma once
// The end of an animation switches its own object off: a clip event or a
// state's end names "DisableObjects".
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class DisableMe : public engine::Component {
  ZEM_COMPONENT(DisableMe)
  static void Declare(engine::TypeBuilder<DisableMe>& t) { t.Routine("DisableObjects", &DisableMe::DisableObjects); }
  void DisableObjects() { gameObject()->SetActive(false); }
};
