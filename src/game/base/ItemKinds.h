#pragma once
// One row per collectible and power-up kind: what the registry, the profile,
// the countdown panels, the worn models and the shop know about it. Sites
// that used to switch on the kind read the row instead, so a new power-up is
// one row here plus its behaviour (docs/architecture.md, "Adding a power-up").
#include <array>
#include <span>

#include "engine/core/Math.h"
#include "game/base/Modules.h"
#include "game/base/TypeItems.h"

namespace engine {
class Component;
}

// A model worn on the hero while the power-up runs. An empty template means
// the hero's own model (its hoverboard, its balloon's parasol).
struct WornModel {
  GameObjectRef* model = nullptr;
  const char* name = nullptr;
};

struct ItemKind {
  TypeItems kind = TypeItems::coin;
  // The registry's flag while it runs; none for the kinds that are not timed.
  bool* flag = nullptr;
  // Base duration range (x, y) in seconds; each upgrade level adds
  // Modules::timeAddPerLevel to both ends. None: the kind has no timer of
  // its own and GetTimeItemUse answers with the hoverboard's.
  engine::Vec2* timeUse = nullptr;
  int* levelUpgrade = nullptr;
  // Profile key of the upgrade level.
  const char* saveLevelKey = nullptr;
  // Row of the shop's upgrade list (its codeItem), -1 for none.
  int upgradeCode = -1;
  std::array<WornModel, 2> worn{};
  // Entry of Modules::listIconItem on its countdown panel, -1 for none.
  int iconIndex = -1;
  // Zero-argument routine of the hero's controller that ends it when its
  // panel closes; none where the panel's end does not end it (the flights
  // end at the top of their climb).
  const char* removeRoutine = nullptr;
};

class ItemKinds {
 public:
  // Every kind, in the order of TypeItems.
  static std::span<const ItemKind> All();
  static const ItemKind& Of(TypeItems kind);
  // The row behind a shop upgrade code; nullptr for an unknown code.
  static const ItemKind* OfUpgrade(int upgradeCode);
  // Calls the row's removal routine on `hero` (the hero's controller);
  // false when the kind has none or the controller does not declare it.
  static bool CallRemove(TypeItems kind, engine::Component* hero);
};
