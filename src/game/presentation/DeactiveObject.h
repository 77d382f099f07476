#pragma once
// Lets an animation end by hiding its own object: a state's onEnd or a clip
// event names "DeactiveObject" (a clip cannot switch off the object it plays on).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class DeactiveObject : public engine::Component {
  ZEM_COMPONENT(DeactiveObject)
  static void Declare(engine::TypeBuilder<DeactiveObject>& t) {
    t.Routine("DeactiveObject", &DeactiveObject::Deactive);
  }
  void Deactive() { gameObject()->SetActive(false); }
};
