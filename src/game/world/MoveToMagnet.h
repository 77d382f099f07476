#pragma once
// Added to a coin while a magnet pulls it: the coin leaves its segment, can
// no longer be touched, and counts once when it reaches the target. Once
// done it stays on the coin switched off, and the next pull switches it on
// again, so pulling coins creates nothing mid-run.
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
  // Whether a magnet is pulling the object now.
  static bool Pulling(const engine::GameObject& o);
  // Starts pulling the coin to the target.
  static MoveToMagnet& Pull(engine::GameObject& coin, engine::GameObject& target);
  // Gives the coin its pull, switched off, ahead of any magnet.
  static MoveToMagnet& Prepare(engine::GameObject& coin);
  void OnEnable() override;
  void OnFixedUpdate() override;

 private:
  void SetColliders(bool on);
  bool ended_ = false;
  bool pulling_ = false;
};
