#pragma once
// The shop page: the buy list (single-use goods) and the upgrade list (six
// power-ups), its counters and its buttons. Opened from the home screen, the
// results page and on the way back from a chest box; each activates the page
// root and calls CallStart. The back key acts as the home button.
//
// Sections: counters and panels | labels | lifecycle | page buttons.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class PageShopItems : public engine::Component {
  ZEM_COMPONENT(PageShopItems)
  static void Declare(engine::TypeBuilder<PageShopItems>& t);
  using ObjRef = engine::Ref<engine::GameObject>;

  // ---- counters and panels
  ObjRef textKey, textCoin, textHighScore, textHighScoreTitle;
  ObjRef panelBuyItem, panelUpgrades;    // the upgrades lie under the buy panel
  std::vector<ObjRef> listSingleItems;   // rows of the buy list
  std::vector<ObjRef> listUpgradeItems;  // rows of the upgrade list

  // ---- labels
  ObjRef textBuyItemA, textBuyItemB, textUpgradeA, textUpgradeB, textSingleUse, textPlay, textTitle, textHome, textRank;
  std::vector<ObjRef> textBuy;  // captions of the buy buttons
  ObjRef textHoverboard, textHoverboardNote, textChestBox, textChestBoxNote, textHeadStart, textHeadStartNote,
      textScoreBooster, textScoreBoosterNote, textJetpack, textJetpackNote, textSuperSneaker, textSuperSneakerNote,
      textMagnet, textMagnetNote, textMultiplier, textMultiplierNote, textHoverbike, textHoverbikeNote, textHoverboardU,
      textHoverboardUNote;

  // ---- lifecycle
  void CallStart();
  void ChangeAllLanguage();
  void UpdateCoins();
  void UpdateKeys();
  void OnUpdate() override;

  // ---- page buttons
  void ButtonBuyItemClick();
  void ButtonUpgradesClick();
  void ButtonPlayClick();
  void ButtonGoHomeClick();
  void ButtonRankClick();
};
