#pragma once
// What the two cooldown dialogs of the home screen share (CooldownKey,
// CooldownSkis): a timer bar that fills over secondsCooldown from a stamp
// kept in the store, and, once full, a button that renews the stamp and asks
// for a rewarded video whose reward Modules::RewardKeysSkis pays.
//
// A device clock set back before the stamp renews the stamp and pays
// nothing; it never takes a balance away (the clock may have been wrong, or
// the time zone changed, and the keys were bought).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class CooldownDialog : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CooldownDialog";
  template <class B>
  static void DeclareBase(B& t) {
    t.Field("secondsCooldown", &CooldownDialog::secondsCooldown)
        .Field("runProgress", &CooldownDialog::runProgress)
        .Field("textNumMenu", &CooldownDialog::textNumMenu)
        .Field("messageBox", &CooldownDialog::messageBox)
        .Field("textTitle", &CooldownDialog::textTitle)
        .Field("textInfo", &CooldownDialog::textInfo)
        .Field("textStatus", &CooldownDialog::textStatus);
    t.Routine("ShowMessageBox", &CooldownDialog::ShowMessageBox)
        .Routine("UpdateTime", &CooldownDialog::UpdateTime)
        .Routine("ButtonCloseClick", &CooldownDialog::ButtonCloseClick)
        .Routine("ButtonViewAdsClick", &CooldownDialog::ButtonViewAdsClick);
  }

  int secondsCooldown = 15;
  engine::Ref<engine::GameObject> runProgress, textNumMenu, messageBox, textTitle, textInfo, textStatus;
  bool allowClick = false;

  void ShowMessageBox();
  void UpdateTime();
  void ButtonCloseClick();
  void ButtonViewAdsClick();
  // The rewarded video's result: true when it was watched to the end.
  void CallReward(bool obj);

  void OnUpdate() override;

 protected:
  // stamp: the store prefix; reward: the name in itemBonusViewAds; the texts
  // of the title and the note.
  CooldownDialog(const char* stamp, const char* reward, const char* title, const char* note)
      : stamp_(stamp), reward_(reward), title_(title), note_(note) {}

 private:
  int Balance() const;
  void SetStatus(bool full);
  const char* stamp_;
  const char* reward_;
  const char* title_;
  const char* note_;
  int64_t shownFrame_ = -1;
};
