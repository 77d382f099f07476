/*
 * Supplies the names of two obstacle enums and clears an obstacle from the road through one of its
 * collider pieces. OnCreate makes sure parentBarrier is set, and ClearForReborn follows it to hide
 * the obstacle as a whole.
 */
#include "game/world/BarrierInformation.h"

#include "game/world/BarrierController.h"

const std::vector<std::string>* engine::EnumNames<TypeBarrier>::Get() {
  static const std::vector<std::string> names = {"normal", "alwaysFall", "neverFall", "slowSpeed"};
  return &names;
}

// TypeFallingName uses the enum value as an index here, so the order must follow the values of
// TypeFalling.
const std::vector<std::string>* engine::EnumNames<TypeFalling>::Get() {
  static const std::vector<std::string> names = {"front", "back", "backScene", "policeCatch"};
  return &names;
}

const std::string& TypeFallingName(TypeFalling type) {
  static const std::string unknown = "unknown";
  const std::vector<std::string>& names = *engine::EnumNames<TypeFalling>::Get();
  // A negative value turns into a huge index, so it too ends up as "unknown".
  const auto i = static_cast<size_t>(type);
  return i < names.size() ? names[i] : unknown;
}

void BarrierInformation::Declare(engine::TypeBuilder<BarrierInformation>& t) {
  t.Field("supportSkis", &BarrierInformation::supportSkis)
      .Field("typeBarrier", &BarrierInformation::typeBarrier)
      .Field("typeFalling", &BarrierInformation::typeFalling)
      .Field("isWallLeft", &BarrierInformation::isWallLeft)
      .Field("isWallRight", &BarrierInformation::isWallRight)
      .Field("neverDestroy", &BarrierInformation::neverDestroy)
      .Field("parentBarrier", &BarrierInformation::parentBarrier);
}

void BarrierInformation::OnCreate() {
  if (!parentBarrier) parentBarrier = gameObject();
}

bool BarrierInformation::ClearForReborn(engine::GameObject& object) {
  auto* info = object.GetComponent<BarrierInformation>();
  if (!info || info->neverDestroy) return false;
  engine::GameObject* parent = info->parentBarrier.Get();
  if (!parent) return false;
  // Clears the live state before hiding, so the obstacle stays idle if reactivated until CallStart
  // runs again.
  if (auto* barrier = parent->GetComponent<BarrierController>()) barrier->ResetBarrier();
  parent->SetActive(false);
  return true;
}
