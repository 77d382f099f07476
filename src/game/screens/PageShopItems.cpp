/*
 * Fills the shop page and passes its buttons on. CallStart is the entry: it writes the localized
 * texts, has each row of both lists load its data, and then shows coins, keys and the high score
 * from Modules. Buying and upgrading are left to the controllers on the rows. The page's own
 * buttons either switch the buy panel or hand the page root to page_leave, and the back key takes
 * the same way as the home button.
 */
#include "game/screens/PageShopItems.h"

#include <cmath>
#include <string>

#include "engine/core/Input.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameAudio.h"
#include "game/base/GameHooks.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/presentation/EffectUpScore.h"
#include "game/progression/BuyItemController.h"
#include "game/progression/UpgradesController.h"
#include "game/screens/PageLeave.h"
#include "game/screens/PageMainGame.h"

using engine::GameObject;

void PageShopItems::Declare(engine::TypeBuilder<PageShopItems>& t) {
// clang-format off
#define F(name) t.Field(#name, &PageShopItems::name);
  // The macro registers each field under its own member name, so renaming a member also renames
  // the field. Its semicolon is inside the macro, which is why the entries stand without any.
  // CallStart must stay registered below, since the mystery-box page starts the shop through that
  // name.
  F(textKey) F(textCoin) F(textHighScore) F(textHighScoreTitle) F(panelBuyItem) F(panelUpgrades) F(listSingleItems) F(listUpgradeItems)
  F(textBuyItemA) F(textBuyItemB) F(textUpgradeA) F(textUpgradeB) F(textSingleUse) F(textPlay) F(textTitle) F(textHome) F(textRank)
  F(textBuy) F(textHoverboard) F(textHoverboardNote) F(textChestBox) F(textChestBoxNote) F(textHeadStart)
  F(textHeadStartNote) F(textScoreBooster) F(textScoreBoosterNote) F(textJetpack) F(textJetpackNote)
  F(textSuperSneaker) F(textSuperSneakerNote) F(textMagnet) F(textMagnetNote) F(textMultiplier)
  F(textMultiplierNote) F(textHoverbike) F(textHoverbikeNote) F(textHoverboardU) F(textHoverboardUNote)
#undef F
  t.Routine("CallStart", &PageShopItems::CallStart)
      .Routine("ButtonBuyItemClick", &PageShopItems::ButtonBuyItemClick)
      .Routine("ButtonUpgradesClick", &PageShopItems::ButtonUpgradesClick)
      .Routine("ButtonPlayClick", &PageShopItems::ButtonPlayClick)
      .Routine("ButtonGoHomeClick", &PageShopItems::ButtonGoHomeClick)
      .Routine("ButtonRankClick", &PageShopItems::ButtonRankClick);
  // clang-format on
}

