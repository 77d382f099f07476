/*
 * Sells one upgrade level per tap: ButtonClick finds the item's ItemKind through
 * UpgradesController, reads the price from the label and checks coins, then level. A sale raises
 * the shared level, takes the coins, saves both and has the row's controller load its data again.
 * A refusal swaps the progress box for the note through ShowError, and ReturnValueTotal swaps them
 * back a second later.
 */
#include "game/progression/ButtonUpgradesItem.h"

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/ItemKinds.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/progression/ShopGoods.h"
#include "game/progression/UpgradesController.h"

void ButtonUpgradesItem::Declare(engine::TypeBuilder<ButtonUpgradesItem>& t) {
  t.Field("codeItem", &ButtonUpgradesItem::codeItem)
      .Field("progressBox", &ButtonUpgradesItem::progressBox)
      .Field("textCost", &ButtonUpgradesItem::textCost)
      .Field("textNote", &ButtonUpgradesItem::textNote)
      .Field("textCoin", &ButtonUpgradesItem::textCoin)
      .Field("colorError", &ButtonUpgradesItem::colorError)
      .Routine("ButtonClick", &ButtonUpgradesItem::ButtonClick)
      .Routine("ReturnValueTotal", &ButtonUpgradesItem::ReturnValueTotal);
}

namespace {
engine::Text* TextOf(const engine::Ref<engine::GameObject>& o) {
  return o.Get() ? o->GetComponent<engine::Text>() : nullptr;
}
}  // namespace

void ButtonUpgradesItem::OnCreate() {
  // Read before an error can colour the note, so the restored colour is the layout's own.
  if (engine::Text* note = TextOf(textNote)) originColorNote = note->color;
}

void ButtonUpgradesItem::ButtonClick() {
  if (engine::Text* note = TextOf(textNote)) note->fontSet = engine::FontSet::B;
  GameAudio::PlayOnce(Modules::audioButton);
  const ItemKind* row = UpgradesController::KindOf(codeItem);
  // A code without an item kind ends the tap here, with the click sound but no message.
  if (!row) return;
  int price = 0;
  if (!ShopGoods::ReadPrice(UiControl::GetText(textCost.Get()), price)) {
    engine::Log("shop: the price label of upgrade " + std::to_string(codeItem) + " shows no price; nothing sold");
    ShowError(GameTexts::Get("shopPriceUnknown"));
    return;
  }
  // levelUpgrade is a pointer, so the raise below changes the level itself and not a copy.
  const int level = *row->levelUpgrade;
  // Checked before the level, so a player short of coins at the top level is told about the coins.
  if (price > Modules::totalCoin) {
    ShowError(GameTexts::Get("shopNotEnough"));
    return;
  }
  // From one below maxLevelItem a sale still goes through and reaches the maximum; the next tap
  // stops here with no coins taken.
  if (level >= Modules::maxLevelItem) {
    ShowError(GameTexts::Get("shopMaxLevel"));
    return;
  }
  *row->levelUpgrade = level + 1;
  Modules::totalCoin -= price;
  Modules::SaveCoin();
  UiControl::SetText(textCoin.Get(), std::to_string(Modules::totalCoin));
  // Saves only this item's level; the coins have their own save above.
  Modules::SaveLevelUpgrade(row->kind);
  // The row sits two levels up: row / AllElements / the button.
  engine::Transform* parent = transform().parent();
  engine::Transform* rowObject = parent ? parent->parent() : nullptr;
  // A row without the controller still completes the sale, but its display is not reloaded from
  // here.
  if (auto* controller = rowObject ? rowObject->gameObject()->GetComponent<UpgradesController>() : nullptr)
    controller->LoadDataNow();
}

// The note is inactive between errors, so it has to be activated here as well as filled. The
// caller passes finished text, not a text name.
void ButtonUpgradesItem::ShowError(const std::string& errorData) {
  UiControl::SetActive(progressBox.Get(), false);
  UiControl::SetActive(textNote.Get(), true);
  UiControl::SetText(textNote.Get(), errorData);
  if (engine::Text* note = TextOf(textNote)) note->color = colorError;
  Invoke("ReturnValueTotal", 1.0f);
}

void ButtonUpgradesItem::ReturnValueTotal() {
  UiControl::SetActive(progressBox.Get(), true);
  UiControl::SetActive(textNote.Get(), false);
  // Emptied so that old error text is not left in the hidden note.
  UiControl::SetText(textNote.Get(), "");
  if (engine::Text* note = TextOf(textNote)) note->color = originColorNote;
}
