/*
 * Writes the note line that ShopGoods builds for codeItem into the row's label, once on creation
 * and again whenever the LoadDataNow routine runs; with no label object set it does nothing.
 */
#include "game/progression/BuyItemController.h"

#include "engine/ui/Graphic.h"
#include "game/base/UiControl.h"
#include "game/progression/ShopGoods.h"

void BuyItemController::Declare(engine::TypeBuilder<BuyItemController>& t) {
  t.Field("codeItem", &BuyItemController::codeItem)
      .Field("textTotal", &BuyItemController::textTotal)
      .Routine("LoadDataNow", &BuyItemController::LoadDataNow);
}

void BuyItemController::LoadDataNow() {
  engine::GameObject* label = textTotal.Get();
  if (!label) return;
  if (auto* text = label->GetComponent<engine::Text>()) text->fontSet = engine::FontSet::B;
  UiControl::SetText(label, ShopGoods::NoteLine(codeItem));
}
