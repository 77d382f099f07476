// Paying a reward: a finished mission or challenge, or a bonus box of the
// bonus road. The amount is stored at once and shown on panelBonus.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/Graphic.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"

namespace {

// Coins are paid in whole hundreds, at least one; a half goes to the even hundred.
int RoundCoins(int amount) {
  const int hundreds = static_cast<int>(std::nearbyint(static_cast<double>(std::max(amount, 100)) / 100.0));
  return hundreds * 100;
}

engine::GameObject* Child(engine::GameObject* parent, int index) {
  if (!parent || index >= parent->transform().childCount()) return nullptr;
  return parent->transform().GetChild(index)->gameObject();
}

}  // namespace

void Modules::BonusMissionsChallenge(int indexBonus, const std::string& title, int valueBonus,
                                     const engine::Vec3& /*pointShow*/) {
  engine::GameObject* panel = panelBonus.Get();
  if (panel) panel->SetActive(true);
  int amount = valueBonus;
  switch (indexBonus) {
    case 0:
      amount = RoundCoins(valueBonus);
      totalCoin += amount;
      SaveCoin();
      break;
    case 1:
      totalKey += amount;
      SaveKey();
      break;
    case 2:
      totalSkis = std::min(totalSkis + amount, maxHoverboard);
      SaveSkis();
      break;
    case 3:
      totalHeadStart = std::min(totalHeadStart + amount, maxHeadstart);
      SaveHeadStart();
      if (GameHooks::reCreateButtonItemBuys) GameHooks::reCreateButtonItemBuys();
      break;
    case 4:
      totalScoreBooster = std::min(totalScoreBooster + amount, maxScorebooster);
      SaveScoreBooster();
      if (GameHooks::reCreateButtonItemBuys) GameHooks::reCreateButtonItemBuys();
      break;
    default:
      break;  // an unknown kind pays nothing but still shows its picture
  }
  engine::GameObject* box = Child(panel, 1);
  if (!box) return;
  if (engine::GameObject* picture = Child(box, 0))
    if (auto* image = picture->GetComponent<engine::Image>())
      if (indexBonus >= 0 && static_cast<size_t>(indexBonus) < listIconBonus.size())
        image->sprite = listIconBonus[static_cast<size_t>(indexBonus)];
  SetText(Child(box, 1), "x" + std::to_string(amount));
  if (engine::GameObject* titleText = Child(box, 2)) {
    titleText->SetActive(!title.empty());
    if (!title.empty()) SetText(titleText, title);
  }
}
