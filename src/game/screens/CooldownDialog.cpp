/*
 * Runs a wait measured from a saved time stamp and offers a rewarded video once it is over.
 * ShowMessageBox fills in the texts and starts a repeating UpdateTime, which alone decides
 * allowClick from the clock and the stamp. ButtonViewAdsClick renews the stamp and requests the
 * video, whose result arrives later in CallReward. Since the stamp is stored, the wait goes on
 * while the dialog is closed.
 */
#include "game/screens/CooldownDialog.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/screens/RunEnd.h"
#include "game/services/ADSController.h"
#include "game/services/HouseAdView.h"

namespace {
// The font set is chosen before the text is written; a null label or one without a Text component
// skips that step.
void SetLabel(engine::GameObject* label, engine::FontSet set, const std::string& text) {
  if (auto* t = label ? label->GetComponent<engine::Text>() : nullptr) t->fontSet = set;
  UiControl::SetText(label, text);
}
}  // namespace

// Wrapped in std::string to compare the characters, as comparing two const char pointers would
// compare addresses. A reward other than "Key" reads the hoverboards.
int CooldownDialog::Balance() const { return std::string(reward_) == "Key" ? Modules::totalKey : Modules::totalSkis; }

void CooldownDialog::SetStatus(bool full) {
  SetLabel(textStatus.Get(), engine::FontSet::A, GameTexts::Get(full ? "menuClickView" : "menuPleaseWait"));
}

void CooldownDialog::ShowMessageBox() {
  shownFrame_ = engine::Time::frameCount();
  SetLabel(textTitle.Get(), engine::FontSet::A, GameTexts::Get(title_));
  SetLabel(textInfo.Get(), engine::FontSet::B, GameTexts::Get(note_));
  // Opening the dialog again must not leave two timers running. The direct call then fills the bar
  // at once, as the first repeat comes only after a second.
  CancelInvoke("UpdateTime");
  UpdateTime();
  InvokeRepeating("UpdateTime", 1.0f, 1.0f);
}

void CooldownDialog::UpdateTime() {
  const int64_t elapsed = engine::Clock::NowEpoch() - Modules::LoadStampSeconds(stamp_);
  float fill = 0.0f;
  // With a wait of 15 s, 6 s elapsed fills the bar to 0.4 and keeps the button locked, and 15 s
  // fills it and unlocks the button. A wait of zero or less counts as over, which also keeps the
  // division below from dividing by zero.
  if (elapsed < 0) {
    // The clock is behind the stamp: start the wait again from now.
    Modules::SaveNewDateTime(stamp_);
    allowClick = false;
  } else if (secondsCooldown <= 0 || elapsed >= secondsCooldown) {
    allowClick = true;
    fill = 1.0f;
  } else {
    allowClick = false;
    fill = static_cast<float>(elapsed) / static_cast<float>(secondsCooldown);
  }
  SetStatus(allowClick);
  if (engine::GameObject* bar = runProgress.Get())
    if (auto* img = bar->GetComponent<engine::Image>()) img->SetFillAmount(fill);
  UiControl::SetText(textNumMenu.Get(), std::to_string(Balance()));
}

void CooldownDialog::ButtonCloseClick() {
  run_end::PlayClip(Modules::audioButton);
  CancelInvoke("UpdateTime");
  UiControl::CloseBox(messageBox ? messageBox.Get() : gameObject());
}

void CooldownDialog::ButtonViewAdsClick() {
  run_end::PlayClip(Modules::audioButton);
  if (!allowClick) return;
  // The wait restarts now, whatever the video's outcome.
  Modules::SaveNewDateTime(stamp_);
  // RewardKeysSkis takes no argument, so the reward's name is passed through this shared field.
  Modules::itemBonusViewAds = reward_;
  if (ADSController* ads = ADSController::Instance()) {
    // The video may end after the dialog is gone, so the callback holds a Ref and checks it
    // instead of keeping a bare pointer.
    engine::Ref<CooldownDialog> self(this);
    ads->RequestRewardBasedVideo(true, [self](bool watched) {
      if (CooldownDialog* d = self.Get()) d->CallReward(watched);
    });
  }
  // Locks the button and resets the bar right away, without waiting for the next tick.
  UpdateTime();
}

void CooldownDialog::CallReward(bool obj) {
  if (!obj) return;
  // The reward is the one this dialog asked for, even if another request
  // changed the name since.
  Modules::itemBonusViewAds = reward_;
  Modules::RewardKeysSkis();
  UiControl::SetText(textNumMenu.Get(), std::to_string(Balance()));
}

void CooldownDialog::OnUpdate() {
  // The key press that opened the dialog is still down in that frame and would close it again; a
  // house ad that takes the back key goes first.
  if (HouseAdView::TakesBackKey() || engine::Time::frameCount() == shownFrame_) return;
  if (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back))
    ButtonCloseClick();
}
