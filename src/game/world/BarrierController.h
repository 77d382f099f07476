#pragma once
// An obstacle on a segment. Here only its appearance: each time its segment
// is placed it decides whether it shows up or gives way to `objectOther`.
// Motion, horn and lights come with the obstacles themselves.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class BarrierController : public engine::Component {
  ZEM_COMPONENT(BarrierController)
  static void Declare(engine::TypeBuilder<BarrierController>& t);

  float lengthBarrier = 0.0f;  // extent along z; spans centre +- half
  int percentShow = 100;
  float speedMove = 0.0f;
  engine::Ref<engine::GameObject> objectOther;
  float farMoreHide = 0.0f;
  bool statusPlay = false;
  bool startNow = false;

  // Decides whether the obstacle shows up.
  void CallStart();
};

// Shows an alternative and lets it decide in turn: its own obstacle or
// collectible, or else every child as a collectible.
void ShowObjectOther(engine::GameObject& other);
