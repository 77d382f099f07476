/*
 * Keeps the fixed table that ties each item kind to its registry fields, worn models, icon and
 * removal routine, and answers lookups by kind or by shop code. Rows store addresses of Modules'
 * static members, not values, so reading through a row gives the registry's state at that moment.
 * Of() indexes by the enum's value, which makes row order part of the contract; OfUpgrade()
 * searches instead, and CallRemove() builds on Of().
 */
#include "game/base/ItemKinds.h"

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace {

using M = Modules;

// Leaves the other members at their defaults, null pointers and -1 codes, so such a row has no
// timer, upgrade, icon or removal routine.
ItemKind Plain(TypeItems kind) { return ItemKind{.kind = kind}; }

const std::array<ItemKind, 20>& Table() {
  // A new row goes at its enum value, and the size grows with it. A size larger than the list
  // still compiles and fills the rest with default rows that claim to be coin.
  static const std::array<ItemKind, 20> rows = {
      Plain(TypeItems::coin),
      Plain(TypeItems::key),
      ItemKind{.kind = TypeItems::sneaker,
               .flag = &M::usePower,
               .timeUse = &M::timeUsePower,
               .levelUpgrade = &M::levelUpgradePower,
               .saveLevelKey = "SaveLevelPower",
               .upgradeCode = 1,
               .worn = {WornModel{&M::itemShoeLeft, "ShoeLeft"}, WornModel{&M::itemShoeRight, "ShoeRight"}},
               .iconIndex = 1,
               .removeRoutine = "RemovePowerItem"},
      ItemKind{.kind = TypeItems::magnet,
               .flag = &M::useMagnet,
               .timeUse = &M::timeUseMagnet,
               .levelUpgrade = &M::levelUpgradeMagnet,
               .saveLevelKey = "SaveLevelMagnet",
               .upgradeCode = 2,
               .worn = {WornModel{&M::itemMagnet, "Magnet"}},
               .iconIndex = 2,
               .removeRoutine = "RemoveMagnetItemAni"},
      ItemKind{.kind = TypeItems::jetpack,
               .flag = &M::useRocket,
               .timeUse = &M::timeUseRocket,
               .levelUpgrade = &M::levelUpgradeRocket,
               .saveLevelKey = "SaveLevelRocket",
               .upgradeCode = 0,
               .worn = {WornModel{&M::itemRocket, "Rocket"}},
               .iconIndex = 3},
      ItemKind{.kind = TypeItems::trampoline, .flag = &M::useJumper},
      ItemKind{.kind = TypeItems::xpoint,
               .flag = &M::useXPoint,
               .timeUse = &M::timeUseXPoint,
               .levelUpgrade = &M::levelUpgradeXPoint,
               .saveLevelKey = "SaveLevelXPoint",
               .upgradeCode = 3,
               .iconIndex = 4,
               .removeRoutine = "RemoveXPointItem"},
      ItemKind{.kind = TypeItems::hoverboard,
               .flag = &M::useSkis,
               .timeUse = &M::timeUseSkis,
               .levelUpgrade = &M::levelUpgradeSkis,
               .saveLevelKey = "SaveLevelSkis",
               .upgradeCode = 5,
               .worn = {WornModel{nullptr, "Skis"}},
               .iconIndex = 0,
               .removeRoutine = "RemoveSkisItemAni"},
      Plain(TypeItems::scoreBooster),
      Plain(TypeItems::headStart),
      Plain(TypeItems::mysteryBox),
      ItemKind{.kind = TypeItems::hoverbike,
               .flag = &M::useCable,
               .timeUse = &M::timeUseCable,
               .levelUpgrade = &M::levelUpgradeCable,
               .saveLevelKey = "SaveLevelCable",
               .upgradeCode = 4,
               .worn = {WornModel{&M::itemCable, "Cable"}},
               .iconIndex = 5},
      ItemKind{.kind = TypeItems::balloon, .worn = {WornModel{nullptr, "Parasol"}}},
      Plain(TypeItems::missions),
      Plain(TypeItems::challenge),
      Plain(TypeItems::nextGate),
      Plain(TypeItems::roadBonus),
      Plain(TypeItems::boxBonus),
      Plain(TypeItems::startTunner),
      Plain(TypeItems::endTunner),
  };
  return rows;
}

}  // namespace

std::span<const ItemKind> ItemKinds::All() { return Table(); }

const ItemKind& ItemKinds::Of(TypeItems kind) {
  const auto i = static_cast<size_t>(kind);
  // The unsigned cast turns a negative value into a huge one, so this one test covers both ends;
  // 20 is the first value that throws.
  if (i >= Table().size()) throw engine::UsageError("no item kind " + std::to_string(static_cast<int>(kind)));
  return Table()[i];
}

const ItemKind* ItemKinds::OfUpgrade(int upgradeCode) {
  // Rows without an upgrade hold -1, so without this test a lookup of -1 would return the coin
  // row.
  if (upgradeCode < 0) return nullptr;
  for (const ItemKind& row : Table())
    if (row.upgradeCode == upgradeCode) return &row;
  return nullptr;
}

bool ItemKinds::CallRemove(TypeItems kind, engine::Component* hero) {
  const ItemKind& row = Of(kind);
  if (!row.removeRoutine || !hero) return false;
  // Found by name at run time: renaming the routine in the controller but not in the row still
  // builds, and shows only as a false result.
  const engine::RoutineInfo* routine = hero->Type().FindRoutine(row.removeRoutine);
  if (!routine) return false;
  routine->Call(hero);
  return true;
}
