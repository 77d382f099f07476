/*
 * Runs the timed offer to continue a crashed run. StartShowMessage writes the price and balance
 * and arms the timer, and OnFixedUpdate then drains the ring one physics step at a time. Payment,
 * timeout and a tap outside compete to settle the offer: each requires mesShow and clears it, so
 * whichever comes first shuts out the others until StartShowMessage arms it again.
 */
#include "game/screens/MessageSaveMe.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/Graphic.h"
#include "game/base/UiControl.h"
#include "game/screens/MessageBuyKeys.h"
#include "game/screens/PageMainGame.h"
#include "game/screens/RunEnd.h"

void MessageSaveMe::Declare(engine::TypeBuilder<MessageSaveMe>& t) {
  t.Field("iconCooldown", &MessageSaveMe::iconCooldown)
      .Field("textKey", &MessageSaveMe::textKey)
      .Field("totalTextKey", &MessageSaveMe::totalTextKey)
      .Field("timeCooldown", &MessageSaveMe::timeCooldown)
      .Field("butShareVideo", &MessageSaveMe::butShareVideo)
      .Field("textSaveMe", &MessageSaveMe::textSaveMe)
      .Field("textButUpVideo", &MessageSaveMe::textButUpVideo);
  t.Routine("StartShowMessage", &MessageSaveMe::StartShowMessage)
      .Routine("ButtonSaveMeClick", &MessageSaveMe::ButtonSaveMeClick)
      .Routine("PanelOutsideClick", &MessageSaveMe::PanelOutsideClick)
      .Routine("ButtonShareVideoClick", &MessageSaveMe::ButtonShareVideoClick);
}

// Doubles with each count: timeSaveMe 0 costs 1 key, 3 costs 8. A negative count is raised to 0,
// because a shift by a negative amount is undefined.
int MessageSaveMe::Price() {
  // Past 2^30 no balance can pay; cap rather than overflow the shift.
  return Modules::timeSaveMe >= 30 ? (1 << 30) : (1 << std::max(0, Modules::timeSaveMe));
}

namespace {
void SetFill(engine::GameObject* ring, float fill) {
  if (!ring) return;
  if (auto* image = ring->GetComponent<engine::Image>()) image->fillAmount = std::clamp(fill, 0.0f, 1.0f);
}
void SetTitle(engine::GameObject* label, const std::string& key) {
  UiControl::SetTextInFont(label, run_end::Text(key), 'A');
}
}  // namespace

void MessageSaveMe::StartShowMessage() {
  Modules::SetStatusButShareVideo(butShareVideo.Get());
  SetTitle(textSaveMe.Get(), "playSaveMe");
  SetTitle(textButUpVideo.Get(), "menuUpVideo");
  UiControl::SetText(totalTextKey.Get(), std::to_string(Modules::totalKey));
  UiControl::SetText(textKey.Get(), std::to_string(Price()));
  SetFill(iconCooldown.Get(), 1.0f);
  // The offer is timed in physics steps, the unit tunTime counts in OnFixedUpdate, not in seconds.
  totalTime = Modules::SecondsToTimePerFrame(timeCooldown);
  tunTime = 0;
  mesShow = true;
  // Has to follow the arming above: ButtonSaveMeClick returns at once while mesShow is false or
  // tunTime has reached totalTime.
  if (payWhenKeysAllow && Price() <= Modules::totalKey) ButtonSaveMeClick();
}

void MessageSaveMe::EndRun() {
  run_end::EndRunNow();
  gameObject()->SetActive(false);
}

void MessageSaveMe::OnFixedUpdate() {
  if (!mesShow) return;
  // Tested before counting, so with a totalTime of 150 the ring is empty after step 150 and the
  // run ends on step 151.
  if (tunTime >= totalTime) {
    mesShow = false;
    EndRun();
    return;
  }
  tunTime += 1;
  // The cast keeps the division fractional: 75 of 150 steps leaves the ring at 0.5, where integer
  // division would hold it full until the last step.
  SetFill(iconCooldown.Get(), totalTime > 0 ? 1.0f - static_cast<float>(tunTime) / totalTime : 0.0f);
}

void MessageSaveMe::ButtonSaveMeClick() {
  // Once the ring has run out the run is already over; once paid, a second
  // tap while the box closes must not pay again.
  if (tunTime >= totalTime || !mesShow) return;
  run_end::PlayClip(Modules::audioButton);
  // A refused payment opens the not-enough-keys box, yet both outcomes go on to close this offer,
  // and neither calls EndRun.
  if (!Modules::HandleReborn()) {
    if (engine::GameObject* box = Modules::mesNotEnoughKey.Get()) {
      box->SetActive(true);
      if (auto* buy = box->GetComponent<MessageBuyKeys>()) buy->StartShowMessage();
    }
  }
  UiControl::FireTrigger(gameObject(), "TriClose");
  tunTime = 0;
  mesShow = false;
}

void MessageSaveMe::PanelOutsideClick() {
  if (!mesShow) return;  // a second tap while the box closes
  mesShow = false;
  EndRun();
}

void MessageSaveMe::ButtonShareVideoClick() {
  // The share dialog holds the game still, so the offer waits behind it.
  if (PageMainGame* page = PageMainGame::Current()) page->UploadVideoFrom(butShareVideo.Get());
}