void PageShopItems::ChangeAllLanguage() {
  using engine::FontSet;
  // One row per label: the reference, the text key and the font set, with A for captions and B for
  // the detail notes. Keys may repeat: the six upgrade notes share shopDetailUpgrades, and the
  // hoverboard's name serves both the buy list and the upgrade list. A new label needs a row here
  // as well as its field registration.
  const struct {
    ObjRef* label;
    const char* text;
    FontSet font;
  } labels[] = {
      {&textTitle, "captionShop", FontSet::A},
      {&textHighScoreTitle, "playHighScore", FontSet::A},
      {&textBuyItemA, "shopBuyItem", FontSet::A},
      {&textBuyItemB, "shopBuyItem", FontSet::A},
      {&textUpgradeA, "shopUpgrades", FontSet::A},
      {&textUpgradeB, "shopUpgrades", FontSet::A},
      {&textSingleUse, "shopSingleUse", FontSet::A},
      {&textHome, "playGoHome", FontSet::A},
      {&textRank, "menuTopRun", FontSet::A},
      {&textPlay, "menuPlay", FontSet::A},
      {&textHoverboard, "shopHoverboard", FontSet::A},
      {&textHoverboardNote, "shopDetailHoverboard", FontSet::B},
      {&textChestBox, "shopChestBox", FontSet::A},
      {&textChestBoxNote, "shopDetailChestbox", FontSet::B},
      {&textHeadStart, "shopHeadStart", FontSet::A},
      {&textHeadStartNote, "shopDetailHeadstart", FontSet::B},
      {&textScoreBooster, "shopScoreBooster", FontSet::A},
      {&textScoreBoosterNote, "shopDetailScoreBooster", FontSet::B},
      {&textJetpack, "shopJetpack", FontSet::A},
      {&textJetpackNote, "shopDetailUpgrades", FontSet::B},
      {&textSuperSneaker, "shopSneaker", FontSet::A},
      {&textSuperSneakerNote, "shopDetailUpgrades", FontSet::B},
      {&textMagnet, "shopCoinMagnet", FontSet::A},
      {&textMagnetNote, "shopDetailUpgrades", FontSet::B},
      {&textMultiplier, "shop2xMultiplier", FontSet::A},
      {&textMultiplierNote, "shopDetailUpgrades", FontSet::B},
      {&textHoverbike, "shopHoverbike", FontSet::A},
      {&textHoverbikeNote, "shopDetailUpgrades", FontSet::B},
      {&textHoverboardU, "shopHoverboard", FontSet::A},
      {&textHoverboardUNote, "shopDetailUpgrades", FontSet::B},
  };
  for (const auto& l : labels) UiControl::SetLocalizedInSet(l.label->Get(), l.text, l.font);
  // The buy buttons share one caption, so they are kept as a list and can grow in number without a
  // new table row.
  for (const ObjRef& caption : textBuy) UiControl::SetLocalizedInSet(caption.Get(), "shopButtonBuy", FontSet::A);
  // The note lines are fresh each time the page opens.
  for (const ObjRef& row : listSingleItems)
    if (auto* buy = row.Get() ? row->GetComponent<BuyItemController>() : nullptr) buy->LoadDataNow();
  // Rows that are empty or lack the controller are skipped, so a gap in the list does not stop the
  // rows after it.
  for (const ObjRef& row : listUpgradeItems)
    if (auto* up = row.Get() ? row->GetComponent<UpgradesController>() : nullptr) up->LoadDataNow();
}

// Writes the total as it is at the time of the call. OnUpdate does not refresh it, so code that
// changes totalCoin while the shop is open has to call this again; the same goes for UpdateKeys.
void PageShopItems::UpdateCoins() { UiControl::SetText(textCoin.Get(), std::to_string(Modules::totalCoin)); }

void PageShopItems::UpdateKeys() { UiControl::SetText(textKey.Get(), std::to_string(Modules::totalKey)); }

// Has to run each time the page is shown, as activating the root alone refreshes neither the texts
// nor the counters.
void PageShopItems::CallStart() {
  ChangeAllLanguage();
  UpdateCoins();
  UpdateKeys();
  GameObject* best = textHighScore.Get();
  // With an EffectUpScore on the label, the score is handed to it and the text is not written
  // here. Without one, the score is rounded to a whole number, halves away from zero, so 1234.5
  // shows as 1235.
  if (auto* effect = best ? best->GetComponent<EffectUpScore>() : nullptr)
    effect->StartEffect(Modules::totalScore);
  else
    UiControl::SetText(best, std::to_string(static_cast<long long>(std::lround(Modules::totalScore))));
}

// Goes through the button's own method, so the key gives the same sound and the same way out as a
// click.
void PageShopItems::OnUpdate() {
  if (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back))
    ButtonGoHomeClick();
}

void PageShopItems::ButtonBuyItemClick() {
  GameAudio::PlayOnce(Modules::audioButton);
  UiControl::SetActive(panelBuyItem.Get(), true);
}

// Only the buy panel is switched: hiding it uncovers the upgrades beneath, and ButtonBuyItemClick
// covers them again. panelUpgrades itself is not touched by either button, so it has to be active
// already.
void PageShopItems::ButtonUpgradesClick() {
  GameAudio::PlayOnce(Modules::audioButton);
  UiControl::SetActive(panelBuyItem.Get(), false);
}

// Plays audioTapPlay, while the other buttons of this page play audioButton.
void PageShopItems::ButtonPlayClick() {
  GameAudio::PlayOnce(Modules::audioTapPlay);
  page_leave::Play(gameObject());
}

void PageShopItems::ButtonGoHomeClick() {
  GameAudio::PlayOnce(Modules::audioButton);
  // The page hands over its own root, so page_leave knows which page is being left; the play and
  // rank buttons do the same.
  page_leave::Home(gameObject());
}

void PageShopItems::ButtonRankClick() {
  GameAudio::PlayOnce(Modules::audioButton);
  page_leave::Results(gameObject());
}
