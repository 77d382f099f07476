/*
 * Sells one good per tap: ButtonClick reads the price from the label, checks it against the shared
 * coin total, then either raises the good's stock or, for a good without stock, opens or banks a
 * chest box. Coins and goods live in Modules and ShopGoods and are saved within the same tap.
 * Refusals go through ShowRefusal, which schedules ReturnValueTotal to restore the note.
 */
#include "game/progression/ButtonBuyItem.h"

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameAudio.h"
#include "game/base/GameHooks.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/progression/ShopGoods.h"

void ButtonBuyItem::Declare(engine::TypeBuilder<ButtonBuyItem>& t) {
  t.Field("codeItem", &ButtonBuyItem::codeItem)
      .Field("textCost", &ButtonBuyItem::textCost)
      .Field("textNote", &ButtonBuyItem::textNote)
      .Field("textCoin", &ButtonBuyItem::textCoin)
      .Field("colorNotCoin", &ButtonBuyItem::colorNotCoin)
      .Routine("ButtonClick", &ButtonBuyItem::ButtonClick)
      .Routine("ReturnValueTotal", &ButtonBuyItem::ReturnValueTotal);
}

namespace {
engine::Text* TextOf(const engine::Ref<engine::GameObject>& o) {
  return o.Get() ? o->GetComponent<engine::Text>() : nullptr;
}
}  // namespace

void ButtonBuyItem::OnCreate() {
  // Taken at creation, before a refusal can tint the note; ReturnValueTotal puts this colour back.
  if (engine::Text* note = TextOf(textNote)) originColorNote = note->color;
}

void ButtonBuyItem::ShowRefusal(const std::string& textName) {
  UiControl::SetText(textNote.Get(), GameTexts::Get(textName));
  if (engine::Text* note = TextOf(textNote)) note->color = colorNotCoin;
  // The string has to match the routine name given in Declare.
  Invoke("ReturnValueTotal", 1.0f);
}

void ButtonBuyItem::ButtonClick() {
  if (engine::Text* note = TextOf(textNote)) note->fontSet = engine::FontSet::B;
  GameAudio::PlayOnce(Modules::audioButton);
  const ShopGoods::Good* good = ShopGoods::Of(codeItem);
  // An unknown code ends here: the tap has sounded, but nothing is charged or shown.
  if (!good) return;
  int price = 0;
  if (!ShopGoods::ReadPrice(UiControl::GetText(textCost.Get()), price)) {
    engine::Log("shop: the price label of good " + std::to_string(codeItem) + " shows no price; nothing sold");
    ShowRefusal("shopPriceUnknown");
    return;
  }
  // Coins first: at the cap, a player short of coins hears about the coins.
  if (price > Modules::totalCoin) {
    ShowRefusal("shopNotEnough");
    return;
  }
  // A good with a stock counter must also have a cap and a save function, as both are used
  // unchecked below. With a cap of 10, a stock of 9 can still grow to 10, and the next tap is
  // refused before any coin is taken.
  if (good->stock) {
    if (*good->stock >= *good->cap) {
      ShowRefusal("shopMaxNumber");
      return;
    }
    *good->stock += 1;
    Modules::totalCoin -= price;
    Modules::SaveCoin();
    good->save();
    UiControl::SetText(textCoin.Get(), std::to_string(Modules::totalCoin));
    UiControl::SetText(textNote.Get(), ShopGoods::NoteLine(codeItem));
    return;
  }
  // The chest box is opened at once on the mystery-box page, which comes back
  // here; without that page the box waits in the profile for it.
  Modules::totalCoin -= price;
  // The payment is saved before the box page takes over.
  Modules::SaveCoin();
  UiControl::SetText(textCoin.Get(), std::to_string(Modules::totalCoin));
  if (GameHooks::startOpenBox) {
    // The return page is set before the hook runs, so it is in place when the opening starts.
    Modules::nextPageOpenBox = "ShopItems";
    UiControl::SetActive(Modules::containOpenBox.Get(), true);
    UiControl::SetActive(Modules::containShopItem.Get(), false);
    GameHooks::startOpenBox();
    return;
  }
  Modules::totalBoxBank += 1;
  Modules::SaveBoxBank();
  UiControl::SetText(textNote.Get(), GameTexts::Get("shopBoxSaved") + " " + std::to_string(Modules::totalBoxBank));
  Invoke("ReturnValueTotal", 1.0f);
}

void ButtonBuyItem::ReturnValueTotal() {
  UiControl::SetText(textNote.Get(), ShopGoods::NoteLine(codeItem));
  if (engine::Text* note = TextOf(textNote)) note->color = originColorNote;
}
