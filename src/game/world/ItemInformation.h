#pragma once
// A collectible on a segment. Here only its appearance: each time its
// segment is placed it decides whether it shows up or gives way to
// `objectOther`. Pickups, spinning and the magnet come with the collectibles.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class ItemInformation : public engine::Component {
  ZEM_COMPONENT(ItemInformation)
  static void Declare(engine::TypeBuilder<ItemInformation>& t);

  int percentShow = 100;
  engine::Ref<engine::GameObject> objectOther;
  bool heightItem = false;  // belongs to the air: kept while the jetpack or cable runs
  bool startNow = false;

  // Decides whether the collectible shows up.
  void CallStart();
};
