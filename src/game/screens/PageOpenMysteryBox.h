#pragma once
// The mystery-box page: the boxes picked up in a run (or bought in the
// shop) are opened one at a time. A tap opens the box, its prize is drawn
// and paid, a tap goes on to the next box; after the last one the page goes
// where Modules::nextPageOpenBox says: the results ("ShowAchievement") or
// back to the shop ("ShopItems").
//
// Sections: fields | entry | taps and timed steps.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class PageOpenMysteryBox : public engine::Component {
  ZEM_COMPONENT(PageOpenMysteryBox)
  static void Declare(engine::TypeBuilder<PageOpenMysteryBox>& t);

  using ObjRef = engine::Ref<engine::GameObject>;
  // ---- fields
  // Prize templates in prize order: coins, keys, hoverboards, head starts,
  // score boosters (each with an ItemBonusInformation).
  std::vector<ObjRef> listItemBonus;
  ObjRef containItemBonus, mysteryBox, effectExplosion, effectAura;
  ObjRef textKey, textCoin, textBox, textStatus, textTitleItem, textNoteItem;
  float timeCreateItem = 0.5f;
  bool openDone = false;
  bool allowTap = true;
  ObjRef mysteryBoxUse, effectAuraUse, itemBonus;

  // ---- entry
  // Shows the page in place of `from` and opens the boxes held; after the
  // last one it goes to `nextPage` ("ShowAchievement" or "ShopItems"). The
  // shop calls it with "ShopItems" after a box was bought. False when the
  // scene has no mystery-box page.
  static bool Open(const std::string& nextPage, engine::GameObject* from);
  void CallStart();

  // ---- taps and timed steps
  void TapScene();
  void CreateItemBonus();
  void AllowClickTap();
  void OnUpdate() override;

 private:
  void ShowBalances();
  void LeavePage();
  int64_t startedFrame_ = -1;
};
