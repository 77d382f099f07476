#include "game/world/BarrierController.h"

#include "engine/core/Random.h"
#include "game/core/Modules.h"
#include "game/world/ItemInformation.h"

void BarrierController::Declare(engine::TypeBuilder<BarrierController>& t) {
  t.Field("lengthBarrier", &BarrierController::lengthBarrier)
      .Field("percentShow", &BarrierController::percentShow)
      .Field("speedMove", &BarrierController::speedMove)
      .Field("objectOther", &BarrierController::objectOther)
      .Field("farMoreHide", &BarrierController::farMoreHide)
      .Routine("CallStart", &BarrierController::CallStart);
}

void ShowObjectOther(engine::GameObject& other) {
  other.SetActive(true);
  if (auto* barrier = other.GetComponent<BarrierController>()) {
    barrier->CallStart();
  } else if (auto* item = other.GetComponent<ItemInformation>()) {
    item->CallStart();
  } else {
    for (engine::Transform* child : other.transform().children()) {
      child->gameObject()->SetActive(true);
      if (auto* childItem = child->gameObject()->GetComponent<ItemInformation>()) childItem->CallStart();
    }
  }
}

void BarrierController::CallStart() {
  engine::GameObject& self = *gameObject();
  startNow = false;
  if (Modules::gameGuide == "YES") {
    self.SetActive(false);
    return;
  }
  // No obstacle right in front of a hero that is starting or landing.
  const float nearEdge = transform().position().z - 0.5f * lengthBarrier;
  const bool farEnough = nearEdge > Modules::rangeTakeOff;
  bool go = false;
  switch (Modules::statusGame) {
    case StatusGame::play: go = true; break;
    case StatusGame::flyScene:
    case StatusGame::menu:
    case StatusGame::start: go = farEnough; break;
    case StatusGame::bonusEffect: go = Modules::useBonus || farEnough; break;
    default: go = false; break;
  }
  if (!go || ((Modules::useRocket || Modules::useCable) && lengthBarrier <= 3.0f)) {
    self.SetActive(false);
    return;
  }
  if (engine::Random::Range(0, 100) < percentShow) {
    statusPlay = false;
    startNow = true;
    return;
  }
  if (engine::GameObject* other = objectOther.Get()) ShowObjectOther(*other);
  self.SetActive(false);
}
