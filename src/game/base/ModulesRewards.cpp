// The registry's reward routine for the cooldown dialogs' videos.
#include <algorithm>

#include "engine/core/Random.h"
#include "game/base/Modules.h"

// Adds a random amount to the skis or keys, whichever itemBonusViewAds names, and saves that
// count.
void Modules::RewardKeysSkis() {
  if (itemBonusViewAds == "Skis") {
    const int add = engine::Random::Range(static_cast<int>(numberSkisBonus.x), static_cast<int>(numberSkisBonus.y));
    // With a maximum of 10, 8 plus 5 gives 10, but a total already at 12 stays 12.
    totalSkis = std::min(totalSkis + add, std::max(maxHoverboard, totalSkis));
    SaveSkis();
  } else if (itemBonusViewAds == "Key") {
    totalKey += engine::Random::Range(static_cast<int>(numberKeyBonus.x), static_cast<int>(numberKeyBonus.y));
    SaveKey();
  }
}
