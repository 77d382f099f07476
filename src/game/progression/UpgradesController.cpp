/*
 * Fills one upgrade row from the level of its power-up: the codeItem leads to an ItemKinds row,
 * the row to the level, and the level to the price and the bar. LoadDataNow only reads the level,
 * so it can be run again as a routine after the level has changed.
 */
#include "game/progression/UpgradesController.h"

#include <cmath>
#include <string>

#include "engine/ui/Graphic.h"
#include "game/base/ItemKinds.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"

void UpgradesController::Declare(engine::TypeBuilder<UpgradesController>& t) {
  t.Field("codeItem", &UpgradesController::codeItem)
      .Field("progressBox", &UpgradesController::progressBox)
      .Field("textCost", &UpgradesController::textCost)
      .Field("textNote", &UpgradesController::textNote)
      .Field("maxCost", &UpgradesController::maxCost)
      .Routine("LoadDataNow", &UpgradesController::LoadDataNow);
}

// Level 0 costs 500, level 3 costs 4000, and level 9 reaches 256000, the default maxCost.
int UpgradesController::Price(int level, float maxCost) {
  // Worked in floats, so a level far past the cap still lands on maxCost.
  float price = 250.0f * std::pow(2.0f, static_cast<float>(level + 1));
  // The cap comes before the cast, because converting a float beyond the range of int is
  // undefined.
  if (price > maxCost) price = maxCost;
  return static_cast<int>(price);
}

const ItemKind* UpgradesController::KindOf(int codeItem) {
  const ItemKind* row = ItemKinds::OfUpgrade(codeItem);
  // A row without a level pointer counts as no power-up, which lets LoadDataNow dereference the
  // pointer after a null check of the row alone.
  return row && row->levelUpgrade ? row : nullptr;
}

void UpgradesController::OnCreate() {
  LoadDataNow();
  UiControl::SetActive(textNote.Get(), false);
}

void UpgradesController::LoadDataNow() {
  const ItemKind* row = KindOf(codeItem);
  if (!row) return;
  const int level = *row->levelUpgrade;
  UiControl::SetText(textCost.Get(), std::to_string(Price(level, maxCost)));
  // Level 3 of 6 fills half the bar; a maximum of zero or less shows it full instead of dividing
  // by zero.
  if (engine::GameObject* bar = progressBox.Get())
    if (auto* image = bar->GetComponent<engine::Image>())
      image->SetFillAmount(
          Modules::maxLevelItem > 0 ? static_cast<float>(level) / static_cast<float>(Modules::maxLevelItem) : 1.0f);
}
