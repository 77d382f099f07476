#pragma once
// Added to a coin while a magnet pulls it: the coin leaves its segment, can
// no longer be touched, and counts once when it reaches the target.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class MoveToMagnet : public engine::Component {
  ZEM_COMPONENT(MoveToMagnet)
  static void Declare(engine::TypeBuilder<MoveToMagnet>& t);

  engine::Ref<engine::GameObject> myMagnet;
  float speedMove = 0.1f;
  float radiusEnd = 0.1f;
  engine::Ref<engine::GameObject> oldParent;

  // Ends the pull: the coin goes back to its segment, hidden.
  void DestroyMe();
  void OnStart() override;
  void OnFixedUpdate() override;

 private:
  void SetColliders(bool on);
  bool ended_ = false;
};
