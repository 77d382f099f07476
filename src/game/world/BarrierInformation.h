#pragma once
// The collision data an obstacle's collider carries for the hero: whether a
// hoverboard may ride along it, how a contact counts, which way the hero
// falls, side-wall marks, and the obstacle it belongs to as a whole.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/world/TypeBarrier.h"
#include "game/world/TypeFalling.h"

class BarrierInformation : public engine::Component {
  ZEM_COMPONENT(BarrierInformation)
  static void Declare(engine::TypeBuilder<BarrierInformation>& t);

  bool supportSkis = false;  // on the hoverboard a side contact rides up it
  TypeBarrier typeBarrier = TypeBarrier::normal;
  TypeFalling typeFalling = TypeFalling::back;
  bool isWallLeft = false;  // contacts count as a wall on the hero's left
  bool isWallRight = false;
  bool neverDestroy = false;                      // stays when a revival clears the road
  engine::Ref<engine::GameObject> parentBarrier;  // the obstacle as a whole; own object when left empty

  void OnCreate() override;

  // A revival clears the road: a removable obstacle piece stops its
  // obstacle and hides it. True when `object` was such a piece.
  static bool ClearForReborn(engine::GameObject& object);
};
