#include "game/world/ItemInformation.h"

#include "engine/core/Random.h"
#include "game/core/Modules.h"
#include "game/world/BarrierController.h"

void ItemInformation::Declare(engine::TypeBuilder<ItemInformation>& t) {
  t.Field("percentShow", &ItemInformation::percentShow)
      .Field("objectOther", &ItemInformation::objectOther)
      .Field("heightItem", &ItemInformation::heightItem)
      .Routine("CallStart", &ItemInformation::CallStart);
}

void ItemInformation::CallStart() {
  engine::GameObject& self = *gameObject();
  startNow = false;
  if (Modules::gameGuide == "YES") {
    self.SetActive(false);
    return;
  }
  const bool farEnough = transform().position().z > Modules::rangeTakeOff;
  bool go = false;
  switch (Modules::statusGame) {
    case StatusGame::play: go = true; break;
    case StatusGame::flyScene:
    case StatusGame::menu:
    case StatusGame::start: go = farEnough; break;
    case StatusGame::bonusEffect: go = Modules::useBonus || farEnough; break;
    default: go = false; break;
  }
  if (!go || ((Modules::useRocket || Modules::useCable) && !heightItem)) {
    self.SetActive(false);
    return;
  }
  if (engine::Random::Range(0, 100) >= percentShow) {
    if (engine::GameObject* other = objectOther.Get()) ShowObjectOther(*other);
    self.SetActive(false);
    return;
  }
  startNow = true;
}
